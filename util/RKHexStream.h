#pragma once

#include "util/RKStream.h"

// 0-9, a-f and A-F give their value; any other character gives 0xFF.
int rk_hex_digit_value(int c);

// Decodes hexadecimal text, two characters per byte.
class RKHexReader : public RKStreamReader {
 public:
  ~RKHexReader() override { Close(); }
  void Close() override;
  bool Open(RKStream* source) override;

  uint32_t GetCapabilities() override { return source_ ? CAN_READ : 0; }
  uint32_t GetCursor() override { return cursor_; }
  uint32_t GetLength() override { return cursor_; }
  // The decoded length is unknown ahead, so the end is the source's end.
  bool IsAtEnd() override { return !source_ || source_->IsAtEnd(); }
  uint32_t ReadBytes(void* buffer, uint32_t size) override;

 private:
  RKStream* source_ = nullptr;
  uint32_t cursor_ = 0;
};

// Encodes bytes as lower-case hexadecimal text, high nibble first.
class RKHexWriter : public RKStreamWriter {
 public:
  ~RKHexWriter() override { Close(); }
  void Close() override;
  bool Open(RKStream* target) override;

  uint32_t GetCapabilities() override { return target_ ? CAN_WRITE : 0; }
  uint32_t GetCursor() override { return cursor_; }
  uint32_t GetLength() override { return cursor_; }
  uint32_t WriteBytes(const void* buffer, uint32_t size) override;

 private:
  RKStream* target_ = nullptr;
  uint32_t cursor_ = 0;
};
