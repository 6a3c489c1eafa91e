#pragma once
// The body of the sound-source fuzz targets: the bytes become a file read
// through the virtual file layer, decoded once into memory and once streamed
// by the decoder thread. Both must give the same frames, reads must never
// give more than asked, and seeks and loops must not break anything.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/ThrumSource.h"

namespace sound_fuzz {

// Decoded frames compared per input; a few seconds of small rates.
constexpr int64_t kFrameLimit = 64 * 1024;
constexpr uint32_t kPull = 512;
constexpr int kIdleLimit = 4000;  // pulls of -1 in a row before giving up (about 0.4 s)

[[noreturn]] inline void fail(const char* expectation, int line) {
  std::fprintf(stderr, "%s:%d: expected %s\n", __FILE__, line, expectation);
  std::abort();
}
#define REQUIRE(condition) ((condition) ? (void)0 : sound_fuzz::fail(#condition, __LINE__))

// A file of its own for the whole run.
class Scratch {
 public:
  explicit Scratch(const char* extension) {
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kamo-fuzz-" + std::to_string(getpid()) + extension;
  }
  ~Scratch() { unlink(path_.c_str()); }
  const std::string& write(const uint8_t* data, size_t size) const {
    FILE* f = std::fopen(path_.c_str(), "wb");
    REQUIRE(f != nullptr);
    REQUIRE(std::fwrite(data, 1, size, f) == size);
    REQUIRE(std::fclose(f) == 0);
    return path_;
  }

 private:
  std::string path_;
};

// Pulls up to limit frames of output channel 0; stops at the end (0) or
// when the source stays empty too long.
inline std::vector<float> pullAll(THRUM::AudioSource& source, THRUM::SoundPlayState& state, int64_t limit) {
  std::vector<float> kept;
  std::vector<float> out(2 * kPull);
  int idle = 0;
  while (static_cast<int64_t>(kept.size()) < limit && idle < kIdleLimit) {
    const int64_t got = source.readFrames(out.data(), 2, kPull, state);
    REQUIRE(got >= -1 && got <= kPull);
    if (got == 0) break;
    if (got < 0) {
      ++idle;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      continue;
    }
    idle = 0;
    kept.insert(kept.end(), out.begin(), out.begin() + got);
  }
  return kept;
}

template <typename Source>
void run(const std::string& path) {
  Source memory;
  if (!memory.init(path, true)) return;
  REQUIRE(memory.isLoadedIntoMemory() && memory.getNumChannels() > 0 && memory.getSampleRate() > 0);
  REQUIRE(memory.getBuffer().sampleCount() % memory.getNumChannels() == 0);
  THRUM::SoundPlayState memoryState;
  const std::vector<float> whole = pullAll(memory, memoryState, kFrameLimit);
  REQUIRE(static_cast<int64_t>(whole.size()) == std::min(memory.getBuffer().frameCount(), kFrameLimit));

  Source streamed;
  REQUIRE(streamed.init(path, false));
  THRUM::SoundPlayState streamState;
  const std::vector<float> stream = pullAll(streamed, streamState, static_cast<int64_t>(whole.size()));
  // A decoder that fails partway may fail at another place when seeking
  // into damaged data; a clean stream must match sample for sample.
  if (!streamed.hasFailed() && stream.size() == whole.size()) {
    for (size_t i = 0; i < whole.size(); ++i) {
      REQUIRE(stream[i] == whole[i] || (stream[i] != stream[i] && whole[i] != whole[i]));
    }
  }

  // Seeks and a loop over what is left.
  streamed.setPosition(streamed.getLength() / 2);
  streamState.looping = true;
  streamState.loopEnd = streamed.getLength() * 0.75;
  pullAll(streamed, streamState, 4 * kPull);
  streamed.setPosition(-1.0);
  pullAll(streamed, streamState, 2 * kPull);
  memoryState.looping = true;
  memoryState.currentFrame = 0;
  pullAll(memory, memoryState, 4 * kPull);
}

}  // namespace sound_fuzz
