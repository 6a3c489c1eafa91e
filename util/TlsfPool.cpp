/*
 * Implements a two-level segregated fit allocator whose control structure and blocks all live in
 * one caller-given area. Free blocks sit in doubly linked lists indexed by MapSpan's first and
 * second level, with one bit per nonempty list in secondLevelBitmaps_ and one per nonempty level
 * in firstLevelBitmap_, so FindFree reaches a fitting list with two bit scans. Malloc takes a
 * block with FindFree and splits off the tail; Free marks the block free and merges it with free
 * physical neighbours before listing it; Realloc grows into a free next block, trims, or moves.
 * Each block's free and previous-free bits, and the prevPhysical link after a free block, must
 * stay in step through these steps, and Check verifies them.
 */
#include "util/TlsfPool.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace {

constexpr size_t kFreeBit = 1;
constexpr size_t kPreviousFreeBit = 2;
constexpr size_t kFlagBits = kFreeBit | kPreviousFreeBit;
// A used block's own cost: its sizeAndFlags word (prevPhysical lies in the
// previous payload).
constexpr size_t kWord = sizeof(size_t);
// From a block's start to its payload: prevPhysical and sizeAndFlags.
constexpr size_t kHeaderToPayload = 2 * kWord;
// The smallest span: the minimal 24-byte payload plus the sizeAndFlags word, 32 bytes.
constexpr size_t kMinSpan = TlsfPool::kMinPayload + kWord;
// Keeps every span below 2^31, so MapSpan's first index stays below kFirstLevels.
constexpr size_t kMaxArea = size_t{1} << 31;

uintptr_t alignUp(uintptr_t value, size_t alignment) { return (value + alignment - 1) & ~(uintptr_t{alignment} - 1); }
uintptr_t alignDown(uintptr_t value, size_t alignment) { return value & ~(uintptr_t{alignment} - 1); }

// value must be nonzero; callers only pass spans of at least kSmallSpan.
int highestBit(size_t value) { return 63 - __builtin_clzll(static_cast<unsigned long long>(value)); }
int lowestBit(uint32_t value) { return __builtin_ctz(value); }

// The payload that serves a request: its span rounded to the alignment.
size_t adjustedPayload(size_t size) {
  // Size 1 gives span 16, raised to 32, so payload 24; size 30 gives span alignUp(38) = 48, so
  // payload 40.
  size_t span = static_cast<size_t>(alignUp(size + kWord, TlsfPool::kAlignment));
  return std::max(span, kMinSpan) - kWord;
}

}  // namespace

// --- blocks ---

size_t TlsfPool::Block::Size() const { return sizeAndFlags & ~kFlagBits; }
void TlsfPool::Block::SetSize(size_t size) { sizeAndFlags = size | (sizeAndFlags & kFlagBits); }
bool TlsfPool::Block::IsFree() const { return sizeAndFlags & kFreeBit; }
void TlsfPool::Block::SetFree(bool free) { sizeAndFlags = free ? sizeAndFlags | kFreeBit : sizeAndFlags & ~kFreeBit; }
bool TlsfPool::Block::IsPreviousFree() const { return sizeAndFlags & kPreviousFreeBit; }
void TlsfPool::Block::SetPreviousFree(bool free) {
  sizeAndFlags = free ? sizeAndFlags | kPreviousFreeBit : sizeAndFlags & ~kPreviousFreeBit;
}
void* TlsfPool::Block::Payload() { return reinterpret_cast<char*>(this) + kHeaderToPayload; }
// The next block's prevPhysical word is the last word of this payload.
TlsfPool::Block* TlsfPool::Block::NextPhysical() {
  return reinterpret_cast<Block*>(static_cast<char*>(Payload()) + Size() - kWord);
}
TlsfPool::Block* TlsfPool::Block::FromPayload(const void* payload) {
  return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(payload)) - kHeaderToPayload);
}

// --- size classes ---

TlsfPool::ListIndex TlsfPool::MapSpan(size_t span) {
  // Spans below 512 map to level 0 with one list per 16 bytes, span 48 to (0, 3). Larger spans
  // take their top bit as the level and the next five bits as the list: span 1000 has top bit 9
  // and (1000 >> 4) - 32 = 30, so (1, 30).
  if (span < kSmallSpan) return {0, static_cast<int>(span >> kAlignmentLog2)};
  int high = highestBit(span);
  int second = static_cast<int>(span >> (high - kSecondLevelLog2)) - kSecondLevels;
  return {high - kFirstLevelShift + 1, second};
}

// --- pool ---

