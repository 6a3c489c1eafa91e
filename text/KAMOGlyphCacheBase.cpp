#include "text/KAMOGlyphCacheBase.h"

void KAMOGlyphCacheBase::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {{"setColorFormat", &_setColorFormat}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

// setColorFormat(format = 0): the format of pages made from now on
int KAMOGlyphCacheBase::_setColorFormat(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGlyphCacheBase, "Un")
  self->SetColorFormat(state.GetU32(2, 0));
  return 0;
}
