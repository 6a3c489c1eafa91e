#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "util/RKHeap.h"

// Formats printf-style text and hands it whole to sink(const char* text,
// uint32_t length). Text that fits in 1024 bytes never touches the heap.
// Returns the sink's result, or 0 when there is nothing to hand over.
template <typename Sink>
uint32_t rk_vformat(const char* format, va_list args, Sink&& sink) {
  if (!format) return 0;
  char stackBuffer[1024];
  va_list first;
  va_copy(first, args);
  int length = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, first);
  va_end(first);
  if (length <= 0) return 0;
  if (static_cast<size_t>(length) < sizeof stackBuffer) return sink(stackBuffer, static_cast<uint32_t>(length));

  size_t size = static_cast<size_t>(length) + 1;
  char* heapBuffer = static_cast<char*>(rk_malloc(size));
  if (!heapBuffer) return 0;
  va_list second;
  va_copy(second, args);
  int written = std::vsnprintf(heapBuffer, size, format, second);
  va_end(second);
  uint32_t result = written > 0 ? sink(heapBuffer, static_cast<uint32_t>(written)) : 0;
  rk_free(heapBuffer);
  return result;
}
