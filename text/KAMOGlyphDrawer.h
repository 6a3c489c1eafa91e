#pragma once

#include <cstdint>

#include "text/KAMOFont.h"

class KAMOGfxDevice;

// Draws glyphs of a font as textured quads through the graphics device, in
// one batch while they share a page. A glyph without a page, cell or size
// draws nothing.
class KAMOGlyphDrawer {
 public:
  static constexpr uint32_t NO_PAGE = 0xFFFFFFFF;

  explicit KAMOGlyphDrawer(KAMOGfxDevice& device) : device_(device) {}

  // Sets the triangle primitive and the textured vertex preset once.
  void Begin();
  // The glyph with its pen at (x, y) on the baseline, y growing downward;
  // false when it drew nothing.
  bool DrawGlyph(KAMOFont& font, const KAMOGlyph& glyph, float x, float y, float scale);
  // Draws what is batched.
  void End();

  uint32_t GetBoundPage() const { return boundPage_; }

 private:
  void BindPage(KAMOGlyphCacheBase& cache, uint32_t page);

  KAMOGfxDevice& device_;
  KAMOGlyphCacheBase* boundCache_ = nullptr;
  uint32_t boundPage_ = NO_PAGE;
};
