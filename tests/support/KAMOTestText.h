#pragma once

#include <cstdint>
#include <map>

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"
#include "text/KAMOFreeTypeFontReader.h"
#include "text/KAMOTextLayout.h"

// A FreeType reader that counts the opens and closes of the font file and,
// for codes given a size, renders a blank box of that size instead (so the
// tests choose the cells the cache packs). With kernAll, every pair of
// glyphs kerns by -1.
class KAMOTestFontReader : public KAMOFreeTypeFontReader {
  KAMO_LUA_FACTORY_CLASS(KAMOTestFontReader)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  void OpenFontFile(KAMOFont& font) override;
  void CloseFontFile() override;
  bool HasKerning() override;
  bool GetKernVec(const KAMOGlyph& glyph, const KAMOGlyph& next, KAMOKernVec& out) override;
  void RenderGlyph(KAMOFont& font, KAMOGlyph& glyph) override;

 private:
  static int _getCounts(lua_State* L);
  static int _setGlyphSize(lua_State* L);
  static int _setKernAll(lua_State* L);

  struct Box {
    float width, height;
  };
  std::map<uint32_t, Box> boxes_;
  uint32_t opens_ = 0;
  uint32_t closes_ = 0;
  bool open_ = false;
  bool kernAll_ = false;
};

// What the text tests read natively: glyphs and sets of a font, the pages of
// its cache, FreeType's own measures of a font file, and a text box's layout
// and debug lines.
class KAMOTestText : public KAMOGlobalClass<KAMOTestText, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOTestText)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;

 private:
  static int _getGlyph(lua_State* L);
  static int _getNearestSize(lua_State* L);
  static int _getPages(lua_State* L);
  static int _getPagePixel(lua_State* L);
  static int _measure(lua_State* L);
  static int _kerning(lua_State* L);
  static int _drawGlyphs(lua_State* L);
  static int _getLayout(lua_State* L);
};

void kamo_register_text_test_classes();
