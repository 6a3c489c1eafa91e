#pragma once

#include <cstdint>

#include "text/KAMOFont.h"

class KAMOGfxDevice;
class KAMOTextureBase;

// Draws glyphs of a font as textured quads through the graphics device, in
// one batch while they share a page texture. A glyph without a page, cell or
// size draws nothing. The caller sets the shader, transforms and pen colour.
class KAMOGlyphDrawer {
 public:
  static constexpr uint32_t NO_PAGE = 0xFFFFFFFF;

  explicit KAMOGlyphDrawer(KAMOGfxDevice& device) : device_(device) {}

  // Sets the triangle primitive and the textured vertex preset once.
  void Begin();
  // The glyph with its pen at (x, y) on the baseline, y growing downward;
  // false when it drew nothing.
  bool DrawGlyph(KAMOFont& font, const KAMOGlyph& glyph, float x, float y, float scale);
  // Draws what is batched and unbinds the page, so the device keeps no
  // pointer to a texture its font may free.
  void End();

  uint32_t GetBoundPage() const { return boundPage_; }

 private:
  void BindPage(KAMOTextureBase& texture, uint32_t page);

  KAMOGfxDevice& device_;
  uint32_t boundPage_ = NO_PAGE;
};
