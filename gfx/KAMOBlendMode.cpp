/*
 * Maps a preset to both blend factors; an unknown value keeps them, and every call resets the
 * equation to add.
 */
#include "gfx/KAMOBlendMode.h"

void KAMOBlendMode::SetBlend(uint32_t preset) {
  switch (preset) {
    case BLEND_NORMAL:
      SetBlend(RGL_ONE, RGL_ONE_MINUS_SRC_ALPHA);
      break;
    case BLEND_ADD:
      SetBlend(RGL_SRC_ALPHA, RGL_ONE);
      break;
    case BLEND_MULTIPLY:
      SetBlend(RGL_DST_COLOR, RGL_ZERO);
      break;
    default:
      break;
  }
  equation = RGL_FUNC_ADD;
}
