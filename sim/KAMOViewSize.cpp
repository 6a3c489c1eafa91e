/*
 * Holds the default frame buffer size in two globals, which read 0 by 0 until Set first runs.
 */
#include "sim/KAMOViewSize.h"

namespace {
uint32_t gWidth = 0;
uint32_t gHeight = 0;
}  // namespace

void KAMOViewSize::Set(uint32_t width, uint32_t height) {
  gWidth = width;
  gHeight = height;
}

uint32_t KAMOViewSize::GetWidth() { return gWidth; }
uint32_t KAMOViewSize::GetHeight() { return gHeight; }
