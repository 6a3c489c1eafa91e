#pragma once

#include <cstdint>
#include <vector>

#include "text/KAMOGlyphCacheBase.h"

// A glyph cache of ready-made pages: bands cut from one image (a font's
// image read back with KAMOFont.setImage) or the pages of a BMFont
// description. It never places or draws glyphs itself. Each page is an image
// held as a member of the cache.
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
  // Holds the image in slot index; an index outside the slots is ignored.
  void SetTexture(uint32_t index, KAMOImage* image);

  uint32_t GetPageCount() const override { return static_cast<uint32_t>(pages_.size()); }
  KAMOImage* GetPageImage(uint32_t page) override { return page < pages_.size() ? pages_[page].image : nullptr; }
  bool IsPageChanged(uint32_t page) const override { return page < pages_.size() && pages_[page].changed; }
  void MarkPageUploaded(uint32_t page) override {
    if (page < pages_.size()) pages_[page].changed = false;
  }

 private:
  struct Page {
    KAMOImage* image = nullptr;
    bool changed = false;
  };
  void ReleasePages();

  std::vector<Page> pages_;
};
