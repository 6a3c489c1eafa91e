// Sample blocks and buffers, the buffered source that streams through the
// decoder thread or decodes into memory, and the source over decoded samples.
#include "audio/ThrumSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/ThrumDecoderThread.h"
#include "util/RKHeap.h"

namespace THRUM {

SampleBlock makeSampleBlock(size_t count) {
  auto* samples = static_cast<float*>(rk_malloc(std::max<size_t>(count, 1) * sizeof(float)));
  std::fill(samples, samples + count, 0.0f);
  return SampleBlock(samples, [](float* p) { rk_free(p); });
}

void AudioBuffer::append(const float* from, size_t count) {
  // Drop what was consumed first, so the window never grows past its span.
  if (head > 0) {
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(head));
    head = 0;
  }
  samples.insert(samples.end(), from, from + count);
}

int64_t BufferedAudioSource::readFrames(float* out, uint32_t outChannels, uint32_t frames, SoundPlayState& state) {
  RScopedLock lock(bufferLock_);
  if (getNumChannels() == 0 || getSampleRate() <= 0.0) return 0;
  const bool inMemory = loadedIntoMemory_;
  const bool broken = failed_ && !inMemory;
  // The loop end is tested only when a pull begins. A wrap reads on from the
  // loop start in the same pull, so the loop leaves no gap; it wraps at most
  // once per pull, and a pull that then finds nothing ends the output buffer,
  // so a loop region without frames cannot spin.
  const bool looping = state.looping && !broken;
  if (looping && !inMemory) askForLeadIn(loopFrame(state.loopStart));
  const bool wrapped = looping && wrapIsDue(state);
  if (wrapped) wrapToLoopStart(state);
  const int64_t available = framesAvailable(state.currentFrame);
  if (available > 0) return copyFrames(out, outChannels, std::min<int64_t>(available, frames), state);
  // Nothing left: a loop goes on in the next buffer; any other sound has
  // ended once its data is used up (or its stream broke), else the decoder
  // has yet to deliver.
  if (!wrapped && (inMemory || endOfData_ || broken)) return 0;
  if (!inMemory) wakeDecoder();
  return -1;
}

int64_t BufferedAudioSource::framesAvailable(int64_t currentFrame) const {
  // The streaming window starts at the play position; memory holds it all.
  const int64_t available = buffer_.frameCount() - (loadedIntoMemory_ ? currentFrame : 0);
  return std::max<int64_t>(available, 0);
}

bool BufferedAudioSource::wrapIsDue(const SoundPlayState& state) const {
  const int64_t loopEndFrame = loopFrame(state.loopEnd);
  const bool dataUsedUp = framesAvailable(state.currentFrame) == 0 && endOfData_;
  return (loopEndFrame > 0 && state.currentFrame >= loopEndFrame) || dataUsedUp;
}

int64_t BufferedAudioSource::loopFrame(double seconds) const {
  return static_cast<int64_t>(getSampleRate() * static_cast<float>(seconds));
}

void BufferedAudioSource::wrapToLoopStart(SoundPlayState& state) {
  const double loopStart = state.loopStart;
  const int64_t startFrame = loopFrame(loopStart);
  if (!loadedIntoMemory_ && leadInReady_ && leadInFrame_ == startFrame && !leadIn_.empty()) {
    startWindowAtLeadIn();
  } else {
    setPosition(loopStart);
  }
  state.currentFrame = startFrame;
}

void BufferedAudioSource::askForLeadIn(int64_t frame) {
  if (leadInFrame_ == frame) return;
  leadInFrame_ = frame;
  leadInReady_ = false;  // the old samples go when the decoder thread replaces them
  wakeDecoder();
}

void BufferedAudioSource::startWindowAtLeadIn() {
  // The window's storage has room for two seconds, so this allocates nothing.
  buffer_.clear();
  buffer_.append(leadIn_.data(), leadIn_.size());
  ++seekGeneration_;  // a pass under way decoded from elsewhere
  pendingSeek_ = leadInFrame_ + static_cast<int64_t>(leadIn_.size() / buffer_.channels);
  endOfData_ = leadInReachesEnd_;
  wakeDecoder();
}

int64_t BufferedAudioSource::copyFrames(float* out, uint32_t outChannels, int64_t count, SoundPlayState& state) {
  const uint32_t channels = getNumChannels();
  const int64_t current = state.currentFrame;
  const int64_t first = loadedIntoMemory_ ? current : 0;
  const float* data = buffer_.data();
  for (uint32_t c = 0; c < outChannels; ++c) {
    const uint32_t s = std::min(c, channels - 1);  // a mono source feeds every output channel
    float* to = out + c * count;
    for (int64_t i = 0; i < count; ++i) to[i] = data[(first + i) * channels + s];
  }
  state.currentFrame = current + count;
  if (!loadedIntoMemory_) {
    buffer_.consume(static_cast<size_t>(count) * channels);
    if (buffer_.frameCount() <= windowFrames() / 2) wakeDecoder();
  }
  return count;
}

void BufferedAudioSource::setPosition(double seconds) {
  seconds = std::min(std::max(seconds, 0.0), getLength());
  RScopedLock lock(bufferLock_);
  if (loadedIntoMemory_) return;  // the position lives in each sound's play state
  const auto frame = static_cast<int64_t>(getSampleRate() * seconds);
  buffer_.clear();
  ++seekGeneration_;  // what the decoder thread decoded before this is stale
  // The decoder thread may be decoding now: it moves the decoder itself
  // before its next pass, so no stale pass carries the decoder on past the
  // samples the seek asked for.
  pendingSeek_ = frame;
  if (frame < static_cast<int64_t>(getSampleRate() * getLength())) endOfData_ = false;
  wakeDecoder();
}

