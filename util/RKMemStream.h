#pragma once

#include <memory>
#include <vector>

#include "util/RKHeap.h"
#include "util/RKStream.h"

// A growable memory stream that keeps its bytes in fixed-size chunks, so
// growing never moves stored bytes. Byte n lies in chunk n / chunkSize.
class RKMemStream : public RKStream {
 public:
  static constexpr uint32_t DEFAULT_CHUNK_SIZE = 2048;

  // Frees every chunk; the chunk size stays.
  void Clear();
  // A chunk size of 0 is taken as the default.
  void ClearWithChunkSize(uint32_t chunkSize);
  // Makes room in the chunk table for size bytes; false when memory runs
  // out. The chunks themselves are allocated as writes reach them.
  bool Reserve(uint32_t size);

  uint32_t GetChunkSize() const { return chunkSize_; }
  uint32_t GetChunkCount() const { return static_cast<uint32_t>(chunks_.size()); }

  uint32_t GetCapabilities() override { return CAN_READ | CAN_WRITE | CAN_SEEK; }
  uint32_t GetCursor() override { return cursor_; }
  uint32_t GetLength() override { return length_; }
  uint32_t ReadBytes(void* buffer, uint32_t size) override;
  int32_t SetCursor(uint32_t offset) override {
    cursor_ = offset;
    return 0;
  }
  uint32_t WriteBytes(const void* buffer, uint32_t size) override;

 private:
  // Allocates the chunks up to byte end; false when memory runs out.
  bool AffirmChunks(uint32_t end);

  struct ChunkFree {
    void operator()(uint8_t* chunk) const { rk_free(chunk); }
  };

  uint32_t chunkSize_ = DEFAULT_CHUNK_SIZE;
  std::vector<std::unique_ptr<uint8_t, ChunkFree>> chunks_;
  uint32_t cursor_ = 0;
  uint32_t length_ = 0;
};
