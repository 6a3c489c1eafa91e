// What sounds read samples from: the source interface, the buffered source
// over a decoder (in memory or streamed) and the source over decoded samples.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/ThrumSync.h"

namespace THRUM {

// Samples handed between sample buffers and the sounds that play them: a
// block stays alive while any sound still holds it.
using SampleBlock = std::shared_ptr<float>;
// count floats from the engine's allocator, all 0.0.
SampleBlock makeSampleBlock(size_t count);

// What decoded samples are: bits per sample, channels, total frames, sample
// rate and length in seconds.
struct SoundInfo {
  uint32_t bitsPerSample = 0;
  uint32_t channels = 0;
  uint32_t totalFrames = 0;
  double sampleRate = 0.0;
  double length = 0.0;
};

// The part of a sound that its source reads and advances. The audio thread
// reads and writes it while the main thread changes it, so every field is
// atomic.
struct SoundPlayState {
  std::atomic<int64_t> currentFrame{0};  // next frame to play, from the sound's start
  std::atomic<double> loopStart{0.0};    // seconds
  std::atomic<double> loopEnd{0.0};      // seconds; 0 loops at the end of the data
  std::atomic<bool> looping{false};
};

// The interleaved samples of a source: the whole sound, or a streaming window
// that is consumed from its front (head) and appended to at its back.
struct AudioBuffer {
  uint32_t channels = 0;
  std::vector<float> samples;  // owned storage
  size_t head = 0;             // samples of the storage already consumed
  SampleBlock borrowed;        // samples of someone else, kept alive while used
  size_t borrowedCount = 0;

  const float* data() const { return borrowed ? borrowed.get() : samples.data() + head; }
  size_t sampleCount() const { return borrowed ? borrowedCount : samples.size() - head; }
  int64_t frameCount() const { return channels ? static_cast<int64_t>(sampleCount() / channels) : 0; }
  void clear() {
    samples.clear();
    head = 0;
  }
  void consume(size_t count) { head += count; }
  void append(const float* from, size_t count);
};

// Hands out float samples on request. readFrames writes planar output (all
// frames of output channel 0, then channel 1, ...) and returns the frames
// written, 0 when the sound has ended, -1 when nothing can be given now. A
// looping sound that reaches its loop end goes on from its loop start within
// the same pull.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual int64_t readFrames(float* out, uint32_t outChannels, uint32_t frames, SoundPlayState& state) = 0;
  virtual void setPosition(double /*seconds*/) {}
  virtual uint32_t getBitsPerSample() const { return 0; }
  virtual double getSampleRate() const { return 0.0; }
  virtual uint32_t getNumChannels() const { return 0; }
  virtual double getLength() const { return 0.0; }

  bool isLoadedIntoMemory() const { return loadedIntoMemory_; }
  bool isEndOfData() const { return endOfData_; }
  // The interleaved samples as they stand (the whole sound when in memory).
  const AudioBuffer& getBuffer() const { return buffer_; }

 protected:
  std::atomic<bool> endOfData_{false};
  std::atomic<bool> loadedIntoMemory_{false};
  AudioBuffer buffer_;
};

// A source over a decoder: in memory it decodes the whole file at init; else
// it keeps a window of up to two seconds ahead of the play position, which
// the decoder thread tops up whenever less than one second is left. A
// streamed loop also keeps the first half second from its loop start (the
// lead-in), decoded ahead, so a wrap goes on at once from those samples.
class BufferedAudioSource : public AudioSource {
 public:
  // In-memory sounds stop decoding here (a quarter of a gigabyte of floats).
  static constexpr size_t kMaxMemorySamples = size_t(1) << 26;

  int64_t readFrames(float* out, uint32_t outChannels, uint32_t frames, SoundPlayState& state) override;
  void setPosition(double seconds) override;
  uint32_t getBitsPerSample() const override { return info_.bitsPerSample; }
  double getSampleRate() const override { return info_.sampleRate; }
  uint32_t getNumChannels() const override { return info_.channels; }
  double getLength() const override { return info_.length; }

  // Subclasses open their decoder, then call this.
  virtual bool init(const std::string& path, bool loadIntoMemory);
  // Leaves the decoder thread; subclasses extend it to close their decoder
  // and call it from their destructor.
  virtual void close();

  // The decoder thread's pass over this source: moves the decoder to the
  // last seek's frame, decodes outside the buffer lock, and keeps what it
  // decoded only if no seek came in between; then decodes the lead-in of a
  // loop start that asks for one.
  void refill(std::vector<float>& scratch);
  const std::string& getPath() const { return path_; }
  // True once decoding failed: a streamed sound then ends.
  bool hasFailed() const { return failed_; }

 protected:
  // Decodes up to frames interleaved frames at the decoder's position: the
  // count, 0 at the end, negative on a decoding error.
  virtual int64_t decodeData(float* /*out*/, uint32_t /*frames*/) { return 0; }
  virtual void setDecoderPosition(int64_t /*frame*/) {}

  RCriticalSection bufferLock_;
  std::string path_;
  SoundInfo info_;  // set by the subclass before init

 private:
  int64_t windowFrames() const { return static_cast<int64_t>(getSampleRate() * 2.0); }
  int64_t leadInFrames() const { return windowFrames() / 4; }
  // The parts of readFrames, under the buffer lock.
  int64_t framesAvailable(int64_t currentFrame) const;
  bool wrapIsDue(const SoundPlayState& state) const;
  // A loop point's frame, converted through single precision.
  int64_t loopFrame(double seconds) const;
  void wrapToLoopStart(SoundPlayState& state);
  // Asks the decoder thread for the lead-in of this loop start.
  void askForLeadIn(int64_t frame);
  // The window becomes the lead-in; the decoder goes on after it.
  void startWindowAtLeadIn();
  int64_t copyFrames(float* out, uint32_t outChannels, int64_t count, SoundPlayState& state);
  // The parts of refill, on the decoder thread.
  void refillWindow(std::vector<float>& scratch);
  void decodeLeadIn();
  // Decodes until frames frames or the end of the data (true).
  bool decodeFrames(float* out, int64_t frames, int64_t& decoded);
  // decodeData, with a line on standard error for a decoding error.
  int64_t decodeChunk(float* out, int64_t frames);
  void decodeIntoMemory();
  void wakeDecoder();

  std::atomic<bool> failed_{false};
  bool errorReported_ = false;
  uint64_t seekGeneration_ = 0;  // under the buffer lock
  int64_t pendingSeek_ = -1;     // under the buffer lock: where the decoder thread moves the decoder next
  int64_t decoderFrame_ = 0;     // decoder thread only: where the window's decoding stands

  // Under the buffer lock: the lead-in of a streamed loop, the samples from
  // frame leadInFrame_ on (-1: none asked for), and whether they reach the end.
  int64_t leadInFrame_ = -1;
  bool leadInReady_ = false;
  bool leadInReachesEnd_ = false;
  std::vector<float> leadIn_;
};

// A source over samples that are already decoded, copied or shared.
class MemoryAudioSource : public BufferedAudioSource {
 public:
  MemoryAudioSource(const SoundInfo& info, SampleBlock samples, bool copy);
};

}  // namespace THRUM
