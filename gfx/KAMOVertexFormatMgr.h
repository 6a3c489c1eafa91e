#pragma once

#include <cstdint>

#include "gfx/KAMOVertexFormat.h"
#include "script/KAMOContextGlobals.h"

// Holds the two vertex layouts every batched drawing uses. Attribute
// locations: 0 the position in both; in preset 0 (lines and untextured
// shapes, 20 bytes) 1 the colour; in preset 1 (textured quads, 28 bytes)
// 1 the texture coordinates and 2 the colour.
class KAMOVertexFormatMgr : public KAMOGlobalClass<KAMOVertexFormatMgr, RTTIBase> {
 public:
  enum Preset : uint32_t { XYZWC = 0, XYZWUVC = 1, TOTAL_PRESETS = 2 };

  KAMOVertexFormatMgr();
  const char* ClassName() const override { return "KAMOVertexFormatMgr"; }

  // Preset 0 or 1; any other value gives preset 0.
  KAMOVertexFormat& GetFormat(uint32_t preset);

 private:
  KAMOVertexFormat formats_[TOTAL_PRESETS];
};
