#pragma once

#include <algorithm>
#include <cstdint>

#include "util/RKLeanArray.h"

// A stack on a lean array that grows in blocks of N elements and never
// shrinks while in use, so per-frame stacks reach a steady size. Beyond a few
// blocks it grows by half its size at least, so a long run of pushes copies
// each element a bounded number of times.
template <typename T, uint32_t N>
class RKLeanStack : public RKLeanArray<T> {
 public:
  void Grow(uint32_t count) {
    uint64_t target = (uint64_t{count} / N + 1) * N;
    if (target <= this->size_) return;
    uint64_t grown = uint64_t{this->size_} + this->size_ / 2;
    if (grown > target) target = (grown / N + 1) * N;
    this->Resize(static_cast<uint32_t>(std::min<uint64_t>(target, UINT32_MAX / N * N)));
  }

  void Push(const T& value) {
    Grow(top_ + 1);
    if (this->data_) this->data_[top_++] = value;
  }

  // Reserves room for count elements that the caller then writes in place.
  void SetTop(uint32_t count) {
    Grow(count);
    top_ = count;
  }

  void Reset() { top_ = 0; }
  uint32_t Top() const { return top_; }

 private:
  uint32_t top_ = 0;
};
