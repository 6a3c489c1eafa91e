#pragma once

#include <cstdint>

// The operating system's random-byte generator, created for one use.
class RKRandomDevice {
 public:
  // False when the system could not deliver the bytes.
  bool GetRandomBytes(void* buffer, uint32_t length);
};
