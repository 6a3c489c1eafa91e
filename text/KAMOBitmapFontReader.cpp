/*
 * Cuts glyphs out of a framed bitmap and serves them to a font as its reader.
 * KAMOBitmapFontPage::LoadPage treats any row whose column-0 colour differs from the top-left
 * pixel as a marker row, and each pixel of that colour from column 1 on as the left edge of a
 * cell. FindFrame finds the cell's other edges, and CutGlyph trims the cell to its visible pixels
 * and files it under the next UTF-8 code from charCodes. The reader keeps one page per pixel size.
 * SetFaceSize picks the page for an exact size, and GetFaceMetrics and RenderGlyph read from that
 * page, doing nothing when no page matches.
 */
#include "text/KAMOBitmapFontReader.h"

#include <algorithm>
#include <cstdlib>

#include "text/KAMOFont.h"
#include "util/RKUtf8.h"

const KAMOBitmapGlyph* KAMOBitmapFontPage::FindGlyph(uint32_t code) const {
  auto found = glyphs_.find(code);
  return found == glyphs_.end() ? nullptr : &found->second;
}

// From a marker pixel at (x, y): the right edge along the row, the top and
// bottom edges along column x + 1; max exclusive. False when an edge is
// missing.
bool KAMOBitmapFontPage::FindFrame(int32_t x, int32_t y, uint32_t color, KAMOIntRect& frame) const {
  const int32_t width = int32_t(image_.GetWidth()), height = int32_t(image_.GetHeight());
  // Worked case: a marker at (3,10), the row colour again at (12,10), and column 4 holding it at
  // y=2 and y=20 give the frame x 4..12, y 3..20.
  int32_t right = x + 1;
  while (right < width && RGBAt(right, y) != color) ++right;
  if (right >= width) return false;
  int32_t top = y - 1;
  while (top > 0 && RGBAt(x + 1, top) != color) --top;
  // The upward search stops before row 0, so a top edge in row 0 is not accepted.
  if (top <= 0) return false;
  int32_t bottom = y + 1;
  while (bottom < height && RGBAt(x + 1, bottom) != color) ++bottom;
  if (bottom >= height) return false;
  frame.xMin = x + 1;
  frame.xMax = right;
  frame.yMin = top + 1;
  frame.yMax = bottom;
  return true;
}

void KAMOBitmapFontPage::CutGlyph(const KAMOIntRect& frame, int32_t markerRow, KAMOBitmapGlyph& glyph) {
  glyph = KAMOBitmapGlyph();
  KAMOIntRect box{};
  for (int32_t y = frame.yMin; y < frame.yMax; ++y) {
    for (int32_t x = frame.xMin; x < frame.xMax; ++x) {
      // The top byte of the colour is tested as alpha (RGBAt masks it off), so only fully
      // transparent pixels are skipped.
      if ((image_.GetColor(uint32_t(x), uint32_t(y)) >> 24) == 0) continue;
      if (glyph.empty) {
        box.xMin = x;
        box.xMax = x + 1;
        box.yMin = y;
        box.yMax = y + 1;
        glyph.empty = false;
      } else {
        box.xMin = std::min(box.xMin, x);
        box.xMax = std::max(box.xMax, x + 1);
        box.yMin = std::min(box.yMin, y);
        box.yMax = std::max(box.yMax, y + 1);
      }
    }
  }
  // An empty cell keeps the whole frame as its rect, so it still has a width to advance by.
  glyph.rect = glyph.empty ? frame : box;
  // Distance from the box top down to the marker row, for example row 10 and top 4 give 6; it is 0
  // when the box starts below the marker.
  glyph.base = uint32_t(std::max(0, markerRow - glyph.rect.yMin));
  if (glyph.empty) return;
  // Page metrics are the largest box height and base over the non-empty glyphs only.
  mHeight = std::max(mHeight, uint32_t(box.yMax - box.yMin));
  mBase = std::max(mBase, glyph.base);
}

