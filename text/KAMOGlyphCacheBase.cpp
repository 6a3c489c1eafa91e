/*
 * Sizes a glyph cache page for the drawer and registers the script method for the cache's colour
 * format.
 */
#include "text/KAMOGlyphCacheBase.h"

#include "gfx/KAMOImageTexture.h"

void KAMOGlyphCacheBase::GetPageSize(const KAMOTextureBase* texture, uint32_t& width, uint32_t& height) {
  // Zero first, so a null texture reports 0 x 0.
  width = height = 0;
  if (const auto* image = dynamic_cast<const KAMOImageTexture*>(texture)) {
    // A page without its bitmap reads 0 x 0, which makes DrawGlyph skip the glyph.
    if (!image->HasBitmap()) return;
    width = image->KAMOImage::GetWidth();
    height = image->KAMOImage::GetHeight();
  } else if (texture) {
    width = texture->GetWidth();
    height = texture->GetHeight();
  }
}

void KAMOGlyphCacheBase::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  // The null pair ends the table for luaL_register.
  static const luaL_Reg methods[] = {{"setColorFormat", &_setColorFormat}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

// setColorFormat(format = 0): the format of pages made from now on
int KAMOGlyphCacheBase::_setColorFormat(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGlyphCacheBase, "Un")
  self->SetColorFormat(state.GetU32(2, 0));
  return 0;
}