TlsfPool::TlsfPool() {
  nullBlock_.prevPhysical = nullptr;
  nullBlock_.sizeAndFlags = 0;
  // nullBlock_ ends every list and heads every empty one, so inserts and removals never test for
  // null; its links may be written but are never followed.
  nullBlock_.nextFree = &nullBlock_;
  nullBlock_.prevFree = &nullBlock_;
  for (auto& level : lists_) std::fill(std::begin(level), std::end(level), &nullBlock_);
}

TlsfPool* TlsfPool::Create(void* memory, size_t bytes) {
  if (!memory) return nullptr;
  uintptr_t begin = reinterpret_cast<uintptr_t>(memory);
  uintptr_t start = alignUp(begin, kAlignment);
  uintptr_t end = alignDown(begin + bytes, kAlignment);
  uintptr_t firstHeader = start + alignUp(sizeof(TlsfPool), kAlignment);
  // The first block's header and minimal payload, then a whole block as the
  // sentinel that ends the physical chain.
  if (end < firstHeader || end - firstHeader < kMinSpan + sizeof(Block)) return nullptr;
  // Clamped after the size check, so the sentinel lies at most 2 GiB past the first header.
  end = std::min<uintptr_t>(end, firstHeader + kMaxArea);

  TlsfPool* pool = new (reinterpret_cast<void*>(start)) TlsfPool();
  Block* first = reinterpret_cast<Block*>(firstHeader);
  Block* sentinel = reinterpret_cast<Block*>(end - sizeof(Block));
  first->prevPhysical = nullptr;
  first->sizeAndFlags = 0;
  // The first payload runs up to and including the sentinel's prevPhysical word, so its size is a
  // multiple of 16 minus 8 like every other.
  first->SetSize(reinterpret_cast<uintptr_t>(sentinel) + kWord - reinterpret_cast<uintptr_t>(first->Payload()));
  first->SetFree(true);
  sentinel->prevPhysical = first;
  // The previous-free bit is set because the first block starts free.
  sentinel->sizeAndFlags = kPreviousFreeBit;  // size 0, used
  pool->firstBlock_ = first;
  pool->sentinel_ = sentinel;
  pool->InsertFree(first);
  return pool;
}

TlsfPool::Block* TlsfPool::FindFree(size_t payload) {
  // Round the span up to the next list boundary: every block of the list
  // found is then large enough.
  size_t span = payload + kWord;
  // Span 1000 lies in list (1, 30), whose blocks span 992 to 1007; adding 15 gives 1015, in list
  // (1, 31), where every block spans at least 1008.
  if (span >= kSmallSpan) span += (size_t{1} << (highestBit(span) - kSecondLevelLog2)) - 1;
  ListIndex index = MapSpan(span);
  // Spans at or above 2^31 have no list.
  if (index.first >= kFirstLevels) return nullptr;

  // Keeps this level's lists at or above the class; when none holds a block, the lowest nonempty
  // higher level serves, and any of its lists is large enough.
  uint32_t secondMap = secondLevelBitmaps_[index.first] & (~0u << index.second);
  if (!secondMap) {
    uint32_t firstMap = firstLevelBitmap_ & (~0u << (index.first + 1));
    if (!firstMap) return nullptr;
    index.first = lowestBit(firstMap);
    secondMap = secondLevelBitmaps_[index.first];
  }
  index.second = lowestBit(secondMap);
  Block* block = lists_[index.first][index.second];
  // The block leaves its list but keeps its free bit until Malloc clears it.
  RemoveFree(block);
  return block;
}

void TlsfPool::InsertFree(Block* block) {
  ListIndex index = MapSpan(block->Size() + kWord);
  Block* head = lists_[index.first][index.second];
  // Pushes at the head; when the list was empty, head is nullBlock_, whose prevFree is then set
  // but never read.
  block->nextFree = head;
  block->prevFree = &nullBlock_;
  head->prevFree = block;
  lists_[index.first][index.second] = block;
  firstLevelBitmap_ |= 1u << index.first;
  secondLevelBitmaps_[index.first] |= 1u << index.second;
}

void TlsfPool::RemoveFree(Block* block) {
  ListIndex index = MapSpan(block->Size() + kWord);
  block->nextFree->prevFree = block->prevFree;
  block->prevFree->nextFree = block->nextFree;
  // Only removing the head changes the list pointer, and only emptying the list clears its bit,
  // then the level's bit when no list of the level is left.
  if (lists_[index.first][index.second] != block) return;
  lists_[index.first][index.second] = block->nextFree;
  if (block->nextFree != &nullBlock_) return;
  secondLevelBitmaps_[index.first] &= ~(1u << index.second);
  if (!secondLevelBitmaps_[index.first]) firstLevelBitmap_ &= ~(1u << index.first);
}

