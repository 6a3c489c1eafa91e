/*
 * Monotonic engine seconds, which a test source held in an atomic function pointer can replace,
 * plus a millisecond sleep.
 */
#include "platform/PlatformClock.h"

#include <time.h>

#include <atomic>

namespace {
std::atomic<PlatformClockSource> gClockSource{nullptr};
}

double platform_clock_seconds() {
  if (PlatformClockSource source = gClockSource.load(std::memory_order_relaxed)) return source();
  timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return 0.0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void platform_set_clock_source(PlatformClockSource source) { gClockSource.store(source, std::memory_order_relaxed); }

void platform_sleep_ms(uint32_t milliseconds) {
  timespec ts;
  ts.tv_sec = milliseconds / 1000;
  ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // An interrupted nanosleep writes the time still left into ts, so each retry sleeps only the
  // rest.
  while (nanosleep(&ts, &ts) != 0) {
  }
}
