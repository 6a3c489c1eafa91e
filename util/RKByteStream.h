#pragma once

#include "util/RKStream.h"

// A stream over a fixed buffer that the caller owns. Reads stop at the
// length, writes at the capacity; the cursor may be set anywhere.
class RKByteStream : public RKStream {
 public:
  // Attaches the buffer and sets the cursor to 0.
  void SetBuffer(void* buffer, uint32_t capacity, uint32_t length);
  void SetLength(uint32_t length) { length_ = length; }
  uint32_t GetCapacity() const { return capacity_; }
  uint8_t* GetBuffer() const { return buffer_; }

  uint32_t GetCapabilities() override { return buffer_ ? CAN_READ | CAN_WRITE | CAN_SEEK : 0; }
  uint32_t GetCursor() override { return cursor_; }
  uint32_t GetLength() override { return length_; }
  uint32_t ReadBytes(void* buffer, uint32_t size) override;
  int32_t SetCursor(uint32_t offset) override {
    cursor_ = offset;
    return 0;
  }
  uint32_t WriteBytes(const void* buffer, uint32_t size) override;

 private:
  uint8_t* buffer_ = nullptr;
  uint32_t cursor_ = 0;
  uint32_t length_ = 0;
  uint32_t capacity_ = 0;
};
