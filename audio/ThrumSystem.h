#pragma once

#include <cstdint>
#include <memory>

#include "audio/ThrumMixer.h"

namespace THRUM {

// The per-platform part of the system.
class SystemData {
 public:
  virtual ~SystemData() = default;
  virtual uint32_t getFramesPerBuffer() const = 0;
  virtual uint32_t getNumOutputChannels() const = 0;
  // As passed to initialize; no option changes anything yet.
  virtual uint32_t getOptions() const = 0;
  virtual AudioMixer& getMixer() = 0;
  virtual uint32_t getStreamSampleRate() = 0;
  virtual void closeStream() = 0;
};

// The process-wide audio output: one stream on the first audio API that has
// a device, its mixer and master volume. Once made it lives until the
// process ends; shutdown only stops its stream at exit.
class System {
 public:
  // Makes the system on the first successful call and returns it; later
  // calls return it and ignore their arguments. Null when no output stream
  // could be opened and started, also when the sound server did not answer
  // within two seconds (a later call tries again, once that start has
  // ended).
  static System* initialize(uint32_t sampleRate, uint32_t framesPerBuffer, uint32_t options);
  static System* get();
  // Stops and closes the stream, waiting for that at most two seconds: past
  // them (a server that does not answer) it says so and returns, the close
  // left to go on alone.
  static void shutdown();

  // The stream's rate as the device reports it; 0 without a system.
  static uint32_t getSampleRate();
  static void setSampleRate(uint32_t) {}  // the stream keeps its rate
  static void setVolume(float volume);
  static float getVolume();

  AudioMixer& getMixer() { return data_->getMixer(); }
  SystemData& getData() { return *data_; }

  // A listener to every buffer the output callback wrote (planar, after the
  // master volume and the clamp), called on the audio thread; null removes it.
  using OutputTap = void (*)(const float* out, uint32_t channels, uint32_t frames, void* user);
  static void setOutputTap(OutputTap tap, void* user);
  // What the callback does with one buffer: silence while no system is
  // published, else the mix.
  static void fillOutput(float* out, uint32_t channels, uint32_t frames);
  // Frames the output's back end asked of the callback since the process
  // started, whether they were mixed or not.
  static uint64_t getFramesAsked();

 private:
  explicit System(std::unique_ptr<SystemData> data) : data_(std::move(data)) {}
  std::unique_ptr<SystemData> data_;
};

}  // namespace THRUM
