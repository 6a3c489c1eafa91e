/*
 * Passes reads and cursor moves through to the source one byte at a time, so every newline crossed
 * adjusts the line count.
 */
#include "util/RKLexStream.h"

#include <cstdio>

uint32_t RKLexStream::ReadBytes(void* buffer, uint32_t size) {
  if (!source_) return 0;
  uint32_t cursor = source_->GetCursor();
  uint32_t length = source_->GetLength();
  // A cursor past the length leaves nothing available rather than wrapping.
  uint32_t available = length > cursor ? length - cursor : 0;
  if (size > available) size = available;
  auto* out = static_cast<uint8_t*>(buffer);
  for (uint32_t i = 0; i < size; ++i) {
    uint8_t byte = 0;
    if (source_->ReadBytes(&byte, 1) != 1) byte = 0;
    if (byte == '\n') ++line_;
    out[i] = byte;
  }
  return size;
}

int32_t RKLexStream::SetCursor(uint32_t offset) {
  if (!source_) return -1;
  uint32_t cursor = source_->GetCursor();
  while (cursor < offset) {
    uint8_t byte = 0;
    if (source_->ReadBytes(&byte, 1) != 1) break;  // the source ends first
    if (byte == '\n') ++line_;
    ++cursor;
  }
  // Each step back seeks back, reads the byte and seeks back again, since the read moved forward;
  // the line never drops below 1.
  while (cursor > offset) {
    uint8_t byte = 0;
    if (source_->Seek(static_cast<uint32_t>(-1), SEEK_CUR) != 0) break;
    source_->ReadBytes(&byte, 1);
    source_->Seek(static_cast<uint32_t>(-1), SEEK_CUR);
    if (byte == '\n' && line_ > 1) --line_;
    --cursor;
  }
  // Returns 0 whether or not offset was reached; the source's cursor tells where it stopped.
  return 0;
}
