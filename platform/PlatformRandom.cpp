/*
 * Fills buffers with system randomness: getrandom first, then /dev/urandom only when the call
 * itself is unavailable. An atomic test source, when set, overrides both.
 */
#include "platform/PlatformRandom.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace {

std::atomic<PlatformRandomSource> gRandomSource{nullptr};

enum class Outcome { Filled, Unavailable, Failed };

Outcome fillWithGetrandom(uint8_t* out, size_t length) {
  // getrandom may return fewer bytes than asked, so the loop continues from where it stopped;
  // EINTR retries the same request.
  while (length > 0) {
    ssize_t got = getrandom(out, length, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Old kernels and some sandboxes refuse the call itself.
      if (errno == ENOSYS || errno == EPERM) return Outcome::Unavailable;
      return Outcome::Failed;
    }
    out += got;
    length -= static_cast<size_t>(got);
  }
  return Outcome::Filled;
}

}  // namespace

bool platform_random_bytes_urandom(void* buffer, size_t length) {
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  bool ok = true;
  while (length > 0) {
    ssize_t got = read(fd, out, length);
    if (got < 0 && errno == EINTR) continue;
    // A zero from read means end of file, which would loop forever, so it fails like an error.
    if (got <= 0) {
      ok = false;
      break;
    }
    out += got;
    length -= static_cast<size_t>(got);
  }
  close(fd);
  return ok;
}

bool platform_random_bytes(void* buffer, size_t length) {
  if (PlatformRandomSource source = gRandomSource.load(std::memory_order_relaxed)) return source(buffer, length);
  switch (fillWithGetrandom(static_cast<uint8_t*>(buffer), length)) {
    case Outcome::Filled:
      return true;
    case Outcome::Unavailable:
      // The fallback starts again from the buffer's beginning and rewrites any bytes getrandom
      // already wrote.
      return platform_random_bytes_urandom(buffer, length);
    case Outcome::Failed:
      // Any other getrandom error is not retried through /dev/urandom.
      break;
  }
  return false;
}

void platform_set_random_source(PlatformRandomSource source) { gRandomSource.store(source, std::memory_order_relaxed); }
