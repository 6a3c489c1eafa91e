#pragma once

#include "util/RKHashWriter.h"

// The 32-bit checksums. Their digest is the checksum's 4 bytes, big-endian,
// kept up to date from InitHash on; their block is 1 byte, so an HMAC key
// longer than that is replaced by its checksum's first byte.
class RKHashWriterChecksum : public RKHashWriter {
 public:
  void FinishHash() override {}
  uint32_t GetBlockSize() override { return 1; }
  uint32_t GetChecksum() override { return checksum_; }
  const uint8_t* GetHash() override { return digest_; }
  uint32_t GetHashSize() override { return sizeof(digest_); }

 protected:
  void SetChecksum(uint32_t checksum);

 private:
  uint32_t checksum_ = 0;
  uint8_t digest_[4] = {};
};

// Adler-32, through zlib.
class RKHashWriterAdler32 : public RKHashWriterChecksum {
 public:
  RKHashWriterAdler32() { InitHash(); }
  bool InitHash() override;
  void HashBytes(const void* data, uint32_t size) override;
};

// CRC-32 (polynomial 0xEDB88320, reflected). The two modes are the two names
// scripts open it by; both give the standard CRC.
class RKHashWriterCRC32 : public RKHashWriterChecksum {
 public:
  static constexpr uint32_t MODE_CRC32 = 0;
  static constexpr uint32_t MODE_CRC32B = 1;

  // False, keeping the current mode, for a mode that does not exist.
  bool SetMode(uint32_t mode);
  uint32_t GetMode() const { return mode_; }

  bool InitHash() override;
  void HashBytes(const void* data, uint32_t size) override;

 private:
  uint32_t mode_ = MODE_CRC32;
};
