#pragma once

#include <cstddef>
#include <cstdint>

// A two-level segregated fit allocator over one caller-provided memory area:
// constant-time allocation and release, free neighbours merged at once. The
// control structure lives at the start of the area, so a pool needs no heap
// and no destruction; dropping the area drops the pool. There is no lock: one
// thread at a time. Pointers that are not the pool's, and double frees, are
// not detected (Owns tells the caller which pointers are).
//
// Block layout (64-bit): a header of two words, prevPhysical and sizeAndFlags,
// then the payload, 16-byte aligned as malloc's. The prevPhysical word of the
// next block overlaps the last 8 bytes of this payload and is valid only while
// this block is free, so a used block costs one word. Payload sizes are
// therefore 8 more than a multiple of 16 (24, 40, 56 ...), and size classes
// are taken on the block's span, payload plus that one word.
class TlsfPool {
 public:
  static constexpr size_t kAlignment = 16;
  // Requests of this size or more fail.
  static constexpr size_t kMaxRequest = size_t{1} << 30;
  // The smallest payload: a free block keeps its two list links and the next
  // block's prevPhysical word in it.
  static constexpr size_t kMinPayload = 24;

  // Builds a pool over [memory, memory + bytes); null when the area is null or
  // too small for the control structure and one block. Only the first 2 GiB of
  // a larger area are used.
  static TlsfPool* Create(void* memory, size_t bytes);

  // Null for size 0, for sizes of kMaxRequest or more, and when no free block
  // of the size's class is left.
  static void* Malloc(TlsfPool* pool, size_t size);
  // Null is ignored.
  static void Free(TlsfPool* pool, void* ptr);
  // Null ptr allocates; size 0 frees and returns null. Grows in place into a
  // free next block when it can, else moves; on failure returns null and the
  // old block stays as it was.
  static void* Realloc(TlsfPool* pool, void* ptr, size_t size);

  // The usable size of an allocated block's payload.
  static size_t BlockSize(const void* ptr);
  // Whether ptr lies inside the pool's blocks.
  static bool Owns(const TlsfPool* pool, const void* ptr);

  // Visits every block in address order.
  using BlockVisitor = void (*)(void* payload, size_t size, bool used, void* user);
  static void Walk(const TlsfPool* pool, BlockVisitor visitor, void* user);
  // Checks every invariant of the blocks, lists and bitmaps; returns null when
  // all hold, else a description of the first violation found.
  static const char* Check(const TlsfPool* pool);

 private:
  struct Block {
    Block* prevPhysical;  // lies in the previous block's payload; valid while that block is free
    size_t sizeAndFlags;  // payload size; bit 0: this block is free; bit 1: the previous one is
    Block* nextFree;      // the free-list links exist only in free blocks, at the payload's start
    Block* prevFree;

    size_t Size() const;
    void SetSize(size_t size);
    bool IsFree() const;
    void SetFree(bool free);
    bool IsPreviousFree() const;
    void SetPreviousFree(bool free);
    void* Payload();
    Block* NextPhysical();
    static Block* FromPayload(const void* payload);
  };

  static constexpr int kSecondLevelLog2 = 5;
  static constexpr int kSecondLevels = 1 << kSecondLevelLog2;
  static constexpr int kAlignmentLog2 = 4;
  // Spans below kSmallSpan share first level 0, one list per alignment step.
  static constexpr int kFirstLevelShift = kSecondLevelLog2 + kAlignmentLog2;
  static constexpr size_t kSmallSpan = size_t{1} << kFirstLevelShift;
  // Spans stay below 2^31: the area is clamped to 2 GiB.
  static constexpr int kMaxSpanLog2 = 31;
  static constexpr int kFirstLevels = kMaxSpanLog2 - kFirstLevelShift + 1;

  struct ListIndex {
    int first;
    int second;
  };

  TlsfPool();

  static ListIndex MapSpan(size_t span);

  Block* FindFree(size_t payload);
  void InsertFree(Block* block);
  void RemoveFree(Block* block);
  Block* MergePrevious(Block* block);
  Block* MergeNext(Block* block);
  void SplitFree(Block* block, size_t payload);
  void TrimUsed(Block* block, size_t payload);
  bool Contains(const void* address) const;
  const char* CheckPhysical(size_t* freeBlocks) const;
  const char* CheckLists(size_t freeBlocks) const;

  Block nullBlock_;
  uint32_t firstLevelBitmap_ = 0;
  uint32_t secondLevelBitmaps_[kFirstLevels] = {};
  Block* lists_[kFirstLevels][kSecondLevels];
  Block* firstBlock_ = nullptr;
  Block* sentinel_ = nullptr;
};
