#include "text/KAMOStaticGlyphCache.h"

#include <algorithm>

#include "gfx/KAMOImage.h"
#include "script/KAMOLuaRuntime.h"

namespace {

// A page made here is bound at once, so the script side collects it once the
// cache lets it go.
void bindMadePage(KAMOImage* image) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime || !runtime->GetMainState().IsValid()) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  image->PushUserdata(state);
}

}  // namespace

KAMOStaticGlyphCache::~KAMOStaticGlyphCache() { ReleasePages(); }

void KAMOStaticGlyphCache::ReleasePages() {
  std::vector<Page> pages;
  pages.swap(pages_);
  for (Page& page : pages) {
    if (page.image) ReleaseMember(page.image);
  }
}

bool KAMOStaticGlyphCache::ReserveTextures(uint32_t count) {
  ReleasePages();
  if (count > MAX_PAGES) return false;
  pages_.resize(count);
  return true;
}

void KAMOStaticGlyphCache::SetTexture(uint32_t index, KAMOImage* image) {
  if (index >= pages_.size()) return;
  Page& page = pages_[index];
  if (image == page.image) return;
  if (image) AcquireMember(image);
  if (page.image) ReleaseMember(page.image);
  page.image = image;
  page.changed = image != nullptr;
}

// Since a dynamic cache fills a page 1024 pixels high before it opens the
// next, an image read from one gives back one band per former page, and the
// glyphs' page ids and cells stay valid.
void KAMOStaticGlyphCache::SetImage(KAMOFont&, KAMOImage& image) {
  ReleasePages();
  const uint32_t w = image.GetWidth();
  const uint32_t h = image.GetHeight();
  if (w == 0 || h == 0 || !image.HasBitmap()) return;
  const uint32_t bands = (h + w - 1) / w;
  if (bands > MAX_PAGES) return;
  pages_.resize(bands);
  for (uint32_t i = 0; i < bands; ++i) {
    const uint32_t bandHeight = std::min(w, h - i * w);
    KAMOImage* band = new KAMOImage;
    band->Init(w, bandHeight, image.GetColorFormat(), image.GetPixelFormat());
    band->CopyBits(image, 0, int32_t(i * w), 0, 0, int32_t(w), int32_t(bandHeight));
    SetTexture(i, band);
    bindMadePage(band);
  }
}
