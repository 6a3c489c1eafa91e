#include "text/KAMOGlyphDrawer.h"

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOTextureBase.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "gfx/RGL.h"

void KAMOGlyphDrawer::Begin() {
  device_.SetVertexPreset(KAMOVertexFormatMgr::XYZWUVC);
  device_.SetPrimType(RGL_TRIANGLES);
  boundPage_ = NO_PAGE;
}

void KAMOGlyphDrawer::End() {
  device_.Flush();
  device_.SetTexture(nullptr);
  boundPage_ = NO_PAGE;
}

// Glyphs of one page share a draw call: the device flushes only when the
// bound texture changes. A page that gained glyphs since it was bound (its
// texture waits for an upload) is flushed with its old pixels, which the
// batched glyphs use, then uploaded and bound again.
void KAMOGlyphDrawer::BindPage(KAMOTextureBase& texture, uint32_t page) {
  if (device_.GetTextureUnit(0) == &texture && !texture.IsReady()) device_.SetTexture(nullptr);
  device_.SetTexture(&texture);
  boundPage_ = page;
}

bool KAMOGlyphDrawer::DrawGlyph(KAMOFont& font, const KAMOGlyph& glyph, float x, float y, float scale) {
  KAMOTextureBase* texture = font.GetGlyphTexture(glyph);
  uint32_t width = 0, height = 0;
  KAMOGlyphCacheBase::GetPageSize(texture, width, height);
  if (width == 0 || height == 0) return false;
  if (!(glyph.mWidth > 0.0f) || !(glyph.mHeight > 0.0f)) return false;
  BindPage(*texture, glyph.mPageID);

  const float pageWidth = static_cast<float>(width);
  const float pageHeight = static_cast<float>(height);
  const float x0 = x + glyph.mBearingX * scale;
  const float y0 = y - glyph.mBearingY * scale;
  const float x1 = x0 + glyph.mWidth * scale;
  const float y1 = y0 + glyph.mHeight * scale;
  const float u0 = static_cast<float>(glyph.mSrcX) / pageWidth;
  const float v0 = static_cast<float>(glyph.mSrcY) / pageHeight;
  const float u1 = (static_cast<float>(glyph.mSrcX) + glyph.mWidth) / pageWidth;
  const float v1 = (static_cast<float>(glyph.mSrcY) + glyph.mHeight) / pageHeight;
  const float xy[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
  const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
  device_.WriteQuad(xy, uv);
  return true;
}
