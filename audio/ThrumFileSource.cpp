// Sound files other than Ogg Vorbis through libsndfile, read through the
// virtual file layer.
#include "audio/ThrumFileSource.h"

#include <algorithm>
#include <cstdio>

#include "audio/ThrumLimits.h"
#include "util/RKVfs.h"

namespace THRUM {

namespace {

RKVfsFile* fileOf(void* user) { return static_cast<RKVfsFile*>(user); }

// Reports the file size by seeking to the end and back, restoring the caller's position. It
// returns -1 if telling or seeking fails.
sf_count_t lengthCallback(void* user) {
  RKVfsFile* file = fileOf(user);
  const long here = rk_ftell(file);
  if (here < 0 || rk_fseek(file, 0, SEEK_END) != 0) return -1;
  const long end = rk_ftell(file);
  rk_fseek(file, here, SEEK_SET);
  return end;
}

// libsndfile expects the new absolute position, so the position is returned after the seek, or -1
// on failure.
sf_count_t seekFileCallback(sf_count_t offset, int whence, void* user) {
  RKVfsFile* file = fileOf(user);
  if (rk_fseek(file, static_cast<long>(offset), whence) != 0) return -1;
  return rk_ftell(file);
}

sf_count_t readFileCallback(void* buffer, sf_count_t count, void* user) {
  if (count <= 0) return 0;
  return static_cast<sf_count_t>(rk_fread(buffer, 1, static_cast<size_t>(count), fileOf(user)));
}

// Writes are refused by reporting zero bytes, since files are opened with "rb".
sf_count_t writeCallback(const void*, sf_count_t, void*) { return 0; }

sf_count_t tellFileCallback(void* user) { return rk_ftell(fileOf(user)); }

// The field order follows SF_VIRTUAL_IO: length, seek, read, write, tell.
SF_VIRTUAL_IO kFileLayerIO = {&lengthCallback, &seekFileCallback, &readFileCallback, &writeCallback, &tellFileCallback};

// The stored width of a sample, for getBitsPerSample.
uint32_t bitsOf(int format) {
  // Unlisted subformats, including 16-bit PCM, report 16.
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return 8;
    case SF_FORMAT_PCM_24:
      return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 32;
    case SF_FORMAT_DOUBLE:
      return 64;
    default:
      return 16;
  }
}

}  // namespace

FileAudioSource::~FileAudioSource() { close(); }

bool FileAudioSource::init(const std::string& path, bool loadIntoMemory) {
  // An in-memory source asked for memory again returns true without reopening. A source whose
  // decoder is open refuses a second init.
  if (isLoadedIntoMemory() && loadIntoMemory) return true;  // shared and decoded already
  if (sound_) return false;
  path_ = path;
  file_ = rk_fopen(path.c_str(), "rb");
  if (!file_) {
    std::fprintf(stderr, "Cannot open %s for reading...\n", path.c_str());
    return false;
  }
  SF_INFO info{};
  sound_ = sf_open_virtual(&kFileLayerIO, SFM_READ, &info, file_);
  // Layouts outside isPlayableFormat and negative frame counts are refused. sf_strerror is
  // consulted only when libsndfile itself failed to open.
  if (!sound_ || !isPlayableFormat(info.channels, info.samplerate) || info.frames < 0) {
    std::fprintf(stderr, "Error opening %s for decoding: %s\n", path.c_str(),
                 sound_ ? "unsupported layout" : sf_strerror(nullptr));
    return false;  // the destructor closes what was opened
  }
  // Other integer samples scale to [-1, 1]; float files keep their values.
  sf_command(sound_, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  // 16-bit PCM is read as shorts and scaled by decodeShorts; every other format goes through
  // sf_readf_float.
  shortSamples_ = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
  info_.channels = static_cast<uint32_t>(info.channels);
  info_.sampleRate = static_cast<double>(info.samplerate);
  info_.bitsPerSample = bitsOf(info.format);
  // The length is in seconds; for example, 88200 frames at 44100 Hz give 2.0. The rate is at least
  // 1 here because isPlayableFormat required it.
  info_.length = static_cast<double>(info.frames) / info_.sampleRate;
  return BufferedAudioSource::init(path, loadIntoMemory);
}

void FileAudioSource::close() {
  // The base close runs first, then the decoder lock is taken, so no decode or seek touches sound_
  // or file_ while they are closed.
  BufferedAudioSource::close();
  RScopedLock lock(decoderLock_);
  if (sound_) sf_close(sound_);
  sound_ = nullptr;
  if (file_) rk_fclose(file_);
  file_ = nullptr;
}

int64_t FileAudioSource::decodeData(float* out, uint32_t frames) {
  RScopedLock lock(decoderLock_);
  if (!sound_) return 0;
  const sf_count_t got = shortSamples_ ? decodeShorts(out, frames) : sf_readf_float(sound_, out, frames);
  if (got > 0) return got;
  // Zero frames mean the end of the data unless libsndfile records an error, which becomes -1.
  return sf_error(sound_) != SF_ERR_NO_ERROR ? -1 : 0;
}

int64_t FileAudioSource::decodeShorts(float* out, uint32_t frames) {
  short chunk[4096];
  const sf_count_t channels = info_.channels;
  // The frames per chunk depend on the channel count. For example, 2 channels give 2048 frames
  // from the 4096 shorts.
  const sf_count_t chunkFrames = sf_count_t(sizeof chunk / sizeof *chunk) / channels;
  int64_t done = 0;
  while (done < frames) {
    const sf_count_t want = std::min<sf_count_t>(frames - done, chunkFrames);
    const sf_count_t got = sf_readf_short(sound_, chunk, want);
    if (got <= 0) break;
    // The output is interleaved, so the write position advances by channels samples per frame.
    float* to = out + done * channels;
    for (sf_count_t i = 0; i < got * channels; ++i) to[i] = static_cast<float>(chunk[i] / 32767.0);
    done += got;
    // A read shorter than asked marks the end of the data, so the loop stops instead of asking
    // again.
    if (got < want) break;
  }
  return done;
}

void FileAudioSource::setDecoderPosition(int64_t frame) {
  RScopedLock lock(decoderLock_);
  // Seeks are ignored while no decoder is open.
  if (sound_) sf_seek(sound_, frame, SEEK_SET);
}

}  // namespace THRUM
