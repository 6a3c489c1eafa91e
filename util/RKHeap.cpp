#include "util/RKHeap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "util/TlsfPool.h"

RKMemoryPool* rk_memory_pool = nullptr;

namespace {

TlsfPool* installedPool() { return rk_memory_pool ? rk_memory_pool->pool : nullptr; }

// Blocks taken from the C heap before a pool was installed may still be
// released while it is: they go back where they came from, never into the pool.
bool fromPool(TlsfPool* pool, void* ptr) { return pool && (!ptr || TlsfPool::Owns(pool, ptr)); }

}  // namespace

void* rk_malloc(size_t size) {
  if (TlsfPool* pool = installedPool()) return TlsfPool::Malloc(pool, size);
  return std::malloc(size);
}

void* rk_calloc(size_t count, size_t size) {
  TlsfPool* pool = installedPool();
  if (!pool) return std::calloc(count, size);
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* block = TlsfPool::Malloc(pool, count * size);
  if (block) std::memset(block, 0, count * size);
  return block;
}

void* rk_realloc(void* ptr, size_t size) {
  TlsfPool* pool = installedPool();
  if (fromPool(pool, ptr)) return TlsfPool::Realloc(pool, ptr, size);
  return std::realloc(ptr, size);
}

void rk_free(void* ptr) {
  TlsfPool* pool = installedPool();
  if (fromPool(pool, ptr)) {
    TlsfPool::Free(pool, ptr);
  } else {
    std::free(ptr);
  }
}
