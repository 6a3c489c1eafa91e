#include "util/RKUtf8.h"

namespace {

const uint32_t kMaxSequence = 6;
// What the marker bits of a sequence of 1 to 6 bytes add up to.
const uint32_t kOffsets[kMaxSequence + 1] = {0,           0x00000000u, 0x00003080u, 0x000E2080u,
                                             0x03C82080u, 0xFA082080u, 0x82082080u};

bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

uint32_t decode(const uint8_t* text, uint32_t end, uint32_t& index) {
  uint8_t lead = text[index++];
  if (lead == 0) return 0;
  uint32_t value = lead;
  uint32_t count = 1;
  // Stop after the longest sequence the offsets know, so that runs of
  // continuation bytes cannot run past the table.
  while (count < kMaxSequence && index < end && isContinuation(text[index])) {
    value = value * 64 + text[index++];
    ++count;
  }
  return value - kOffsets[count];
}

}  // namespace

uint32_t rk_utf8_next_char(const uint8_t* text, uint32_t& index) {
  // Continuation bytes are never 0, so the terminator bounds the scan.
  return decode(text, UINT32_MAX, index);
}

uint32_t rk_utf8_next_char(const uint8_t* text, uint32_t length, uint32_t& index) {
  if (index >= length) return 0;
  return decode(text, length, index);
}
