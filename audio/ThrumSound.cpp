/*
 * Creates, controls and disposes sounds over shared or fresh sources, listing each in a mixer.
 * With loadIntoMemory, create reuses the source of a listed sound already decoded from the same
 * path; otherwise it opens a fresh one chosen by makeSource. The overloads without a mixer use the
 * audio system's. play, pause, stop and setPosition change state and position under the mixer's
 * lock, so the audio thread never mixes a half-changed sound.
 */
#include "audio/ThrumSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/ThrumFileSource.h"
#include "audio/ThrumMixer.h"
#include "audio/ThrumOggSource.h"
#include "audio/ThrumSystem.h"

namespace THRUM {

Sound::Sound(AudioMixer& mixer, std::string path, std::shared_ptr<AudioSource> source)
    : mixer_(mixer), path_(std::move(path)), source_(std::move(source)) {}

std::unique_ptr<BufferedAudioSource> Sound::makeSource(const std::string& path) {
  // A substring test: "a.ogg.bak" also picks the Ogg source.
  if (path.find(".ogg") != std::string::npos) return std::make_unique<OggAudioSource>();
  return std::make_unique<FileAudioSource>();
}

Sound* Sound::create(const std::string& path, bool loadIntoMemory) {
  System* system = System::get();
  return system ? create(system->getMixer(), path, loadIntoMemory) : nullptr;
}

Sound* Sound::createFromBuffer(const SoundInfo& info, SampleBlock samples, bool copy) {
  System* system = System::get();
  return system ? createFromBuffer(system->getMixer(), info, std::move(samples), copy) : nullptr;
}

Sound* Sound::create(AudioMixer& mixer, const std::string& path, bool loadIntoMemory) {
  std::shared_ptr<AudioSource> source;
  Sound* existing = loadIntoMemory ? mixer.findMemorySound(path) : nullptr;
  if (existing) {
    source = existing->source_;  // decoded once, played at each sound's own position
  } else {
    std::unique_ptr<BufferedAudioSource> fresh = makeSource(path);
    // On failure the unique_ptr destroys the half-opened source and no sound is listed.
    if (!fresh->init(path, loadIntoMemory)) return nullptr;
    source = std::move(fresh);
  }
  auto* sound = new Sound(mixer, path, std::move(source));
  mixer.addSound(sound);
  return sound;
}

Sound* Sound::createFromBuffer(AudioMixer& mixer, const SoundInfo& info, SampleBlock samples, bool copy) {
  if (!samples || info.channels == 0) return nullptr;
  return createFromSource(mixer, std::make_shared<MemoryAudioSource>(info, std::move(samples), copy));
}

Sound* Sound::createFromSource(AudioMixer& mixer, std::shared_ptr<AudioSource> source) {
  auto* sound = new Sound(mixer, std::string(), std::move(source));
  mixer.addSound(sound);
  return sound;
}

bool Sound::decode(const std::string& path, SoundInfo& info, SampleBlock& samples) {
  std::unique_ptr<BufferedAudioSource> source = makeSource(path);
  if (!source->init(path, true)) return false;
  const AudioBuffer& store = source->getBuffer();
  const size_t count = store.sampleCount();
  const uint32_t channels = source->getNumChannels();
  samples = makeSampleBlock(count);
  std::memcpy(samples.get(), store.data(), count * sizeof(float));
  info.bitsPerSample = 32;
  info.channels = channels;
  info.sampleRate = source->getSampleRate();
  // For example, 88200 stereo samples give 44100 frames, and at 44100 Hz a length of 1.0 s.
  info.totalFrames = static_cast<uint32_t>(count / channels);
  info.length = static_cast<double>(count / channels) / info.sampleRate;
  return true;
}

void Sound::dispose(Sound* sound) {
  if (!sound) return;
  sound->stop();
  // Unlisted before deletion, so the mixer holds no pointer to a freed sound.
  sound->mixer_.removeSound(sound);
  delete sound;  // the last sound of a source destroys it
}

void Sound::play() {
  RScopedLock lock(mixer_.getLock());
  // play on a paused sound resumes from its position; only a playing one goes back to 0.
  if (state_ == PLAYING) setPosition(0.0);  // a playing sound restarts
  state_ = PLAYING;
}

void Sound::pause() {
  RScopedLock lock(mixer_.getLock());
  // A stopped sound stays stopped.
  if (state_ == PLAYING) state_ = PAUSED;
}

void Sound::stop() {
  RScopedLock lock(mixer_.getLock());
  state_ = STOPPED;
  setPosition(0.0);
}

void Sound::setVolume(float volume) { volume_ = std::min(std::max(volume, 0.0f), 1.0f); }

void Sound::setLoopPoints(double start, double end) {
  const double length = source_->getLength();
  // Both are clamped to [0, length]; when start ends up past end, the loop points stay as they
  // were. For example, length 10 with (12, 3) gives start 10 and end 3, which changes nothing.
  start = std::min(std::max(start, 0.0), length);
  end = std::min(std::max(end, 0.0), length);
  if (start < end) {
    playState_.loopStart = start;
    playState_.loopEnd = end;
  } else if (start == end) {
    // No loop region: a looping sound loops over the whole sound.
    playState_.loopStart = 0.0;
    playState_.loopEnd = 0.0;
  }
}

void Sound::setPosition(double seconds) {
  if (std::isnan(seconds)) return;  // no frame to convert it to
  RScopedLock lock(mixer_.getLock());
  seconds = std::min(std::max(seconds, 0.0), source_->getLength());
  // For example, 1.5 s at 44100 Hz gives frame 66150; the source call restarts a streamed window
  // there and does nothing for one in memory.
  playState_.currentFrame = static_cast<int64_t>(source_->getSampleRate() * seconds);
  source_->setPosition(seconds);
}

double Sound::getPosition() const {
  const double rate = source_->getSampleRate();
  // A rate of 0 would divide by zero.
  return rate > 0.0 ? static_cast<double>(playState_.currentFrame) / rate : 0.0;
}

SoundInfo& Sound::getInfo(SoundInfo& out) const {
  out.bitsPerSample = source_->getBitsPerSample();
  out.channels = source_->getNumChannels();
  out.sampleRate = source_->getSampleRate();
  out.length = source_->getLength();
  return out;
}

}  // namespace THRUM
