#include "text/KAMOStaticGlyphCache.h"

#include <algorithm>

#include "gfx/KAMOImage.h"
#include "gfx/KAMOTexture.h"
#include "gfx/RGL.h"
#include "script/KAMOLuaRuntime.h"
#include "text/KAMOFont.h"

namespace {

// A page made here is bound at once, so the script side collects it once the
// cache lets it go.
void bindMadePage(KAMOTextureBase* texture) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime || !runtime->GetMainState().IsValid()) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  texture->PushUserdata(state);
}

}  // namespace

KAMOStaticGlyphCache::~KAMOStaticGlyphCache() { ReleasePages(); }

void KAMOStaticGlyphCache::ReleasePages() {
  std::vector<KAMOTextureBase*> pages;
  pages.swap(pages_);
  for (KAMOTextureBase* page : pages) {
    if (page) ReleaseMember(page);
  }
}

bool KAMOStaticGlyphCache::ReserveTextures(uint32_t count) {
  ReleasePages();
  if (count > MAX_PAGES) return false;
  pages_.resize(count);
  return true;
}

void KAMOStaticGlyphCache::SetTexture(uint32_t index, KAMOTextureBase* texture) {
  if (index >= pages_.size()) return;
  KAMOTextureBase*& page = pages_[index];
  if (texture == page) return;
  if (texture) AcquireMember(texture);
  if (page) ReleaseMember(page);
  page = texture;
}

// Since a dynamic cache fills a page 1024 pixels high before it opens the
// next, an image read from one gives back one band per former page, and the
// glyphs' page ids and cells stay valid.
void KAMOStaticGlyphCache::SetImage(KAMOFont& font, KAMOImage& image) {
  ReleasePages();
  const uint32_t w = image.GetWidth();
  const uint32_t h = image.GetHeight();
  if (w == 0 || h == 0 || !image.HasBitmap()) return;
  const uint32_t bands = (h + w - 1) / w;
  if (bands > MAX_PAGES) return;
  pages_.resize(bands);
  for (uint32_t i = 0; i < bands; ++i) {
    const uint32_t bandHeight = std::min(w, h - i * w);
    KAMOTexture* band = new KAMOTexture;
    band->Init(image, 0, int32_t(i * w), int32_t(w), int32_t(bandHeight), font.GetFilename().c_str());
    band->SetFilter(RGL_LINEAR, RGL_LINEAR);
    SetTexture(i, band);
    bindMadePage(band);
  }
}
