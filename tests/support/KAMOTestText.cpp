/*
 * Native helpers that let Lua text tests check the text code against FreeType. KAMOTestFontReader
 * wraps the FreeType reader. It counts font-file opens and closes, renders a blank box for any
 * code given a size, and can make every glyph pair kern by -1. KAMOTestText is a singleton class
 * table. It reads a font's glyph sets, its cache pages and their pixels, FreeType's own metrics of
 * a font file, and a text box's last layout, and it batches glyphs through the drawer. Sizes and
 * kerning set from Lua only affect glyphs rendered after the call, since RenderGlyph and
 * GetKernVec read them at that moment.
 */
#include "tests/support/KAMOTestText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOImageTexture.h"
#include "gfx/KAMOTexture.h"
#include "text/KAMOFont.h"
#include "text/KAMOGlyphCache.h"
#include "text/KAMOGlyphDrawer.h"
#include "text/KAMOTextBox.h"

// Registers the base object's methods first, then adds these three into the same method table that
// is on top of the stack.
void KAMOTestFontReader::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getCounts", &_getCounts},
      {"setGlyphSize", &_setGlyphSize},
      {"setKernAll", &_setKernAll},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

void KAMOTestFontReader::OpenFontFile(KAMOFont& font) {
  // Counted before the base call, so an open that fails still counts.
  ++opens_;
  open_ = true;
  KAMOFreeTypeFontReader::OpenFontFile(font);
}

void KAMOTestFontReader::CloseFontFile() {
  // A close only counts after a matching open, so open, close, close gives opens 1 and closes 1.
  if (open_) ++closes_;
  open_ = false;
  KAMOFreeTypeFontReader::CloseFontFile();
}

// With kernAll set, a font without kerning still reports some, so the layout asks GetKernVec for
// every pair.
bool KAMOTestFontReader::HasKerning() { return kernAll_ || KAMOFreeTypeFontReader::HasKerning(); }

bool KAMOTestFontReader::GetKernVec(const KAMOGlyph& glyph, const KAMOGlyph& next, KAMOKernVec& out) {
  if (!kernAll_) return KAMOFreeTypeFontReader::GetKernVec(glyph, next, out);
  out.mX = -1.0f;
  out.mY = 0.0f;
  // The entry is keyed by the following glyph's code, which is the key getGlyph uses for its kern
  // table.
  out.mName = next.mCode;
  return true;
}

void KAMOTestFontReader::RenderGlyph(KAMOFont& font, KAMOGlyph& glyph) {
  auto box = boxes_.find(glyph.mCode);
  // Codes without a box go through FreeType as usual.
  if (box == boxes_.end()) {
    KAMOFreeTypeFontReader::RenderGlyph(font, glyph);
    return;
  }
  glyph.mWidth = box->second.width;
  glyph.mHeight = box->second.height;
  // The advance equals the box width, so boxes sit edge to edge. Bearings and pixels are left as
  // the glyph already held them.
  glyph.mAdvanceX = box->second.width;
  KAMOGlyphCacheBase* cache = font.GetCache();
  // The box is only placed when the cache is dynamic, so the tests can see how the packer lays out
  // cells of the chosen sizes.
  if (cache && cache->IsDynamic()) cache->PlaceGlyph(font, glyph);
}

// getCounts() -> opens, closes
int KAMOTestFontReader::_getCounts(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestFontReader, "U")
  state.PushU32(self->opens_);
  state.PushU32(self->closes_);
  return 2;
}

// setGlyphSize(code, width, height)
int KAMOTestFontReader::_setGlyphSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestFontReader, "UNNN")
  self->boxes_[state.GetU32(2, 0)] = Box{state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f)};
  return 0;
}

// setKernAll(flag)
int KAMOTestFontReader::_setKernAll(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestFontReader, "UB")
  self->kernAll_ = state.GetBoolean(2, false);
  return 0;
}

void KAMOTestText::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"getGlyph", &_getGlyph},     {"getNearestSize", &_getNearestSize},
      {"getPages", &_getPages},     {"getPagePixel", &_getPagePixel},
      {"measure", &_measure},       {"kerning", &_kerning},
      {"drawGlyphs", &_drawGlyphs}, {"getLayout", &_getLayout},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

