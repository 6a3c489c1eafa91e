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

  uint32_t getBitsPerSample() const override { return 32; }
  double getSampleRate() const override { return rate_; }
  uint32_t getNumChannels() const override { return channels_; }
  double getLength() const override { return length_; }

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
  uint32_t channels_ = 0;
  double rate_ = 0.0;
  double length_ = 0.0;
};

}  // namespace THRUM
