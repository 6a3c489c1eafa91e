/*
 * Builds the two preset vertex layouts once, when the manager is constructed, and hands out
 * references to them by preset number.
 */
#include "gfx/KAMOVertexFormatMgr.h"

#include "gfx/RGL.h"

KAMOVertexFormatMgr::KAMOVertexFormatMgr() {
  KAMOVertexFormat& lines = formats_[XYZWC];
  lines.DeclareAttribute(0, RGL_ATTR_FLOAT, 4, KAMOVertexFormat::USE_COORD, false);
  lines.DeclareAttribute(1, RGL_ATTR_UNSIGNED_BYTE, 4, KAMOVertexFormat::USE_COLOR, true);

  KAMOVertexFormat& quads = formats_[XYZWUVC];
  quads.DeclareAttribute(0, RGL_ATTR_FLOAT, 4, KAMOVertexFormat::USE_COORD, false);
  quads.DeclareAttribute(1, RGL_ATTR_FLOAT, 2, KAMOVertexFormat::USE_TEX_COORD, false);
  quads.DeclareAttribute(2, RGL_ATTR_UNSIGNED_BYTE, 4, KAMOVertexFormat::USE_COLOR, true);
}

KAMOVertexFormat& KAMOVertexFormatMgr::GetFormat(uint32_t preset) {
  // Out-of-range preset numbers fall back to XYZWC, so the array is never indexed past its end.
  return formats_[preset < TOTAL_PRESETS ? preset : XYZWC];
}