// getGlyph(font, size, code) -> table of the glyph's fields (kern as a
// table code -> x, listed in kernCodes) and its set's, or nil
int KAMOTestText::_getGlyph(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("UNN")
  KAMOFont* font = state.GetObject<KAMOFont>(1, true);
  KAMOGlyphSet* set = font ? font->GetGlyphSet(state.GetFloat(2, 0.0f)) : nullptr;
  const KAMOGlyph* glyph = set ? set->FindGlyph(state.GetU32(3, 0)) : nullptr;
  // A missing font, set or glyph returns no values, which reads as nil in Lua.
  if (!glyph) return 0;
  lua_newtable(state);
  state.SetFields({
      {"code", glyph->mCode},
      {"page", glyph->mPageID},
      {"width", glyph->mWidth},
      {"height", glyph->mHeight},
      {"advance", glyph->mAdvanceX},
      {"bearingX", glyph->mBearingX},
      {"bearingY", glyph->mBearingY},
      {"srcX", glyph->mSrcX},
      {"srcY", glyph->mSrcY},
      {"kernCount", glyph->mKernTable.Size()},
      {"setSize", set->mSize},
      {"setHeight", set->mHeight},
      {"setAscent", set->mAscent},
  });
  // Maps each kern entry's mName, the code of the next glyph in the pair, to its x offset.
  lua_newtable(state);
  for (const KAMOKernVec& entry : glyph->mKernTable) {
    state.PushU32(entry.mName);
    state.PushFloat(entry.mX);
    // lua_rawset pops the key and value. The kern table stays at -3 below them.
    lua_rawset(state, -3);
  }
  // Pops the kern table into the glyph table as its kern field.
  lua_setfield(state, -2, "kern");
  return 1;
}

// getNearestSize(font, size) -> the size of the set GetGlyphSet chooses, or nil
int KAMOTestText::_getNearestSize(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("UN")
  KAMOFont* font = state.GetObject<KAMOFont>(1, true);
  KAMOGlyphSet* set = font ? font->GetGlyphSet(state.GetFloat(2, 0.0f)) : nullptr;
  if (!set) return 0;
  state.PushFloat(set->mSize);
  return 1;
}

namespace {

// The pixels a page texture keeps on the CPU side, or none.
const KAMOImage* pagePixels(KAMOTextureBase* texture) {
  // An image texture is itself the image, and a KAMOTexture keeps a copy through GetImage. Any
  // other texture has no pixels for getPagePixel to read.
  if (auto* image = dynamic_cast<KAMOImageTexture*>(texture)) return image;
  if (auto* own = dynamic_cast<KAMOTexture*>(texture)) return &own->GetImage();
  return nullptr;
}

}  // namespace

