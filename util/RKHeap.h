#pragma once

#include <cstddef>

// The engine heap. Every allocation of the engine (and every C++ new/delete of
// the program) goes through these, so a pool can stand behind all of them.
void* rk_malloc(size_t size);
void* rk_calloc(size_t count, size_t size);
void* rk_realloc(void* ptr, size_t size);
void rk_free(void* ptr);
