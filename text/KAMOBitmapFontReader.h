#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "gfx/KAMOImage.h"
#include "text/KAMOFontReader.h"

// A glyph cut from a framed bitmap page: the box of its visible pixels and
// the distance from the box's top down to the frame's marker row.
struct KAMOBitmapGlyph {
  bool empty = true;
  KAMOIntRect rect{};
  uint32_t base = 0;
};

// One size of a bitmap font: an image whose glyph cells sit side by side
// along marker rows, each framed by the row's marker colour.
class KAMOBitmapFontPage {
 public:
  // Reads the image and cuts the glyphs of the UTF-8 codes out, in order.
  void LoadPage(const char* filename, const char* charCodes);
  const KAMOBitmapGlyph* FindGlyph(uint32_t code) const;
  const KAMOImage& GetImage() const { return image_; }
  uint32_t mBase = 0;
  uint32_t mHeight = 0;

 private:
  bool FindFrame(int32_t x, int32_t y, uint32_t color, KAMOIntRect& frame) const;
  void CutGlyph(const KAMOIntRect& frame, int32_t markerRow, KAMOBitmapGlyph& glyph);
  uint32_t RGBAt(int32_t x, int32_t y) const { return image_.GetColor(uint32_t(x), uint32_t(y)) & 0xFFFFFF; }

  std::map<uint32_t, KAMOBitmapGlyph> glyphs_;
  KAMOImage image_;
};

// Reads glyphs from framed bitmap pages, one page per size.
class KAMOBitmapFontReader : public KAMOFontReader {
  KAMO_LUA_FACTORY_CLASS(KAMOBitmapFontReader)

 public:
  KAMOBitmapFontReader() = default;
  ~KAMOBitmapFontReader() override = default;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void CloseFontFile() override {}
  void GetFaceMetrics(KAMOGlyphSet& set) override;
  bool GetKernVec(const KAMOGlyph&, const KAMOGlyph&, KAMOKernVec& out) override;
  bool HasKerning() override { return false; }
  void OpenFontFile(KAMOFont&) override {}
  void RenderGlyph(KAMOFont& font, KAMOGlyph& glyph) override;
  void SetFaceSize(float size) override;

  void LoadPage(const char* filename, const char* charCodes, float size);

 private:
  static int _loadPage(lua_State* L);

  std::map<float, std::unique_ptr<KAMOBitmapFontPage>> pages_;
  KAMOBitmapFontPage* current_ = nullptr;
};
