/*
 * Encodes and decodes the queue's fields: floats and doubles travel as their bit patterns through
 * the little-endian integer writers, the buffer grows in whole chunks, and every read stays inside
 * the replay window.
 */
#include "sim/KAMOInputQueue.h"

#include <cstring>

void KAMOInputQueue::WriteF32(float value) {
  uint32_t bits;
  // Copying the bits lets ReadF32 rebuild the identical value.
  std::memcpy(&bits, &value, sizeof bits);
  WriteU32(bits);
}

void KAMOInputQueue::WriteF64(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteLittleEndian(bits, 8);
}

float KAMOInputQueue::ReadF32() {
  uint32_t bits = ReadU32();
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double KAMOInputQueue::ReadF64() {
  uint64_t bits = ReadLittleEndian(8);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void KAMOInputQueue::BeginReplay() {
  readCursor_ = 0;
  readLimit_ = length_;
}

void KAMOInputQueue::EndReplay() {
  size_t later = length_ - readLimit_;
  // For example, with length 40 and a limit of 30, the 10 later bytes move to offset 0 and the
  // length becomes 10.
  if (later) std::memmove(bytes_.data(), bytes_.data() + readLimit_, later);
  length_ = later;
  readCursor_ = readLimit_ = 0;
}

void KAMOInputQueue::WriteLittleEndian(uint64_t value, size_t count) {
  if (bytes_.size() < length_ + count) {
    // A chunk at a time; the vector's own growth keeps appends cheap.
    size_t needed = length_ + count;
    // Rounding up to whole chunks means, for example, that needing 1030 bytes resizes to 2048.
    bytes_.resize((needed + kChunkSize - 1) / kChunkSize * kChunkSize);
  }
  for (size_t i = 0; i < count; ++i) bytes_[length_ + i] = static_cast<uint8_t>(value >> (8 * i));
  length_ += count;
}

uint64_t KAMOInputQueue::ReadLittleEndian(size_t count) {
  if (count > readLimit_ - readCursor_) {
    // Jumping to the limit ends the replay loop, since HasUnreadRecords turns false.
    readCursor_ = readLimit_;
    return 0;
  }
  uint64_t value = 0;
  for (size_t i = 0; i < count; ++i) value |= static_cast<uint64_t>(bytes_[readCursor_ + i]) << (8 * i);
  readCursor_ += count;
  return value;
}
