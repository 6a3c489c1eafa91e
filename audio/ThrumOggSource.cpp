// Ogg Vorbis through vorbisfile, read through the virtual file layer.
#include "audio/ThrumOggSource.h"

#include <cstdio>

#include "audio/ThrumLimits.h"
#include "util/RKVfs.h"

namespace THRUM {

namespace {

size_t readCallback(void* buffer, size_t size, size_t count, void* file) {
  return rk_fread(buffer, size, count, static_cast<RKVfsFile*>(file));
}

int seekCallback(void* file, ogg_int64_t offset, int whence) {
  if (!file) return -1;
  return rk_fseek(static_cast<RKVfsFile*>(file), static_cast<long>(offset), whence);
}

int closeCallback(void* file) { return rk_fclose(static_cast<RKVfsFile*>(file)); }

long tellCallback(void* file) { return rk_ftell(static_cast<RKVfsFile*>(file)); }

const ov_callbacks kFileLayerCallbacks = {&readCallback, &seekCallback, &closeCallback, &tellCallback};

}  // namespace

OggAudioSource::~OggAudioSource() { close(); }

bool OggAudioSource::init(const std::string& path, bool loadIntoMemory) {
  if (isLoadedIntoMemory() && loadIntoMemory) return true;  // shared and decoded already
  if (open_) return false;
  path_ = path;
  RKVfsFile* file = rk_fopen(path.c_str(), "rb");
  if (!file) {
    std::fprintf(stderr, "Cannot open %s for reading...\n", path.c_str());
    return false;
  }
  if (ov_open_callbacks(file, &vorbis_, nullptr, 0, kFileLayerCallbacks) != 0) {
    rk_fclose(file);  // vorbisfile leaves the file to its caller when it fails
    std::fprintf(stderr, "Error opening %s for decoding...\n", path.c_str());
    return false;
  }
  open_ = true;
  const vorbis_info* info = ov_info(&vorbis_, -1);
  const double length = ov_time_total(&vorbis_, -1);
  if (!info || !isPlayableFormat(info->channels, info->rate) || length < 0.0) {
    std::fprintf(stderr, "Error opening %s for decoding...\n", path.c_str());
    return false;  // the destructor clears the decoder
  }
  info_.channels = static_cast<uint32_t>(info->channels);
  info_.sampleRate = static_cast<double>(info->rate);
  info_.bitsPerSample = 32;  // vorbisfile hands out floats
  info_.length = length;
  return BufferedAudioSource::init(path, loadIntoMemory);
}

void OggAudioSource::close() {
  BufferedAudioSource::close();
  RScopedLock lock(decoderLock_);
  if (open_) ov_clear(&vorbis_);  // closes the file through the close callback
  open_ = false;
}

int64_t OggAudioSource::decodeData(float* out, uint32_t frames) {
  RScopedLock lock(decoderLock_);
  if (!open_) return 0;
  float** pcm = nullptr;
  int section = 0;
  const long n = ov_read_float(&vorbis_, &pcm, static_cast<int>(std::min<uint32_t>(frames, 1u << 20)), &section);
  if (n <= 0) return n;
  // A chained stream may change its layout midway: only the first link's
  // channels are kept, and a link with fewer channels ends the data.
  const vorbis_info* info = ov_info(&vorbis_, section);
  if (!info || static_cast<uint32_t>(info->channels) < info_.channels) return -1;
  for (uint32_t c = 0; c < info_.channels; ++c) {
    const float* from = pcm[c];
    for (long i = 0; i < n; ++i) out[i * info_.channels + c] = from[i];
  }
  return n;
}

void OggAudioSource::setDecoderPosition(int64_t frame) {
  RScopedLock lock(decoderLock_);
  if (open_) ov_pcm_seek(&vorbis_, frame);
}

}  // namespace THRUM
