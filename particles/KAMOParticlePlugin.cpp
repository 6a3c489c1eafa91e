/*
 * Exposes a particle plug-in's register count to scripts as getSize, alongside the methods every
 * script object has.
 */
#include "particles/KAMOParticle.h"
#include "script/KAMOLuaState.h"

void KAMOParticlePlugin::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getSize", &_getSize},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getSize(): the number of particle registers the plug-in uses
int KAMOParticlePlugin::_getSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticlePlugin, "U")
  state.PushInt(self->GetSize());
  return 1;
}