// getPages(font) -> array of {width, height, changed, texture} per page of
// its cache; changed while the page waits for an upload
int KAMOTestText::_getPages(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("U")
  KAMOFont* font = state.GetObject<KAMOFont>(1, true);
  KAMOGlyphCacheBase* cache = font ? font->GetCache() : nullptr;
  lua_newtable(state);
  // With no font or no cache, the result is an empty array rather than nil.
  if (!cache) return 1;
  for (uint32_t i = 0; i < cache->GetPageCount(); ++i) {
    KAMOTextureBase* texture = cache->GetPageTexture(i);
    uint32_t width = 0, height = 0;
    KAMOGlyphCacheBase::GetPageSize(texture, width, height);
    lua_newtable(state);
    state.SetFields({{"width", width}, {"height", height}});
    // changed is only true when a texture exists and is still waiting in STATE_PENDING.
    state.PushBoolean(texture && texture->GetResourceState() == KAMOGfxResource::STATE_PENDING);
    lua_setfield(state, -2, "changed");
    if (texture && texture->PushUserdata(state)) lua_setfield(state, -2, "texture");
    // Lua arrays count from 1, so page i goes at i + 1.
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  return 1;
}

// getPagePixel(font, page, x, y) -> raw pixel value (page counted from 0)
int KAMOTestText::_getPagePixel(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("UNNN")
  KAMOFont* font = state.GetObject<KAMOFont>(1, true);
  KAMOGlyphCacheBase* cache = font ? font->GetCache() : nullptr;
  const KAMOImage* image = cache ? pagePixels(cache->GetPageTexture(state.GetU32(2, 0))) : nullptr;
  // Returns 0 when there is no cache, no CPU-side image or no bitmap, so 0 also stands for
  // "nothing to read".
  state.PushU32(image && image->HasBitmap() ? image->GetPixel(state.GetU32(3, 0), state.GetU32(4, 0)) : 0);
  return 1;
}

// measure(path, size, code) -> FreeType's own metrics of the glyph, in whole
// pixels: {width, advance, bearingX, bearingY, ascent, height, lineHeight}
int KAMOTestText::_measure(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("SNN")
  FT_Library library;
  // A separate FreeType library and face are used for each call, independent of the font's reader.
  // They give reference values the cached glyphs can be compared with.
  if (FT_Init_FreeType(&library) != 0) return 0;
  FT_Face face;
  if (FT_New_Face(library, state.GetCString(1, ""), 0, &face) != 0) {
    FT_Done_FreeType(library);
    return 0;
  }
  // The size becomes 26.6 fixed point at 72 dpi, so one point is one pixel. For example, size 12
  // becomes 768.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(state.GetFloat(2, 0.0f) * 64.0f), 72, 72);
  // FT_LOAD_NO_BITMAP gives outline metrics even where the face has embedded bitmaps.
  FT_Load_Glyph(face, FT_Get_Char_Index(face, state.GetU32(3, 0)), FT_LOAD_NO_BITMAP);
  const FT_Glyph_Metrics& m = face->glyph->metrics;
  const FT_Size_Metrics& s = face->size->metrics;
  lua_newtable(state);
  // Shifting by 6 drops the 26.6 fraction. For example, a width of 850 (13.28 px) becomes 13.
  state.SetFields({
      {"width", m.width >> 6},
      {"advance", m.horiAdvance >> 6},
      {"bearingX", m.horiBearingX >> 6},
      {"bearingY", m.horiBearingY >> 6},
      {"ascent", s.ascender >> 6},
      {"height", s.height >> 6},
      {"lineHeight", (FT_MulFix(face->bbox.yMax, s.y_scale) >> 6) - (FT_MulFix(face->bbox.yMin, s.y_scale) >> 6)},
  });
  // The face belongs to the library, so it is freed first.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 1;
}

// kerning(path, size, left, right) -> FreeType's x kerning in whole pixels
int KAMOTestText::_kerning(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("SNNN")
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return 0;
  FT_Face face;
  if (FT_New_Face(library, state.GetCString(1, ""), 0, &face) != 0) {
    FT_Done_FreeType(library);
    return 0;
  }
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(state.GetFloat(2, 0.0f) * 64.0f), 72, 72);
  // Starts at zero, so a pair without kerning, or a failed lookup, returns 0.
  FT_Vector delta = {0, 0};
  FT_Get_Kerning(face, FT_Get_Char_Index(face, state.GetU32(3, 0)), FT_Get_Char_Index(face, state.GetU32(4, 0)),
                 FT_KERNING_DEFAULT, &delta);
  state.PushInt(static_cast<int32_t>(delta.x >> 6));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 1;
}

// drawGlyphs(font, size, text, x, y) -> glyphs drawn, vertex bytes batched:
// the drawer's path through the device, without flushing
int KAMOTestText::_drawGlyphs(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("UNSNN")
  KAMOFont* font = state.GetObject<KAMOFont>(1, true);
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  KAMOGlyphSet* set = font ? font->GetGlyphSet(state.GetFloat(2, 0.0f)) : nullptr;
  if (!font || !device || !set) return 0;
  // The drawer is begun but never ended or flushed, so every vertex it batches is still counted by
  // GetPendingBytes.
  KAMOGlyphDrawer drawer(*device);
  drawer.Begin();
  float x = state.GetFloat(4, 0.0f);
  const float y = state.GetFloat(5, 0.0f);
  uint32_t drawn = 0;
  for (const char* c = state.GetCString(3, ""); *c; ++c) {
    // Each byte is looked up as its own code, so a multi-byte UTF-8 character becomes several
    // lookups.
    const KAMOGlyph* glyph = set->FindGlyph(static_cast<uint8_t>(*c));
    // A byte without a glyph is skipped without moving x.
    if (!glyph) continue;
    if (drawer.DrawGlyph(*font, *glyph, x, y, 1.0f)) ++drawn;
    // x moves by the advance whether or not DrawGlyph drew the glyph. y stays fixed, so all glyphs
    // sit on one line.
    x += glyph->mAdvanceX;
  }
  state.PushU32(drawn);
  state.PushU32(device->GetPendingBytes());
  return 2;
}

