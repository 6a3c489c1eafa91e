#pragma once

#include <cstdint>

#include "gfx/RGL.h"

// How a drawn thing blends with the frame buffer: an equation and two
// factors, all engine GL enums. The default is premultiplied-alpha blending.
class KAMOBlendMode {
 public:
  enum Preset : uint32_t { BLEND_NORMAL = 0, BLEND_ADD = 1, BLEND_MULTIPLY = 2 };

  uint32_t equation = RGL_FUNC_ADD;
  uint32_t sourceFactor = RGL_ONE;
  uint32_t destFactor = RGL_ONE_MINUS_SRC_ALPHA;

  // A preset sets both factors; any value, a preset or not, resets the
  // equation to add.
  void SetBlend(uint32_t preset);
  void SetBlend(uint32_t source, uint32_t dest) {
    sourceFactor = source;
    destFactor = dest;
  }
  void SetBlendEquation(uint32_t newEquation) { equation = newEquation; }

  bool operator==(const KAMOBlendMode& other) const {
    return equation == other.equation && sourceFactor == other.sourceFactor && destFactor == other.destFactor;
  }
  bool operator!=(const KAMOBlendMode& other) const { return !(*this == other); }
};
