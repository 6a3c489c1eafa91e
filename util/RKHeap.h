#pragma once

#include <cstddef>

class TlsfPool;

// The engine heap. Every allocation of the engine (and every C++ new/delete of
// the program) goes through these, so a pool can stand behind all of them.
void* rk_malloc(size_t size);
void* rk_calloc(size_t count, size_t size);
void* rk_realloc(void* ptr, size_t size);
void rk_free(void* ptr);

// The record that installs a pool: while rk_memory_pool points to one whose
// pool is set, the heap functions allocate from that pool instead of the C
// heap. Null by default; the program never installs a pool. Memory the pool
// handed out must be freed before the pool is uninstalled.
struct RKMemoryPool {
  TlsfPool* pool;
};
extern RKMemoryPool* rk_memory_pool;
