#pragma once

#include <cstdint>

#include "script/KAMOLuaClass.h"
#include "text/KAMOGlyph.h"

class KAMOFont;
class KAMOImage;
class KAMOTextureBase;

// Where a font's glyph bitmaps live: in pages, each one texture that the
// glyph drawer binds. A texture uploads what changed at its next bind.
class KAMOGlyphCacheBase : public virtual KAMOLuaObject {
 public:
  ~KAMOGlyphCacheBase() override = default;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void SetColorFormat(uint32_t format) { mColorFormat = format; }
  uint32_t GetColorFormat() const { return mColorFormat; }

  // The image the glyph's bitmap is drawn into, or none.
  virtual KAMOImage* GetGlyphImage(const KAMOGlyph& glyph) = 0;
  // A new image of all pages, or none.
  virtual KAMOImage* GetImage() = 0;
  virtual bool IsDynamic() = 0;
  // Reserves a cell: sets the glyph's source corner and page.
  virtual void PlaceGlyph(KAMOFont& font, KAMOGlyph& glyph) = 0;
  virtual void RemoveGlyph(KAMOGlyph& glyph) = 0;
  virtual void SetImage(KAMOFont& font, KAMOImage& image) = 0;

  // The page textures; none for a page that holds nothing yet.
  virtual uint32_t GetPageCount() const = 0;
  virtual KAMOTextureBase* GetPageTexture(uint32_t page) = 0;
  // The texture that draws the glyph; none for a glyph without a page.
  KAMOTextureBase* GetGlyphTexture(const KAMOGlyph& glyph) {
    return glyph.mPageID < GetPageCount() ? GetPageTexture(glyph.mPageID) : nullptr;
  }
  // A page's size in pixels, known before its first upload: an image
  // texture's is its image's (which may have grown since), any other
  // texture's its own; 0 x 0 for none.
  static void GetPageSize(const KAMOTextureBase* texture, uint32_t& width, uint32_t& height);

 private:
  static int _setColorFormat(lua_State* L);

  uint32_t mColorFormat = 0;  // COLOR_FMT_A_8
};