void KAMOBitmapFontPage::LoadPage(const char* filename, const char* charCodes) {
  // The page is reset before loading, so a missing name or a failed image load leaves a page with
  // no glyphs and zero metrics.
  glyphs_.clear();
  mBase = mHeight = 0;
  if (!filename || !image_.Load(filename, 0) || !image_.HasBitmap()) return;
  const uint8_t* codes = reinterpret_cast<const uint8_t*>(charCodes ? charCodes : "");
  uint32_t index = 0;
  const int32_t width = int32_t(image_.GetWidth()), height = int32_t(image_.GetHeight());
  const uint32_t border = RGBAt(0, 0);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t color = RGBAt(0, y);
    if (color == border) continue;
    // The scan carries on past each frame, so one cell's right edge starts the next: markers at
    // x=3, 12 and 20 give cells 4..12 and 13..20, and the marker at 20 finds no right edge.
    for (int32_t x = 1; x < width; ++x) {
      if (RGBAt(x, y) != color) continue;
      KAMOIntRect frame{};
      // Zero-size frames, such as two adjacent marker pixels, are passed over without using up a
      // code.
      if (!FindFrame(x, y, color, frame) || frame.xMax == frame.xMin || frame.yMax == frame.yMin) continue;
      const uint32_t code = rk_utf8_next_char(codes, index);
      // Code 0 (the end of charCodes) stops the whole scan, so any later cells are ignored; a
      // repeated code replaces the earlier glyph.
      if (code == 0) return;
      CutGlyph(frame, y, glyphs_[code]);
    }
  }
}

void KAMOBitmapFontReader::GetFaceMetrics(KAMOGlyphSet& set) {
  if (!current_) return;
  set.mAscent = float(current_->mBase);
  set.mHeight = float(current_->mHeight);
}

bool KAMOBitmapFontReader::GetKernVec(const KAMOGlyph&, const KAMOGlyph&, KAMOKernVec& out) {
  out.mX = out.mY = 0.0f;
  return false;
}

void KAMOBitmapFontReader::SetFaceSize(float size) {
  // The size must match a loaded page exactly; there is no nearest match, and a miss makes
  // RenderGlyph and GetFaceMetrics do nothing.
  auto found = pages_.find(size);
  current_ = found == pages_.end() ? nullptr : found->second.get();
}

void KAMOBitmapFontReader::RenderGlyph(KAMOFont& font, KAMOGlyph& glyph) {
  const KAMOBitmapGlyph* source = current_ ? current_->FindGlyph(glyph.mCode) : nullptr;
  if (!source) return;
  const int32_t w = std::abs(source->rect.xMax - source->rect.xMin);
  const int32_t h = std::abs(source->rect.yMax - source->rect.yMin);
  glyph.mWidth = float(w);
  glyph.mHeight = float(h);
  // The glyph advances by the width of its trimmed box, with no extra spacing; its vertical
  // bearing is the page-relative base.
  glyph.mAdvanceX = float(w);
  glyph.mBearingX = 0.0f;
  glyph.mBearingY = float(source->base);
  if (source->empty) {
    glyph.mWidth = 0.0f;  // it still advances by the frame's width
    return;
  }
  KAMOGlyphCacheBase* cache = font.GetCache();
  // Only a dynamic cache receives pixels; otherwise the glyph keeps its metrics alone.
  if (!cache || !cache->IsDynamic()) return;
  // The glyph is placed before its image is fetched, and the copy uses mSrcX and mSrcY as they
  // stand after placing.
  cache->PlaceGlyph(font, glyph);
  if (KAMOImage* image = cache->GetGlyphImage(glyph)) {
    image->CopyBits(current_->GetImage(), source->rect.xMin, source->rect.yMin, int32_t(glyph.mSrcX),
                    int32_t(glyph.mSrcY), w, h);
  }
}

void KAMOBitmapFontReader::LoadPage(const char* filename, const char* charCodes, float size) {
  // Reloading an existing size reuses its page object, so a current_ pointing at it stays valid; a
  // new size makes a new page.
  auto& page = pages_[size];
  if (!page) page = std::make_unique<KAMOBitmapFontPage>();
  page->LoadPage(filename, charCodes);
}

void KAMOBitmapFontReader::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {{"loadPage", &_loadPage}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

// loadPage(filename, charCodes, points, dpi = 72): (re)loads the page of that size
int KAMOBitmapFontReader::_loadPage(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBitmapFontReader, "USSNn")
  const float size = state.GetFloat(4, 0.0f) * state.GetFloat(5, 72.0f) / 72.0f;
  // When GetPath yields null, nothing is loaded.
  if (const char* path = state.GetPath(2, "")) self->LoadPage(path, state.GetCString(3, ""), size);
  return 0;
}
