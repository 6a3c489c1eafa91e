#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "util/RKHeap.h"

// A growable heap array on the engine heap. No index checks: callers keep
// indexes below Size().
template <typename T>
class RKLeanArray {
 public:
  RKLeanArray() = default;
  RKLeanArray(const RKLeanArray&) = delete;
  RKLeanArray& operator=(const RKLeanArray&) = delete;
  virtual ~RKLeanArray() { ReleaseBlock(); }

  // Replaces the contents with count default-constructed elements.
  void Init(uint32_t count) {
    Clear();
    if (count == 0) return;
    Alloc(count);
    if (data_) size_ = count;
  }

  // Changes the element count and keeps the first min(old, new) elements.
  void Resize(uint32_t count) {
    T* oldData = data_;
    uint32_t oldSize = size_;
    data_ = nullptr;
    size_ = 0;
    if (count != 0) {
      Alloc(count);
      if (data_) {
        size_ = count;
        uint32_t keep = oldSize < count ? oldSize : count;
        for (uint32_t i = 0; i < keep; ++i) data_[i] = static_cast<T&&>(oldData[i]);
      }
    }
    // The old elements are destroyed too, so element types that own
    // resources do not leak them on growth.
    if (oldData) DestroyBlock(oldData, oldSize);
  }

  virtual void Clear() { ReleaseBlock(); }

  uint32_t Size() const { return size_; }
  T* Data() { return data_; }
  const T* Data() const { return data_; }
  T& operator[](uint32_t i) { return data_[i]; }
  const T& operator[](uint32_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

 protected:
  // Obtains storage for count default-constructed elements into data_; a
  // request whose byte size does not fit in 32 bits fails with null.
  virtual void Alloc(uint32_t count) {
    uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
    if (bytes > UINT32_MAX) {
      data_ = nullptr;
      return;
    }
    data_ = static_cast<T*>(rk_malloc(static_cast<size_t>(bytes)));
    if (!data_) return;
    for (uint32_t i = 0; i < count; ++i) new (&data_[i]) T;
  }

  // Destroys the current block's elements and releases it; fields untouched.
  virtual void Free() { DestroyBlock(data_, size_); }

  uint32_t size_ = 0;
  T* data_ = nullptr;

 private:
  static void DestroyBlock(T* block, uint32_t count) {
    if (!std::is_trivially_destructible<T>::value) {
      for (uint32_t i = 0; i < count; ++i) block[i].~T();
    }
    rk_free(block);
  }

  void ReleaseBlock() {
    if (size_ != 0 && data_) Free();
    size_ = 0;
    data_ = nullptr;
  }
};
