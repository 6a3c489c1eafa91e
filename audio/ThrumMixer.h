#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/ThrumSync.h"

namespace THRUM {

class Sound;

// Sums every playing sound into each output buffer. It lists every live
// sound of the process (it does not own them) and keeps the master volume.
// Buffers are planar: all frames of channel 0, then those of channel 1.
class AudioMixer {
 public:
  // Sizes the scratch buffer; process grows it when the device asks for more.
  void init(uint32_t channels, uint32_t frames);
  void addSound(Sound* sound);
  void removeSound(Sound* sound);
  // The first listed sound made from exactly this path whose source is
  // decoded in memory, or null.
  Sound* findMemorySound(const std::string& path);

  void setVolume(float volume);  // clamped to [0, 1]
  float getVolume() const { return volume_; }
  // Held through each mix: a sound changes its state and position under it,
  // so a change never lands halfway through a mix of that sound.
  RCriticalSection& getLock() { return lock_; }

  // Zeroes the output and adds every playing sound at its volume; a sound
  // that ran out of data stops.
  int process(uint32_t channels, float* out, uint32_t frames);
  // What the output callback writes: the mix at the master volume, clamped
  // to [-1, 1].
  void render(uint32_t channels, float* out, uint32_t frames);
  // Frames mixed since the process started: how hard the output pulls.
  uint64_t getFramesMixed() const { return framesMixed_; }

 private:
  void mixSound(Sound& sound, uint32_t channels, float* out, uint32_t frames);

  std::atomic<float> volume_{1.0f};
  std::atomic<uint64_t> framesMixed_{0};
  RCriticalSection lock_;
  std::vector<Sound*> sounds_;  // under the lock, in the order they were added
  std::vector<float> scratch_;  // audio thread only, after init
};

}  // namespace THRUM
