#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The input manager's record queue: packed little-endian fields appended at
// the end and replayed from offset 0. Replaying keeps the bytes, so a queue
// that has held a frame's records never allocates for a smaller frame again.
// A replay reads only what was written before it began (records queued while
// it runs wait for the next one); a field that cannot be read whole reads as 0.
class KAMOInputQueue {
 public:
  KAMOInputQueue() { bytes_.reserve(kChunkSize); }

  void WriteU8(uint8_t value) { WriteLittleEndian(value, 1); }
  void WriteU32(uint32_t value) { WriteLittleEndian(value, 4); }
  void WriteS32(int32_t value) { WriteLittleEndian(static_cast<uint32_t>(value), 4); }
  void WriteF32(float value);
  void WriteF64(double value);

  uint8_t ReadU8() { return static_cast<uint8_t>(ReadLittleEndian(1)); }
  uint32_t ReadU32() { return static_cast<uint32_t>(ReadLittleEndian(4)); }
  int32_t ReadS32() { return static_cast<int32_t>(ReadU32()); }
  float ReadF32();
  double ReadF64();
  void Skip(size_t count) { readCursor_ = count < readLimit_ - readCursor_ ? readCursor_ + count : readLimit_; }

  size_t GetLength() const { return length_; }
  // Starts reading the records written so far from offset 0.
  void BeginReplay();
  bool HasUnreadRecords() const { return readCursor_ < readLimit_; }
  // Drops the replayed records; later ones move to the front.
  void EndReplay();

 private:
  static constexpr size_t kChunkSize = 1024;

  void WriteLittleEndian(uint64_t value, size_t count);
  uint64_t ReadLittleEndian(size_t count);

  std::vector<uint8_t> bytes_;
  size_t length_ = 0;  // bytes written and not yet replayed
  size_t readCursor_ = 0;
  size_t readLimit_ = 0;  // the length when the replay began
};
