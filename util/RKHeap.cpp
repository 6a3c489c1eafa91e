#include "util/RKHeap.h"

#include <cstdlib>

void* rk_malloc(size_t size) { return std::malloc(size); }
void* rk_calloc(size_t count, size_t size) { return std::calloc(count, size); }
void* rk_realloc(void* ptr, size_t size) { return std::realloc(ptr, size); }
void rk_free(void* ptr) { std::free(ptr); }
