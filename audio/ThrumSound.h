#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/ThrumSource.h"

namespace THRUM {

class AudioMixer;

// One playable sound: volume, play state, position, looping with optional
// loop points, over a source. Listed in a mixer from creation to disposal.
// Sounds that load one path into memory share its decoded source.
//
// Made and controlled on the main thread; the mixer also stops a sound on
// the audio thread when its data runs out.
class Sound {
 public:
  enum State : uint32_t { STOPPED = 0, PLAYING = 1, PAUSED = 2 };

  // These use the mixer of the audio system: without a system they make no
  // sound and answer null.
  static Sound* create(const std::string& path, bool loadIntoMemory);
  static Sound* createFromBuffer(const SoundInfo& info, SampleBlock samples, bool copy);
  static Sound* create(AudioMixer& mixer, const std::string& path, bool loadIntoMemory);
  // Without copy the sound shares the samples and keeps them alive.
  static Sound* createFromBuffer(AudioMixer& mixer, const SoundInfo& info, SampleBlock samples, bool copy);
  // A sound over a source of the caller's making.
  static Sound* createFromSource(AudioMixer& mixer, std::shared_ptr<AudioSource> source);
  // Decodes a whole file into new interleaved samples; false when it cannot.
  static bool decode(const std::string& path, SoundInfo& info, SampleBlock& samples);
  static void dispose(Sound* sound);
  // The source a path chooses: Ogg Vorbis for any path containing ".ogg",
  // libsndfile for the rest.
  static std::unique_ptr<BufferedAudioSource> makeSource(const std::string& path);

  void play();
  void pause();
  void stop();
  bool isPlaying() const { return state_ == PLAYING; }
  bool isPaused() const { return state_ == PAUSED; }

  void setVolume(float volume);  // clamped to [0, 1]
  float getVolume() const { return volume_; }
  void setLooping(bool looping) { playState_.looping = looping; }
  bool isLooping() const { return playState_.looping; }
  void setLoopPoints(double start, double end);
  void setPosition(double seconds);
  double getPosition() const;
  // Bits, channels, rate and length from the source; total frames untouched.
  SoundInfo& getInfo(SoundInfo& out) const;

  const std::string& getPath() const { return path_; }
  AudioSource& getSource() { return *source_; }
  SoundPlayState& getPlayState() { return playState_; }

 private:
  Sound(AudioMixer& mixer, std::string path, std::shared_ptr<AudioSource> source);

  AudioMixer& mixer_;
  std::atomic<float> volume_{1.0f};
  SoundPlayState playState_;
  std::string path_;
  std::shared_ptr<AudioSource> source_;
  std::atomic<uint32_t> state_{STOPPED};
};

}  // namespace THRUM