// Absorbs a free physical neighbour, taking it out of its list; returns the
// merged block.
TlsfPool::Block* TlsfPool::MergePrevious(Block* block) {
  // The merged size adds the absorbed header's sizeAndFlags word: payloads 24 and 40 merge into
  // 72, spans 32 + 48 = 80.
  if (!block->IsPreviousFree()) return block;
  Block* previous = block->prevPhysical;
  RemoveFree(previous);
  previous->SetSize(previous->Size() + block->Size() + kWord);
  // previous stays free, so the block after it must point back at it.
  previous->NextPhysical()->prevPhysical = previous;
  return previous;
}

TlsfPool::Block* TlsfPool::MergeNext(Block* block) {
  Block* next = block->NextPhysical();
  if (!next->IsFree()) return block;
  RemoveFree(next);
  block->SetSize(block->Size() + next->Size() + kWord);
  // A used block, as in Realloc's growth, holds user data where the next prevPhysical lies, so
  // that word is written only for a free block.
  if (block->IsFree()) block->NextPhysical()->prevPhysical = block;
  return block;
}

// Splits the tail beyond payload off a free block that is out of the lists,
// when the tail can hold a block; the tail goes into its list.
void TlsfPool::SplitFree(Block* block, size_t payload) {
  // The tail needs a sizeAndFlags word and a 24-byte payload, 32 bytes: a 120-byte block asked for
  // 40 splits into 40 and a 72-byte tail; asked for 96 it stays whole.
  if (block->Size() - payload < kMinSpan) return;
  Block* rest = reinterpret_cast<Block*>(static_cast<char*>(block->Payload()) + payload - kWord);
  rest->sizeAndFlags = 0;
  rest->SetSize(block->Size() - payload - kWord);
  rest->SetFree(true);
  // block is still marked free here; Malloc clears this bit right after.
  rest->SetPreviousFree(true);
  block->SetSize(payload);
  // The following block's previous-free bit is already set, as block was free.
  rest->NextPhysical()->prevPhysical = rest;
  InsertFree(rest);
}

// Gives the tail beyond payload of a used block back, merged with a free next
// block. The tail's prevPhysical word is the user's last payload word: it is
// left alone, as it is only read while this block is free.
void TlsfPool::TrimUsed(Block* block, size_t payload) {
  if (block->Size() - payload < kMinSpan) return;
  Block* rest = reinterpret_cast<Block*>(static_cast<char*>(block->Payload()) + payload - kWord);
  rest->sizeAndFlags = 0;
  rest->SetSize(block->Size() - payload - kWord);
  rest->SetFree(true);
  // rest's previous-free bit stays clear because block remains used.
  block->SetSize(payload);
  Block* next = rest->NextPhysical();
  next->prevPhysical = rest;
  next->SetPreviousFree(true);
  // rest is free, so MergeNext also repoints the prevPhysical of the block after an absorbed
  // neighbour.
  InsertFree(MergeNext(rest));
}

void* TlsfPool::Malloc(TlsfPool* pool, size_t size) {
  if (size == 0 || size >= kMaxRequest) return nullptr;
  size_t payload = adjustedPayload(size);
  Block* block = pool->FindFree(payload);
  if (!block) return nullptr;
  // SplitFree runs while block is still marked free, so the tail records a free predecessor; the
  // next physical block, tail or old neighbour, then has that bit cleared.
  pool->SplitFree(block, payload);
  block->SetFree(false);
  block->NextPhysical()->SetPreviousFree(false);
  return block->Payload();
}

void TlsfPool::Free(TlsfPool* pool, void* ptr) {
  if (!ptr) return;
  Block* block = Block::FromPayload(ptr);
  block->SetFree(true);
  Block* next = block->NextPhysical();
  next->SetPreviousFree(true);
  // The next block's prevPhysical is valid only now that this block is free.
  next->prevPhysical = block;
  // Merging backward first may fold this header into the previous block; MergeNext then extends
  // whichever block survives.
  block = pool->MergePrevious(block);
  block = pool->MergeNext(block);
  pool->InsertFree(block);
}

void* TlsfPool::Realloc(TlsfPool* pool, void* ptr, size_t size) {
  if (!ptr) return Malloc(pool, size);
  if (size == 0) {
    Free(pool, ptr);
    return nullptr;
  }
  if (size >= kMaxRequest) return nullptr;

  Block* block = Block::FromPayload(ptr);
  size_t payload = adjustedPayload(size);
  size_t current = block->Size();
  Block* next = block->NextPhysical();
  // Growing in place needs the free neighbour's payload plus its header word: a 40-byte block with
  // a free 72-byte neighbour can reach 120.
  bool canAbsorbNext = next->IsFree() && payload <= current + next->Size() + kWord;
  if (payload > current && !canAbsorbNext) {
    void* moved = Malloc(pool, size);
    if (!moved) return nullptr;
    // Copies the smaller of the old payload and the new size.
    std::memcpy(moved, ptr, std::min(current, size));
    Free(pool, ptr);
    return moved;
  }
  if (payload > current) {
    // block is used, so MergeNext leaves the user's last word alone; the block after the absorbed
    // one had its previous-free bit set, and it is cleared next.
    pool->MergeNext(block);
    block->NextPhysical()->SetPreviousFree(false);
  }
  // Hands back whatever lies beyond payload; on a shrink next to a free block, the tail merges
  // into it.
  pool->TrimUsed(block, payload);
  return ptr;
}

