#pragma once

#include <cstdint>

#include "script/KAMOLuaClass.h"
#include "text/KAMOGlyph.h"

class KAMOFont;
class KAMOImage;

// Where a font's glyph bitmaps live. A page is one image that the renderer
// uploads as one texture: GetPageImage hands it over and IsPageChanged tells
// whether it changed since the renderer last took it (MarkPageUploaded).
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

  // The seam to the renderer: the page that draws the glyph (none for a glyph
  // without a page) and whether it changed since its last upload.
  virtual uint32_t GetPageCount() const = 0;
  virtual KAMOImage* GetPageImage(uint32_t page) = 0;
  virtual bool IsPageChanged(uint32_t page) const = 0;
  virtual void MarkPageUploaded(uint32_t page) = 0;
  KAMOImage* GetGlyphPage(const KAMOGlyph& glyph) {
    return glyph.mPageID < GetPageCount() ? GetPageImage(glyph.mPageID) : nullptr;
  }

 private:
  static int _setColorFormat(lua_State* L);

  uint32_t mColorFormat = 0;  // COLOR_FMT_A_8
};
