#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "text/KAMOGlyphCacheBase.h"
#include "text/KAMOSpanList.h"

class KAMOImage;
class KAMOImageTexture;

// One page of a dynamic glyph cache: an image texture 1024 pixels wide whose
// height doubles from 8 up to 1024 as rows of glyph cells are needed. Cells
// are only ever allocated, so a glyph's place never moves. The page owns its
// texture.
class KAMOGlyphCachePage {
 public:
  static constexpr uint32_t WIDTH = 1024;
  static constexpr uint32_t MAX_HEIGHT = 1024;
  static constexpr float THRESHOLD = 0.8f;  // a row is shared down to this share of its height

  explicit KAMOGlyphCachePage(uint32_t colorFormat) : colorFormat_(colorFormat) {}
  KAMOGlyphCachePage(const KAMOGlyphCachePage&) = delete;
  KAMOGlyphCachePage& operator=(const KAMOGlyphCachePage&) = delete;
  ~KAMOGlyphCachePage();

  // Reserves a cell (a one-pixel gap on each side of the glyph) and sets the
  // glyph's source corner; none when the page has no room. A page that grew
  // is uploaded whole at its next bind.
  KAMOSpan* PlaceGlyph(KAMOFont& font, KAMOGlyph& glyph);
  uint32_t GetHeight() const { return rows_.GetTotal(); }
  // None until the first glyph is placed.
  KAMOImageTexture* GetTexture() const { return texture_; }

  // The cell size of a glyph, gap included.
  static uint32_t CellWidth(const KAMOGlyph& glyph);
  static uint32_t CellHeight(const KAMOGlyph& glyph);

 private:
  KAMOSpan* FindBestRow(uint32_t w, uint32_t h) const;
  KAMOSpan* MakeRow(uint32_t h);
  void AffirmCanvas(KAMOFont& font);

  KAMOSpanList rows_;
  KAMOImageTexture* texture_ = nullptr;
  uint32_t colorFormat_;
};

// The dynamic glyph cache: glyphs are packed into pages as the reader renders
// them; a page is added when no page has room. A placement marks the glyph's
// cell for upload, so a bind sends only what changed.
class KAMOGlyphCache : public KAMOGlyphCacheBase {
  KAMO_LUA_FACTORY_CLASS(KAMOGlyphCache)

 public:
  KAMOGlyphCache() = default;
  ~KAMOGlyphCache() override = default;

  KAMOImage* GetGlyphImage(const KAMOGlyph& glyph) override;
  KAMOImage* GetImage() override;
  bool IsDynamic() override { return true; }
  void PlaceGlyph(KAMOFont& font, KAMOGlyph& glyph) override;
  void RemoveGlyph(KAMOGlyph&) override {}
  void SetImage(KAMOFont&, KAMOImage&) override {}

  uint32_t GetPageCount() const override { return static_cast<uint32_t>(pages_.size()); }
  KAMOTextureBase* GetPageTexture(uint32_t page) override;
  uint32_t GetPageHeight(uint32_t page) const;

 private:
  static void InvalidateCell(KAMOGlyphCachePage& page, const KAMOGlyph& glyph, const KAMOSpan& cell);

  std::vector<std::unique_ptr<KAMOGlyphCachePage>> pages_;
};
