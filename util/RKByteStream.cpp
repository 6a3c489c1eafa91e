#include "util/RKByteStream.h"

#include <cstring>

void RKByteStream::SetBuffer(void* buffer, uint32_t capacity, uint32_t length) {
  buffer_ = static_cast<uint8_t*>(buffer);
  capacity_ = capacity;
  length_ = length;
  cursor_ = 0;
}

uint32_t RKByteStream::ReadBytes(void* buffer, uint32_t size) {
  // The length is set without checks, so the capacity bounds reads as well.
  uint32_t end = length_ < capacity_ ? length_ : capacity_;
  if (!buffer_ || cursor_ >= end) return 0;
  uint32_t count = end - cursor_ < size ? end - cursor_ : size;
  std::memcpy(buffer, buffer_ + cursor_, count);
  cursor_ += count;
  return count;
}

uint32_t RKByteStream::WriteBytes(const void* buffer, uint32_t size) {
  // A cursor set past the capacity writes nothing rather than past the buffer.
  if (!buffer_ || cursor_ >= capacity_) return 0;
  uint32_t count = capacity_ - cursor_ < size ? capacity_ - cursor_ : size;
  if (count == 0) return 0;
  std::memcpy(buffer_ + cursor_, buffer, count);
  cursor_ += count;
  if (cursor_ > length_) length_ = cursor_;
  return count;
}
