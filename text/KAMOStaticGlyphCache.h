#pragma once

#include <cstdint>
#include <vector>

#include "text/KAMOGlyphCacheBase.h"

class KAMOTextureBase;

// A glyph cache of ready-made page textures: bands cut from one image (a
// font's image read back with KAMOFont.setImage) or the pages of a BMFont
// description. It never places or draws glyphs itself. Each page is a
// texture (a file or image texture, or an image texture) held as a member of
// the cache.
class KAMOStaticGlyphCache : public KAMOGlyphCacheBase {
  KAMO_LUA_FACTORY_CLASS(KAMOStaticGlyphCache)

 public:
  // More pages than this are refused: no sound font description needs them.
  static constexpr uint32_t MAX_PAGES = 1024;

  KAMOStaticGlyphCache() = default;
  ~KAMOStaticGlyphCache() override;

  KAMOImage* GetGlyphImage(const KAMOGlyph&) override { return nullptr; }
  KAMOImage* GetImage() override { return nullptr; }
  bool IsDynamic() override { return false; }
  void PlaceGlyph(KAMOFont&, KAMOGlyph&) override {}
  void RemoveGlyph(KAMOGlyph&) override {}
  // Cuts the image into bands as high as it is wide, one page each.
  void SetImage(KAMOFont& font, KAMOImage& image) override;

  // Releases every page, then makes count empty slots (false, with nothing
  // reserved, beyond MAX_PAGES).
  bool ReserveTextures(uint32_t count);
  // Holds the texture in slot index; an index outside the slots is ignored.
  void SetTexture(uint32_t index, KAMOTextureBase* texture);

  uint32_t GetPageCount() const override { return static_cast<uint32_t>(pages_.size()); }
  KAMOTextureBase* GetPageTexture(uint32_t page) override { return page < pages_.size() ? pages_[page] : nullptr; }

 private:
  void ReleasePages();

  std::vector<KAMOTextureBase*> pages_;
};
