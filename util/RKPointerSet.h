#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A set of non-null pointers for lookups on hot paths: open addressing with
// linear probing in a power-of-two table kept at most half full, so a lookup
// is a multiply, a shift and usually one compare. Erasing shifts the
// following run back, so no tombstones build up.
class RKPointerSet {
 public:
  bool Contains(const void* pointer) const {
    if (slots_.empty()) return false;
    for (size_t i = SlotOf(pointer);; i = (i + 1) & mask_) {
      if (slots_[i] == pointer) return true;
      if (!slots_[i]) return false;
    }
  }

  void Insert(const void* pointer) {
    if (!pointer || Contains(pointer)) return;
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Place(pointer);
    ++count_;
  }

  void Erase(const void* pointer) {
    if (count_ == 0) return;
    size_t i = SlotOf(pointer);
    while (slots_[i] != pointer) {
      if (!slots_[i]) return;
      i = (i + 1) & mask_;
    }
    // Moves back each later entry of the run that may sit in the hole.
    for (size_t j = (i + 1) & mask_; slots_[j]; j = (j + 1) & mask_) {
      size_t home = SlotOf(slots_[j]);
      bool holeBetween = i <= j ? (home <= i || home > j) : (home <= i && home > j);
      if (holeBetween) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = nullptr;
    --count_;
  }

  void Clear() {
    slots_.clear();
    count_ = 0;
    mask_ = 0;
  }
  size_t Size() const { return count_; }
  bool Empty() const { return count_ == 0; }

 private:
  size_t SlotOf(const void* pointer) const {
    uint64_t key = reinterpret_cast<uintptr_t>(pointer) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(key >> 32) & mask_;
  }
  void Place(const void* pointer) {
    size_t i = SlotOf(pointer);
    while (slots_[i]) i = (i + 1) & mask_;
    slots_[i] = pointer;
  }
  void Grow() {
    std::vector<const void*> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, nullptr);
    mask_ = slots_.size() - 1;
    for (const void* pointer : old) {
      if (pointer) Place(pointer);
    }
  }

  std::vector<const void*> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
};
