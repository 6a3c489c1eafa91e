#include "audio/ThrumSystem.h"

#include <alsa/asoundlib.h>
#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "audio/ThrumShutdown.h"

namespace THRUM {

namespace {

std::atomic<System*> gSystem{nullptr};
std::atomic<System::OutputTap> gTap{nullptr};
std::atomic<void*> gTapUser{nullptr};

constexpr uint32_t kOutputChannels = 2;

int audioOutputCallback(void* output, void*, unsigned int frames, double, RtAudioStreamStatus, void*) {
  System::fillOutput(static_cast<float*>(output), kOutputChannels, frames);
  return 0;  // keep the stream running
}

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// While it lives, ALSA's own error printer is quiet: probing a machine without
// a sound card makes it print a line for every configuration it tries.
class QuietAlsaErrors {
 public:
  QuietAlsaErrors() { snd_lib_error_set_handler(&ignoreAlsaError); }
  ~QuietAlsaErrors() { snd_lib_error_set_handler(nullptr); }
  QuietAlsaErrors(const QuietAlsaErrors&) = delete;
  QuietAlsaErrors& operator=(const QuietAlsaErrors&) = delete;
};

// Said once per process, however often the output is asked for again.
void reportNoOutput() {
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true)) std::fprintf(stderr, "no sound output: the game runs silent\n");
}

// The first compiled API that lists a device, or null.
std::unique_ptr<RtAudio> openFirstApiWithDevice() {
  std::vector<RtAudio::Api> apis;
  RtAudio::getCompiledApi(apis);
  for (RtAudio::Api api : apis) {
    try {
      auto audio = std::make_unique<RtAudio>(api);
      audio->showWarnings(false);
      if (audio->getDeviceCount() > 0) return audio;
    } catch (const RtAudioError&) {
      // This API is unusable here; try the next.
    }
  }
  return nullptr;
}

class RtAudioSystemData : public SystemData {
 public:
  RtAudioSystemData(uint32_t framesPerBuffer, uint32_t options)
      : framesPerBuffer_(framesPerBuffer), options_(options) {}
  ~RtAudioSystemData() override { closeStream(); }

  uint32_t getFramesPerBuffer() const override { return framesPerBuffer_; }
  uint32_t getNumOutputChannels() const override { return kOutputChannels; }
  uint32_t getOptions() const override { return options_; }
  AudioMixer& getMixer() override { return mixer_; }
  uint32_t getStreamSampleRate() override {
    if (!audio_ || !audio_->isStreamOpen()) return 0;
    try {
      return audio_->getStreamSampleRate();
    } catch (const RtAudioError&) {
      return 0;
    }
  }
  void closeStream() override {
    if (!audio_) return;
    try {
      if (audio_->isStreamRunning()) audio_->stopStream();
      if (audio_->isStreamOpen()) audio_->closeStream();
    } catch (const RtAudioError&) {
      // Closing at exit: nothing left to report to.
    }
    audio_.reset();
  }

  // Opens and starts the stream; the device's buffer size wins over ours.
  bool open(uint32_t sampleRate) {
    QuietAlsaErrors quiet;
    audio_ = openFirstApiWithDevice();
    if (!audio_) return false;
    try {
      RtAudio::StreamParameters output;
      output.deviceId = audio_->getDefaultOutputDevice();
      output.nChannels = kOutputChannels;
      output.firstChannel = 0;
      RtAudio::StreamOptions streamOptions;
      streamOptions.flags = RTAUDIO_NONINTERLEAVED | RTAUDIO_MINIMIZE_LATENCY;
      streamOptions.numberOfBuffers = 0;
      unsigned int frames = framesPerBuffer_;
      if (audio_->isStreamOpen()) audio_->closeStream();
      audio_->openStream(&output, nullptr, RTAUDIO_FLOAT32, sampleRate, &frames, &audioOutputCallback, nullptr,
                         &streamOptions);
      mixer_.init(kOutputChannels, std::max(frames, framesPerBuffer_));
      audio_->startStream();
      return true;
    } catch (const RtAudioError&) {
      return false;
    }
  }

 private:
  AudioMixer mixer_;
  std::unique_ptr<RtAudio> audio_;
  uint32_t framesPerBuffer_;
  uint32_t options_;
};

}  // namespace

System* System::initialize(uint32_t sampleRate, uint32_t framesPerBuffer, uint32_t options) {
  if (System* existing = gSystem.load()) return existing;
  auto data = std::make_unique<RtAudioSystemData>(framesPerBuffer, options);
  if (!data->open(sampleRate)) {
    reportNoOutput();
    return nullptr;
  }
  registerShutdownAtExit();
  // Never deleted: sounds hold its mixer until the process ends.
  auto* system = new System(std::move(data));
  gSystem = system;
  return system;
}

System* System::get() { return gSystem.load(); }

void System::shutdown() {
  if (System* system = gSystem.load()) system->data_->closeStream();
}

uint32_t System::getSampleRate() {
  System* system = gSystem.load();
  return system ? system->data_->getStreamSampleRate() : 0;
}

void System::setVolume(float volume) {
  if (System* system = gSystem.load()) system->getMixer().setVolume(volume);
}

float System::getVolume() {
  System* system = gSystem.load();
  return system ? system->getMixer().getVolume() : 0.0f;
}

void System::setOutputTap(OutputTap tap, void* user) {
  if (!tap) gTap = nullptr;
  gTapUser = user;
  gTap = tap;
}

void System::fillOutput(float* out, uint32_t channels, uint32_t frames) {
  System* system = gSystem.load();
  if (!system) {
    // The stream starts before the system is published: play silence.
    std::fill(out, out + static_cast<size_t>(channels) * frames, 0.0f);
    return;
  }
  system->getMixer().render(channels, out, frames);
  if (OutputTap tap = gTap.load()) tap(out, channels, frames, gTapUser.load());
}

}  // namespace THRUM