size_t TlsfPool::BlockSize(const void* ptr) { return ptr ? Block::FromPayload(ptr)->Size() : 0; }

bool TlsfPool::Owns(const TlsfPool* pool, const void* ptr) { return pool && ptr && pool->Contains(ptr); }

bool TlsfPool::Contains(const void* address) const {
  auto at = reinterpret_cast<uintptr_t>(address);
  // The range runs from the first header up to the sentinel, so addresses in the control structure
  // or the sentinel count as outside.
  return at >= reinterpret_cast<uintptr_t>(firstBlock_) && at < reinterpret_cast<uintptr_t>(sentinel_);
}

void TlsfPool::Walk(const TlsfPool* pool, BlockVisitor visitor, void* user) {
  for (Block* block = pool->firstBlock_; block != pool->sentinel_; block = block->NextPhysical()) {
    visitor(block->Payload(), block->Size(), !block->IsFree(), user);
  }
}

// --- consistency ---

const char* TlsfPool::CheckPhysical(size_t* freeBlocks) const {
  *freeBlocks = 0;
  Block* previous = nullptr;
  Block* block = firstBlock_;
  while (block != sentinel_) {
    if (!Contains(block)) return "a block lies outside the pool";
    size_t size = block->Size();
    if (size < kMinPayload || (size + kWord) % kAlignment != 0) return "a block has an invalid size";
    if (reinterpret_cast<uintptr_t>(block->Payload()) % kAlignment != 0) return "a payload is misaligned";
    // The first block has no predecessor, so its previous-free bit must be clear.
    bool previousFree = previous && previous->IsFree();
    if (block->IsPreviousFree() != previousFree) return "a previous-free bit is wrong";
    if (previousFree && block->prevPhysical != previous) return "a prevPhysical link is wrong";
    if (previousFree && block->IsFree()) return "two free neighbours are not merged";
    if (block->IsFree()) ++*freeBlocks;
    previous = block;
    block = block->NextPhysical();
    // A damaged size could step past the sentinel; the walk stops there.
    if (reinterpret_cast<uintptr_t>(block) > reinterpret_cast<uintptr_t>(sentinel_))
      return "the chain overruns the end";
  }
  if (sentinel_->Size() != 0 || sentinel_->IsFree()) return "the sentinel is damaged";
  bool lastFree = previous && previous->IsFree();
  if (sentinel_->IsPreviousFree() != lastFree) return "the sentinel's previous-free bit is wrong";
  if (lastFree && sentinel_->prevPhysical != previous) return "the sentinel's prevPhysical link is wrong";
  return nullptr;
}

const char* TlsfPool::CheckLists(size_t freeBlocks) const {
  size_t listed = 0;
  for (int f = 0; f < kFirstLevels; ++f) {
    bool levelUsed = false;
    for (int s = 0; s < kSecondLevels; ++s) {
      const Block* head = lists_[f][s];
      bool bit = secondLevelBitmaps_[f] & (1u << s);
      if (bit != (head != &nullBlock_)) return "a second-level bit does not match its list";
      levelUsed |= bit;
      const Block* previous = &nullBlock_;
      for (const Block* block = head; block != &nullBlock_; block = block->nextFree) {
        // Counting against the free blocks found by the physical walk also stops a list that loops
        // back on itself.
        if (++listed > freeBlocks) return "the lists hold more blocks than are free";
        if (!Contains(block) || !block->IsFree()) return "a listed block is not free";
        if (block->prevFree != previous) return "a prevFree link is wrong";
        ListIndex index = MapSpan(block->Size() + kWord);
        if (index.first != f || index.second != s) return "a block is in the wrong list";
        previous = block;
      }
    }
    if (levelUsed != bool(firstLevelBitmap_ & (1u << f))) return "a first-level bit does not match its level";
  }
  // Bits at kFirstLevels and above belong to no level.
  if (firstLevelBitmap_ >> kFirstLevels) return "a first-level bit lies beyond the levels";
  if (listed != freeBlocks) return "a free block is missing from the lists";
  return nullptr;
}

const char* TlsfPool::Check(const TlsfPool* pool) {
  if (!pool) return "no pool";
  size_t freeBlocks = 0;
  if (const char* problem = pool->CheckPhysical(&freeBlocks)) return problem;
  return pool->CheckLists(freeBlocks);
}
