#include "audio/ThrumMixer.h"

#include <algorithm>

#include "audio/ThrumSound.h"

namespace THRUM {

void AudioMixer::init(uint32_t channels, uint32_t frames) {
  scratch_.resize(static_cast<size_t>(channels) * frames, 0.0f);
}

void AudioMixer::addSound(Sound* sound) {
  RScopedLock lock(lock_);
  if (std::find(sounds_.begin(), sounds_.end(), sound) == sounds_.end()) sounds_.push_back(sound);
}

void AudioMixer::removeSound(Sound* sound) {
  RScopedLock lock(lock_);
  auto it = std::find(sounds_.begin(), sounds_.end(), sound);
  if (it != sounds_.end()) sounds_.erase(it);
}

Sound* AudioMixer::findMemorySound(const std::string& path) {
  RScopedLock lock(lock_);
  for (Sound* sound : sounds_) {
    if (sound->getPath() == path && sound->getSource().isLoadedIntoMemory()) return sound;
  }
  return nullptr;
}

void AudioMixer::setVolume(float volume) { volume_ = std::min(std::max(volume, 0.0f), 1.0f); }

int AudioMixer::process(uint32_t channels, float* out, uint32_t frames) {
  RScopedLock lock(lock_);
  framesMixed_ += frames;
  std::fill(out, out + static_cast<size_t>(channels) * frames, 0.0f);
  // The device may ask for more frames than it was opened with.
  if (scratch_.size() < static_cast<size_t>(channels) * frames) scratch_.resize(static_cast<size_t>(channels) * frames);
  for (Sound* sound : sounds_) {
    if (sound->isPlaying()) mixSound(*sound, channels, out, frames);
  }
  return 0;
}

void AudioMixer::mixSound(Sound& sound, uint32_t channels, float* out, uint32_t frames) {
  AudioSource& source = sound.getSource();
  const float volume = sound.getVolume();
  uint32_t done = 0;
  int64_t got = 0;
  // A source may deliver fewer frames than asked; pull until the buffer is
  // full, the data runs short (-1) or the sound ends (0). A loop wraps within
  // a pull, so it fills the buffer too; every pull that does not end the
  // buffer delivers at least one frame, so this ends after frames pulls.
  while (done < frames) {
    got = source.readFrames(scratch_.data(), channels, frames - done, sound.getPlayState());
    if (got <= 0) break;
    for (uint32_t c = 0; c < channels; ++c) {
      float* to = out + static_cast<size_t>(c) * frames + done;
      const float* from = scratch_.data() + static_cast<size_t>(c) * got;
      for (int64_t j = 0; j < got; ++j) to[j] += from[j] * volume;
    }
    done += static_cast<uint32_t>(got);
  }
  if (got == 0) sound.stop();
}

void AudioMixer::render(uint32_t channels, float* out, uint32_t frames) {
  process(channels, out, frames);
  const float master = volume_;
  for (size_t i = 0, n = static_cast<size_t>(channels) * frames; i < n; ++i) {
    out[i] = std::min(std::max(out[i] * master, -1.0f), 1.0f);
  }
}

}  // namespace THRUM
