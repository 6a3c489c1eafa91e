#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "audio/ThrumSync.h"

namespace THRUM {

class BufferedAudioSource;

// The one thread of the process that keeps every streaming window filled.
// It starts with the first registered source, sleeps between passes until
// signalled, and is stopped and joined at exit (shutdown).
class BufferedAudioSourceThread {
 public:
  static BufferedAudioSourceThread& getInstance();

  // False when the source is registered already.
  bool addSource(BufferedAudioSource* source);
  // Waits for a pass that is under way, so the source can be destroyed after.
  bool removeSource(BufferedAudioSource* source);
  void signal() { wake_.signal(); }
  // Ends the thread for good; later registrations are kept but not served.
  void shutdown();
  // Passes over the sources since the thread started: one per wake-up.
  uint64_t getPasses() const { return passes_; }

 private:
  BufferedAudioSourceThread() = default;
  void run();

  std::vector<BufferedAudioSource*> sources_;  // under the list lock
  RCriticalSection listLock_;
  RSyncEvent wake_;
  std::thread thread_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<uint64_t> passes_{0};
  bool shutDown_ = false;  // under the list lock
  std::vector<float> scratch_;
};

}  // namespace THRUM
