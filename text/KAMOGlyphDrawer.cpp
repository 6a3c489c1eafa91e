#include "text/KAMOGlyphDrawer.h"

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOImage.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "gfx/RGL.h"

void KAMOGlyphDrawer::Begin() {
  device_.SetVertexPreset(KAMOVertexFormatMgr::XYZWUVC);
  device_.SetPrimType(RGL_TRIANGLES);
  boundCache_ = nullptr;
  boundPage_ = NO_PAGE;
}

void KAMOGlyphDrawer::End() { device_.Flush(); }

// Glyphs of one page share a draw call: the device flushes only when the
// bound page changes.
void KAMOGlyphDrawer::BindPage(KAMOGlyphCacheBase& cache, uint32_t page) {
  if (boundCache_ == &cache && boundPage_ == page && !cache.IsPageChanged(page)) return;
  device_.Flush();
  // The page image becomes the glyphs' texture here: once textures exist,
  // this uploads the page when IsPageChanged and binds it with SetTexture.
  cache.MarkPageUploaded(page);
  boundCache_ = &cache;
  boundPage_ = page;
}

bool KAMOGlyphDrawer::DrawGlyph(KAMOFont& font, const KAMOGlyph& glyph, float x, float y, float scale) {
  KAMOGlyphCacheBase* cache = font.GetCache();
  KAMOImage* page = cache ? cache->GetGlyphPage(glyph) : nullptr;
  if (!page || !page->HasBitmap() || page->GetWidth() == 0 || page->GetHeight() == 0) return false;
  if (!(glyph.mWidth > 0.0f) || !(glyph.mHeight > 0.0f)) return false;
  BindPage(*cache, glyph.mPageID);

  const float pageWidth = static_cast<float>(page->GetWidth());
  const float pageHeight = static_cast<float>(page->GetHeight());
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
