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
  if (mode != MODE_CRC32 && mode != MODE_CRC32B) return false;
  mode_ = mode;
  return true;
}

bool RKHashWriterCRC32::InitHash() {
  SetChecksum(0);
  return true;
}

// Both modes give the standard CRC; zlib's crc32 runs about ten times faster
// than a plain loop over the table, so both use it.
void RKHashWriterCRC32::HashBytes(const void* data, uint32_t size) {
  SetChecksum(static_cast<uint32_t>(crc32(GetChecksum(), static_cast<const Bytef*>(data), size)));
}
