// The Ogg Vorbis source.
#pragma once

#include <vorbis/vorbisfile.h>

#include "audio/ThrumSource.h"

struct RKVfsFile;

namespace THRUM {

// Ogg Vorbis through vorbisfile, reading the file through the virtual file
// layer, so sounds load from plain files and mounted archives alike.
class OggAudioSource : public BufferedAudioSource {
 public:
  OggAudioSource() = default;
  ~OggAudioSource() override;
  OggAudioSource(const OggAudioSource&) = delete;
  OggAudioSource& operator=(const OggAudioSource&) = delete;

  // Writes "Cannot open <path> for reading..." or "Error opening <path> for
  // decoding..." to standard error when it fails.
  bool init(const std::string& path, bool loadIntoMemory) override;
  void close() override;

 protected:
  int64_t decodeData(float* out, uint32_t frames) override;
  void setDecoderPosition(int64_t frame) override;

 private:
  RCriticalSection decoderLock_;
  bool open_ = false;
  OggVorbis_File vorbis_{};
};

}  // namespace THRUM
