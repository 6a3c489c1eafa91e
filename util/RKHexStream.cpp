/*
 * Reads and writes bytes as two-character hexadecimal text over another stream. Open resets the
 * cursor and attaches a source or target. Each read or write moves one byte per character pair and
 * adds the bytes done to the cursor, which also serves as the length.
 */
#include "util/RKHexStream.h"

int rk_hex_digit_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0xFF;
}

void RKHexReader::Close() {
  source_ = nullptr;
  cursor_ = 0;
}

bool RKHexReader::Open(RKStream* source) {
  Close();
  if (!source) return false;
  source_ = source;
  return true;
}

uint32_t RKHexReader::ReadBytes(void* buffer, uint32_t size) {
  if (!source_) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t count = 0;
  while (count < size) {
    uint8_t digits[2];
    // A pair that comes up short ends the read, so count holds only whole bytes.
    if (source_->ReadBytes(digits, 2) != 2) break;
    // E.g. "4A" gives 16 * 4 + 10 = 74.
    out[count++] = static_cast<uint8_t>(16 * rk_hex_digit_value(digits[0]) + rk_hex_digit_value(digits[1]));
  }
  cursor_ += count;
  return count;
}

void RKHexWriter::Close() {
  target_ = nullptr;
  cursor_ = 0;
}

bool RKHexWriter::Open(RKStream* target) {
  Close();
  if (!target) return false;
  target_ = target;
  return true;
}

uint32_t RKHexWriter::WriteBytes(const void* buffer, uint32_t size) {
  if (!target_) return 0;
  static const char kDigits[] = "0123456789abcdef";
  const auto* in = static_cast<const uint8_t*>(buffer);
  uint32_t count = 0;
  while (count < size) {
    // E.g. 0x4A becomes '4' then 'a'.
    char pair[2] = {kDigits[in[count] >> 4], kDigits[in[count] & 0xF]};
    if (target_->WriteBytes(pair, 2) != 2) break;
    ++count;
  }
  cursor_ += count;
  return count;
}