namespace {

// {spans = {{text, style}}, more, page, nextPage, lines = {{first, count,
// xMin, yMin, xMax, yMax, ascent}}, sprites = {{index, code, x, y, scale,
// color, flags, style}}} (indices into the text and the sprites counted
// from 1).
void pushLayout(KAMOLuaState& state, const KAMOTextLayout& layout) {
  lua_newtable(state);
  // This is the spans array inside the outer layout table from the line above.
  lua_newtable(state);
  for (uint32_t i = 0; i < layout.mSpans.Top(); ++i) {
    const KAMOTextStyleSpan& span = layout.mSpans[i];
    lua_newtable(state);
    // A span covers bytes mBase up to mTop. For example, base 3 and top 7 gives the 4 bytes from
    // offset 3.
    state.PushString(layout.mText.substr(span.mBase, span.mTop - span.mBase));
    lua_setfield(state, -2, "text");
    state.PushObjectOrNil(span.mStyle);
    lua_setfield(state, -2, "style");
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  lua_setfield(state, -2, "spans");
  state.PushBoolean(layout.mMore);
  lua_setfield(state, -2, "more");
  // Page numbers are shifted to count from 1, so a current page of 0 reads as 1.
  state.SetFields({{"nextPage", layout.mNextPage + 1}, {"page", layout.mCurrentPage + 1}});
  lua_newtable(state);
  for (uint32_t i = 0; i < layout.mLines.Top(); ++i) {
    const KAMOTextLine& line = layout.mLines[i];
    lua_newtable(state);
    // first is the 1-based index of the line's first sprite in the sprites array below.
    state.SetFields({{"first", line.mFirstSprite + 1},
                     {"count", line.mSpriteCount},
                     {"xMin", line.mRect.xMin},
                     {"yMin", line.mRect.yMin},
                     {"xMax", line.mRect.xMax},
                     {"yMax", line.mRect.yMax},
                     {"ascent", line.mAscent}});
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  lua_setfield(state, -2, "lines");
  lua_newtable(state);
  for (uint32_t i = 0; i < layout.mSprites.Top(); ++i) {
    const KAMOTextSprite& sprite = layout.mSprites[i];
    lua_newtable(state);
    // index is the sprite's 1-based position in the layout text.
    state.SetFields({{"index", sprite.mStringIndex + 1},
                     {"code", sprite.mGlyph->mCode},
                     {"x", sprite.mX},
                     {"y", sprite.mY},
                     {"scale", sprite.mScale},
                     {"color", sprite.mColor},
                     {"flags", sprite.mFlags}});
    state.PushObjectOrNil(sprite.mStyle);
    lua_setfield(state, -2, "style");
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  lua_setfield(state, -2, "sprites");
}

}  // namespace

// getLayout(box) -> the text box's last layout (see pushLayout), with the
// number of sprites it reveals (reveal), without laying out
int KAMOTestText::_getLayout(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("U")
  KAMOTextBox* box = state.GetObject<KAMOTextBox>(1, true);
  if (!box) return 0;
  // Reads the stored layout without laying the box out again.
  pushLayout(state, box->GetLayout());
  // Adds reveal to the table that pushLayout left on top of the stack.
  state.SetFields({{"reveal", box->GetReveal()}});
  return 1;
}

void kamo_register_text_test_classes() {
  // Registered as a factory class so scripts can create readers, and KAMOTestText as a singleton
  // class.
  kamo_register_factory_class<KAMOTestFontReader>();
  kamo_register_singleton_class<KAMOTestText>();
}
