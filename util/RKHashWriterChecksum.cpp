#include "util/RKHashWriterChecksum.h"

#include <zlib.h>

void RKHashWriterChecksum::SetChecksum(uint32_t checksum) {
  checksum_ = checksum;
  for (int i = 3; i >= 0; --i, checksum >>= 8) digest_[i] = static_cast<uint8_t>(checksum);
}

bool RKHashWriterAdler32::InitHash() {
  SetChecksum(static_cast<uint32_t>(adler32(0, Z_NULL, 0)));
  return true;
}

void RKHashWriterAdler32::HashBytes(const void* data, uint32_t size) {
  SetChecksum(static_cast<uint32_t>(adler32(GetChecksum(), static_cast<const Bytef*>(data), size)));
}

bool RKHashWriterCRC32::SetMode(uint32_t mode) {
  if (mode != MODE_TABLE && mode != MODE_ZLIB) return false;
  mode_ = mode;
  return true;
}

bool RKHashWriterCRC32::InitHash() {
  SetChecksum(0);
  return true;
}

void RKHashWriterCRC32::HashBytes(const void* data, uint32_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (mode_ == MODE_ZLIB) {
    SetChecksum(static_cast<uint32_t>(crc32(GetChecksum(), bytes, size)));
    return;
  }
  static const z_crc_t* const table = get_crc_table();
  uint32_t crc = ~GetChecksum();
  for (uint32_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  SetChecksum(~crc);
}
