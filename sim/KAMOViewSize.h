#pragma once

#include <cstdint>

// The size of the default frame buffer, kept here until the graphics device
// owns it: the simulation sets it when a script opens the window, the host
// interface when the view changes.
class KAMOViewSize {
 public:
  static void Set(uint32_t width, uint32_t height);
  static uint32_t GetWidth();
  static uint32_t GetHeight();
};
