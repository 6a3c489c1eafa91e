#pragma once

#include "util/RKLeanArray.h"

// A stack on a lean array that grows in blocks of N elements and never
// shrinks while in use, so per-frame stacks reach a steady size.
template <typename T, uint32_t N>
class RKLeanStack : public RKLeanArray<T> {
 public:
  void Grow(uint32_t count) {
    uint32_t target = ((count / N) + 1) * N;
    if (target > this->size_) this->Resize(target);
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
