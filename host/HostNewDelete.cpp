// The program's global operator new and delete forward to the engine heap.
// This file is compiled into every executable (not into a static library, where
// the linker might prefer the C++ runtime's own definitions).
#include <cstddef>
#include <new>

#include "util/RKHeap.h"

namespace {
void* allocateOrThrow(std::size_t size) {
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = rk_malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return rk_malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return rk_malloc(size ? size : 1); }
void operator delete(void* p) noexcept { rk_free(p); }
void operator delete[](void* p) noexcept { rk_free(p); }
void operator delete(void* p, std::size_t) noexcept { rk_free(p); }
void operator delete[](void* p, std::size_t) noexcept { rk_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { rk_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { rk_free(p); }
