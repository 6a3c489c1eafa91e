/*
 * Keeps the stream's bytes in equal-sized chunks from rk_malloc, owned through the chunk table so
 * that clearing or destruction frees them. A write first makes sure chunks reach its new end, then
 * copies piece by piece across chunk boundaries. Reads copy the same way, up to the stored length.
 * The cursor can be set past the length.
 */
#include "util/RKMemStream.h"

#include <cstring>
#include <new>
#include <stdexcept>

void RKMemStream::Clear() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  cursor_ = 0;
  length_ = 0;
}

void RKMemStream::ClearWithChunkSize(uint32_t chunkSize) {
  Clear();
  chunkSize_ = chunkSize ? chunkSize : DEFAULT_CHUNK_SIZE;
}

bool RKMemStream::Reserve(uint32_t size) {
  try {
    // The vector reports failure by throwing rather than returning null, so both errors become
    // false.
    chunks_.reserve(static_cast<size_t>(size / chunkSize_) + 1);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

bool RKMemStream::AffirmChunks(uint32_t end) {
  // An end inside the stored length is already covered by chunks.
  if (end <= length_) return true;
  // E.g. end 5000 with 2048-byte chunks asks for 5000 / 2048 + 1 = 3 chunks.
  size_t needed = static_cast<size_t>(end / chunkSize_) + 1;
  if (needed <= chunks_.size()) return true;
  if (!Reserve(end)) return false;
  while (chunks_.size() < needed) {
    auto* chunk = static_cast<uint8_t*>(rk_malloc(chunkSize_));
    // Chunks added before a failure stay in the table, and the write reports 0.
    if (!chunk) return false;
    chunks_.emplace_back(chunk);
  }
  return true;
}

uint32_t RKMemStream::WriteBytes(const void* buffer, uint32_t size) {
  if (size == 0) return 0;
  // The cursor may lie anywhere; the end must still fit in 32 bits.
  if (size > UINT32_MAX - cursor_) size = UINT32_MAX - cursor_;
  uint32_t end = cursor_ + size;
  // size drops to 0 here when the cursor is already at UINT32_MAX.
  if (size == 0 || !AffirmChunks(end)) return 0;

  const auto* from = static_cast<const uint8_t*>(buffer);
  uint32_t position = cursor_;
  while (position < end) {
    uint32_t offset = position % chunkSize_;
    // Each piece stops at the chunk boundary or at the end: e.g. cursor 2000, size 100, chunk size
    // 2048 copies 48 bytes, then 52.
    uint32_t count = chunkSize_ - offset < end - position ? chunkSize_ - offset : end - position;
    std::memcpy(chunks_[position / chunkSize_].get() + offset, from, count);
    from += count;
    position += count;
  }
  cursor_ = end;
  if (end > length_) length_ = end;
  return size;
}

uint32_t RKMemStream::ReadBytes(void* buffer, uint32_t size) {
  // A cursor at or past the length reads nothing.
  if (cursor_ >= length_) return 0;
  uint32_t total = length_ - cursor_ < size ? length_ - cursor_ : size;
  auto* to = static_cast<uint8_t*>(buffer);
  uint32_t end = cursor_ + total;
  while (cursor_ < end) {
    uint32_t offset = cursor_ % chunkSize_;
    uint32_t count = chunkSize_ - offset < end - cursor_ ? chunkSize_ - offset : end - cursor_;
    std::memcpy(to, chunks_[cursor_ / chunkSize_].get() + offset, count);
    to += count;
    cursor_ += count;
  }
  return total;
}