bool BufferedAudioSource::init(const std::string& path, bool loadIntoMemory) {
  path_ = path;
  if (loadIntoMemory) {
    decodeIntoMemory();
    return true;
  }
  {
    RScopedLock lock(bufferLock_);
    buffer_.channels = getNumChannels();
    buffer_.clear();
    buffer_.samples.reserve(static_cast<size_t>(windowFrames()) * buffer_.channels);
  }
  BufferedAudioSourceThread::getInstance().addSource(this);
  return true;
}

void BufferedAudioSource::decodeIntoMemory() {
  const uint32_t channels = getNumChannels();
  const int64_t second = std::max<int64_t>(1, static_cast<int64_t>(getSampleRate()));
  std::vector<float>& samples = buffer_.samples;
  buffer_.channels = channels;
  buffer_.clear();
  const auto promised = static_cast<size_t>(std::max(0.0, getSampleRate() * getLength())) * channels;
  samples.reserve(std::min(promised, kMaxMemorySamples));
  // One second at a time; a decoder that delivers less than it promised
  // leaves a shorter sound.
  while (samples.size() < kMaxMemorySamples) {
    const size_t before = samples.size();
    samples.resize(before + static_cast<size_t>(second) * channels);
    const int64_t got = decodeChunk(samples.data() + before, second);
    samples.resize(before + static_cast<size_t>(std::max<int64_t>(got, 0)) * channels);
    if (got <= 0) break;
  }
  samples.shrink_to_fit();
  loadedIntoMemory_ = true;
  endOfData_ = true;
}

void BufferedAudioSource::close() {
  if (!loadedIntoMemory_) BufferedAudioSourceThread::getInstance().removeSource(this);
}

void BufferedAudioSource::refill(std::vector<float>& scratch) {
  refillWindow(scratch);
  decodeLeadIn();
}

void BufferedAudioSource::refillWindow(std::vector<float>& scratch) {
  uint32_t channels;
  int64_t need;
  uint64_t generation;
  int64_t seekTo;
  {
    RScopedLock lock(bufferLock_);
    const int64_t window = windowFrames();
    const int64_t available = buffer_.frameCount();
    if (available >= window / 2 || endOfData_ || failed_) return;
    channels = buffer_.channels;
    need = window - available;
    generation = seekGeneration_;
    seekTo = pendingSeek_;
    pendingSeek_ = -1;
  }
  if (seekTo >= 0) {
    setDecoderPosition(seekTo);
    decoderFrame_ = seekTo;
  }
  scratch.resize(static_cast<size_t>(need) * channels);
  int64_t decoded = 0;
  const bool ended = decodeFrames(scratch.data(), need, decoded);
  decoderFrame_ += decoded;
  RScopedLock lock(bufferLock_);
  if (generation != seekGeneration_) return;  // a seek came in: these samples are from before it
  if (decoded > 0) buffer_.append(scratch.data(), static_cast<size_t>(decoded) * channels);
  if (ended) endOfData_ = true;
}

void BufferedAudioSource::decodeLeadIn() {
  int64_t from;
  uint32_t channels;
  {
    RScopedLock lock(bufferLock_);
    if (leadInFrame_ < 0 || leadInReady_ || failed_) return;
    from = leadInFrame_;
    channels = buffer_.channels;
  }
  // One frame more than is kept tells whether the sound ends with them, so a
  // sound exactly as long as the lead-in loops on it alone too.
  const int64_t asked = leadInFrames() + 1;
  std::vector<float> samples(static_cast<size_t>(asked) * channels);
  setDecoderPosition(from);
  int64_t decoded = 0;
  const bool ended = decodeFrames(samples.data(), asked, decoded);
  setDecoderPosition(decoderFrame_);  // where the window goes on
  samples.resize(static_cast<size_t>(std::min(decoded, leadInFrames())) * channels);
  RScopedLock lock(bufferLock_);
  if (leadInFrame_ != from) return;  // the loop start moved: the next pass decodes the new one
  leadIn_.swap(samples);             // the old lead-in is freed here, on this thread
  leadInReady_ = true;
  leadInReachesEnd_ = ended;
}

bool BufferedAudioSource::decodeFrames(float* out, int64_t frames, int64_t& decoded) {
  const uint32_t channels = getNumChannels();
  while (decoded < frames) {
    const int64_t got = decodeChunk(out + decoded * channels, frames - decoded);
    if (got <= 0) return true;
    decoded += got;
  }
  return false;
}

int64_t BufferedAudioSource::decodeChunk(float* out, int64_t frames) {
  const int64_t got = decodeData(out, static_cast<uint32_t>(std::min<int64_t>(frames, UINT32_MAX)));
  if (got < 0) {
    if (!errorReported_) std::fprintf(stderr, "Error decoding %s...\n", path_.c_str());
    errorReported_ = true;
    failed_ = true;
  }
  return std::min(got, frames);
}

void BufferedAudioSource::wakeDecoder() { BufferedAudioSourceThread::getInstance().signal(); }

MemoryAudioSource::MemoryAudioSource(const SoundInfo& info, SampleBlock samples, bool copy) {
  info_ = info;
  buffer_.channels = info.channels;
  const size_t count = static_cast<size_t>(info.channels) * info.totalFrames;
  if (copy) {
    buffer_.samples.assign(samples.get(), samples.get() + count);
  } else {
    buffer_.borrowed = std::move(samples);
    buffer_.borrowedCount = count;
  }
  loadedIntoMemory_ = true;
  endOfData_ = true;
}

}  // namespace THRUM
