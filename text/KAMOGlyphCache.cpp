#include "text/KAMOGlyphCache.h"

#include <cmath>

#include "gfx/KAMOImageTexture.h"
#include "gfx/RGL.h"
#include "text/KAMOFont.h"

namespace {

// A metric truncated toward zero; nothing below 0 (or not a number) counts.
uint32_t wholePixels(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 65536.0f) return 65536;
  return static_cast<uint32_t>(value);
}

}  // namespace

KAMOGlyphCachePage::~KAMOGlyphCachePage() {
  for (KAMOSpan* row = rows_.GetFirst(); row; row = row->next) row->cells.reset();
  // A texture bound to a script goes once the script lets it go too; one
  // never bound goes with this release.
  if (texture_) texture_->ReleaseObject();
}

uint32_t KAMOGlyphCachePage::CellWidth(const KAMOGlyph& glyph) { return wholePixels(glyph.mWidth) + 2; }
uint32_t KAMOGlyphCachePage::CellHeight(const KAMOGlyph& glyph) { return wholePixels(glyph.mHeight) + 2; }

// Among the occupied rows at least h high with a free cell at least w wide,
// the lowest; the first of equal ones.
KAMOSpan* KAMOGlyphCachePage::FindBestRow(uint32_t w, uint32_t h) const {
  KAMOSpan* best = nullptr;
  for (KAMOSpan* row = rows_.GetFirst(); row; row = row->next) {
    if (!row->occupied || row->size < h || !row->cells || row->cells->GetLargestFree() < w) continue;
    if (!best || row->size < best->size) best = row;
  }
  return best;
}

KAMOSpan* KAMOGlyphCachePage::MakeRow(uint32_t h) {
  KAMOSpan* row = rows_.Alloc(h);
  while (!row && rows_.GetTotal() < MAX_HEIGHT) {
    rows_.Expand(rows_.GetTotal() ? rows_.GetTotal() * 2 : 8);
    row = rows_.Alloc(h);
  }
  if (row) {
    row->cells = std::make_unique<KAMOSpanList>();
    row->cells->Expand(WIDTH);
  }
  return row;
}

KAMOSpan* KAMOGlyphCachePage::PlaceGlyph(KAMOFont& font, KAMOGlyph& glyph) {
  const uint32_t w = CellWidth(glyph);
  const uint32_t h = CellHeight(glyph);
  KAMOSpan* best = FindBestRow(w, h);
  KAMOSpan* row = nullptr;
  if (best && static_cast<uint32_t>(static_cast<float>(best->size) * THRESHOLD) <= h) {
    row = best;
  } else {
    row = MakeRow(h);
    if (!row) row = best;
  }
  if (!row) return nullptr;
  KAMOSpan* cell = row->cells->Alloc(w);
  if (cell) glyph.SetSrc(cell->base, row->base);
  AffirmCanvas(font);
  return cell;
}

// The image follows the page's height, keeping its pixels at the top left;
// a new or grown image is uploaded whole.
void KAMOGlyphCachePage::AffirmCanvas(KAMOFont& font) {
  const uint32_t height = rows_.GetTotal();
  if (!texture_) {
    texture_ = new KAMOImageTexture;
    texture_->RetainObject();  // scripts may see it (and collect their side) while the page holds it
    texture_->Init(WIDTH, height, colorFormat_, RKColorConv::PIXEL_FMT_TRUECOLOR);
    texture_->SetDebugName(font.GetFilename());
    texture_->SetFilter(RGL_LINEAR, RGL_LINEAR);
    texture_->Invalidate();
  } else if (texture_->KAMOImage::GetHeight() < height) {
    KAMOImage grown;
    KAMOIntRect rect;
    rect.Init(0, 0, static_cast<int32_t>(WIDTH), static_cast<int32_t>(height));
    if (grown.ResizeCanvas(*texture_, rect)) texture_->Take(grown);
    texture_->Invalidate();
  }
}

KAMOImage* KAMOGlyphCache::GetGlyphImage(const KAMOGlyph& glyph) {
  return glyph.mPageID < pages_.size() ? pages_[glyph.mPageID]->GetTexture() : nullptr;
}

KAMOTextureBase* KAMOGlyphCache::GetPageTexture(uint32_t page) {
  return page < pages_.size() ? pages_[page]->GetTexture() : nullptr;
}

uint32_t KAMOGlyphCache::GetPageHeight(uint32_t page) const {
  return page < pages_.size() ? pages_[page]->GetHeight() : 0;
}

// The reader draws the glyph into its cell after this; the cell's region is
// what the next bind uploads (the whole page when it is new or grew).
void KAMOGlyphCache::PlaceGlyph(KAMOFont& font, KAMOGlyph& glyph) {
  // A cell that no page can hold stays unplaced (and draws nothing) rather
  // than opening an empty page for every such glyph.
  if (KAMOGlyphCachePage::CellWidth(glyph) > KAMOGlyphCachePage::WIDTH ||
      KAMOGlyphCachePage::CellHeight(glyph) > KAMOGlyphCachePage::MAX_HEIGHT) {
    glyph.mPageID = KAMOGlyph::NONE;
    return;
  }
  for (uint32_t i = 0; i < pages_.size(); ++i) {
    if (KAMOSpan* cell = pages_[i]->PlaceGlyph(font, glyph)) {
      glyph.mPageID = i;
      InvalidateCell(*pages_[i], glyph, *cell);
      return;
    }
  }
  pages_.push_back(std::make_unique<KAMOGlyphCachePage>(GetColorFormat()));
  KAMOSpan* cell = pages_.back()->PlaceGlyph(font, glyph);
  glyph.mPageID = cell ? static_cast<uint32_t>(pages_.size() - 1) : KAMOGlyph::NONE;
  if (cell) InvalidateCell(*pages_.back(), glyph, *cell);
}

void KAMOGlyphCache::InvalidateCell(KAMOGlyphCachePage& page, const KAMOGlyph& glyph, const KAMOSpan& cell) {
  KAMOImageTexture* texture = page.GetTexture();
  if (!texture) return;
  KAMOIntRect rect;
  rect.Init(static_cast<int32_t>(glyph.mSrcX), static_cast<int32_t>(glyph.mSrcY),
            static_cast<int32_t>(glyph.mSrcX + cell.size),
            static_cast<int32_t>(glyph.mSrcY + KAMOGlyphCachePage::CellHeight(glyph)));
  texture->Invalidate(rect);
}

// All pages one below the other, in page order; pages without an image yet
// are left out.
KAMOImage* KAMOGlyphCache::GetImage() {
  const KAMOImage* first = nullptr;
  uint32_t height = 0;
  for (const auto& page : pages_) {
    const KAMOImage* source = page->GetTexture();
    if (!source || !source->HasBitmap()) continue;
    if (!first) first = source;
    height += source->GetHeight();
  }
  if (!first) return nullptr;
  KAMOImage* image = new KAMOImage;
  if (!image->Init(KAMOGlyphCachePage::WIDTH, height, first->GetColorFormat(), first->GetPixelFormat())) {
    delete image;
    return nullptr;
  }
  int32_t y = 0;
  for (const auto& page : pages_) {
    const KAMOImage* source = page->GetTexture();
    if (!source || !source->HasBitmap()) continue;
    image->CopyBits(*source, 0, 0, 0, y, int32_t(source->GetWidth()), int32_t(source->GetHeight()));
    y += int32_t(source->GetHeight());
  }
  return image;
}
