#include "audio/ThrumSystem.h"

#include <alsa/asoundlib.h>
#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/ThrumShutdown.h"

namespace THRUM {

namespace {

std::atomic<System*> gSystem{nullptr};
std::atomic<System::OutputTap> gTap{nullptr};
std::atomic<void*> gTapUser{nullptr};
std::atomic<uint64_t> gFramesAsked{0};

constexpr uint32_t kOutputChannels = 2;

// Writes the back end reported failing since the output callback last ran.
// RtAudio's error callback carries no user data; there is one stream.
std::atomic<uint32_t> gFailedWrites{0};

// Every error and warning the back end meets once the stream is open: a
// write that failed on the stream's thread (PulseAudio's when its server
// died, ALSA's at an underrun), or a stop that failed at exit.
void countStreamError(RtAudioError::Type, const std::string&) { ++gFailedWrites; }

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

void reportLostOutput() { std::fprintf(stderr, "sound output lost: the game goes on silent\n"); }

void reportUnclosedOutput() {
  std::fprintf(stderr, "sound output did not stop: the sound server does not answer; ending without it\n");
  std::fflush(stderr);
}

// How long the game waits on the sound server, to open the output or to
// close it: a server that is stopped, or whose sink is suspended, may never
// answer, and the game neither starts nor ends while it waits.
constexpr std::chrono::seconds kServerAnswerTime{2};

// Runs work on a thread of its own and waits for it at most
// kServerAnswerTime. False when it had not finished by then: it goes on
// alone, and ends with the process if it never does.
bool finishesInTime(std::function<void()> work) {
  struct Finish {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
  };
  auto finish = std::make_shared<Finish>();
  std::thread([finish, work = std::move(work)] {
    work();
    std::lock_guard<std::mutex> lock(finish->lock);
    finish->done = true;
    finish->finished.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(finish->lock);
  return finish->finished.wait_for(lock, kServerAnswerTime, [&finish] { return finish->done; });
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

// A single failed write is an underrun the back end recovers from; this many
// buffers in a row mean the output is gone (a dead server fails each write
// at once, so these come within a millisecond).
constexpr uint32_t kFailedBuffersToClose = 4;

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
    std::lock_guard<std::mutex> lock(streamLock_);
    if (!audio_ || !audio_->isStreamOpen()) return 0;
    return audio_->getStreamSampleRate();
  }
  void closeStream() override {
    std::lock_guard<std::mutex> lock(streamLock_);
    if (!audio_) return;
    // A lost stream is stopped by its own thread (the callback's answer): a
    // stop from here would race that one inside RtAudio, and closing alone
    // joins that thread. The error callback takes what fails here.
    if (!lost_ && audio_->isStreamRunning()) audio_->stopStream();
    if (audio_->isStreamOpen()) audio_->closeStream();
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
      // Once open, RtAudio hands its errors to countStreamError instead of
      // throwing them.
      audio_->openStream(&output, nullptr, RTAUDIO_FLOAT32, sampleRate, &frames, &outputCallback, this, &streamOptions,
                         &countStreamError);
      mixer_.init(kOutputChannels, std::max(frames, framesPerBuffer_));
      gFailedWrites = 0;
      failedInARow_ = 0;
      lost_ = false;
      audio_->startStream();
      return audio_->isStreamRunning();
    } catch (const RtAudioError&) {
      return false;
    }
  }

 private:
  static int outputCallback(void* output, void*, unsigned int frames, double, RtAudioStreamStatus, void* user) {
    gFramesAsked += frames;
    auto* data = static_cast<RtAudioSystemData*>(user);
    if (data->outputLost()) {
      std::fill_n(static_cast<float*>(output), static_cast<size_t>(kOutputChannels) * frames, 0.0f);
      return 2;  // RtAudio stops the stream on this thread: no more calls
    }
    System::fillOutput(static_cast<float*>(output), kOutputChannels, frames);
    return 0;  // keep the stream running
  }

  // On the stream's thread, once per buffer: true once the writes of
  // kFailedBuffersToClose buffers in a row failed.
  bool outputLost() {
    if (lost_) return true;
    failedInARow_ = gFailedWrites.exchange(0) > 0 ? failedInARow_ + 1 : 0;
    if (failedInARow_ < kFailedBuffersToClose) return false;
    lost_ = true;
    closeLostStream();
    return true;
  }

  // This thread cannot join itself, so a thread of its own closes the
  // stream. Detached: a published system's data is never destroyed, and the
  // close at exit waits for the stream lock it holds. Before the system is
  // published the stream just stops; initialize or the exit closes it.
  void closeLostStream() {
    if (System::get() != nullptr) {
      std::thread([this] {
        closeStream();
        reportLostOutput();
      }).detach();
    } else {
      reportLostOutput();
    }
  }

  AudioMixer mixer_;
  std::mutex streamLock_;  // the RtAudio object, between the main thread and the closing thread
  std::unique_ptr<RtAudio> audio_;
  uint32_t framesPerBuffer_;
  uint32_t options_;
  uint32_t failedInARow_ = 0;      // the stream's thread only
  std::atomic<bool> lost_{false};  // set on the stream's thread
};

// Output starts given up on that still wait for their server.
std::atomic<int> gStartsWaiting{0};

// The output opened and started, on a thread of its own: null when it could
// not be, or when its server did not answer in time. A start given up on
// goes on alone; its data (and a stream it still opens) is closed when it
// ends.
std::unique_ptr<RtAudioSystemData> openInTime(uint32_t sampleRate, uint32_t framesPerBuffer, uint32_t options) {
  struct Start {
    std::unique_ptr<RtAudioSystemData> data;
    bool opened = false;
  };
  auto start = std::make_shared<Start>();
  start->data = std::make_unique<RtAudioSystemData>(framesPerBuffer, options);
  ++gStartsWaiting;
  bool answered = finishesInTime([start, sampleRate] {
    start->opened = start->data->open(sampleRate);
    --gStartsWaiting;
  });
  if (!answered || !start->opened) return nullptr;
  return std::move(start->data);
}

}  // namespace

System* System::initialize(uint32_t sampleRate, uint32_t framesPerBuffer, uint32_t options) {
  if (System* existing = gSystem.load()) return existing;
  // One still waiting for its server would open a second stream.
  auto data = gStartsWaiting > 0 ? nullptr : openInTime(sampleRate, framesPerBuffer, options);
  if (!data) {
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
  System* system = gSystem.load();
  if (!system) return;
  // A stream whose server does not answer cannot stop: its thread waits in a
  // write the server never takes, holding the lock the stop needs. The
  // system's data is never deleted, so the close may outlive this wait.
  SystemData* data = system->data_.get();
  if (!finishesInTime([data] { data->closeStream(); })) reportUnclosedOutput();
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

uint64_t System::getFramesAsked() { return gFramesAsked; }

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
