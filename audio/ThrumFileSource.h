// The libsndfile source: WAV, AIFF, FLAC and the other formats it reads.
#pragma once

#include <sndfile.h>

#include "audio/ThrumSource.h"

struct RKVfsFile;

namespace THRUM {

// Every sound file that is not Ogg Vorbis (WAV, AIFF, FLAC and the rest that
// libsndfile reads), through the virtual file layer. Samples arrive as floats
// whatever their stored width: 8, 16, 24 and 32-bit integers and floats.
class FileAudioSource : public BufferedAudioSource {
 public:
  FileAudioSource() = default;
  ~FileAudioSource() override;
  FileAudioSource(const FileAudioSource&) = delete;
  FileAudioSource& operator=(const FileAudioSource&) = delete;

  // Writes "Cannot open <path> for reading..." or "Error opening <path> for
  // decoding: <libsndfile's reason>" to standard error when it fails.
  bool init(const std::string& path, bool loadIntoMemory) override;
  void close() override;

 protected:
  int64_t decodeData(float* out, uint32_t frames) override;
  void setDecoderPosition(int64_t frame) override;

 private:
  // Sixteen-bit samples over 32767, as raw sample data is scaled
  // (libsndfile's own floats divide by 32768).
  int64_t decodeShorts(float* out, uint32_t frames);

  RCriticalSection decoderLock_;
  RKVfsFile* file_ = nullptr;
  SNDFILE* sound_ = nullptr;
  bool shortSamples_ = false;
};

}  // namespace THRUM
