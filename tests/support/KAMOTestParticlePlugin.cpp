/*
 * Adds setSize to the base plug-in's methods and defines the plug-in's init and render steps.
 * Every claimed register starts at 9. Each render draws item 2 at the particle's first two
 * registers.
 */
#include "tests/support/KAMOTestParticlePlugin.h"

#include "script/KAMOLuaState.h"

void KAMOTestParticlePlugin::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOParticlePlugin::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"setSize", &_setSize},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

void KAMOTestParticlePlugin::OnInit(float*, float* pluginRegisters) {
  // Only the GetSize() registers that this plug-in claimed are written; with size 0 nothing is
  // written.
  for (int32_t i = 0; i < GetSize(); ++i) pluginRegisters[i] = 9.0f;
}

void KAMOTestParticlePlugin::OnRender(float* particleRegisters, float* pluginRegisters, BASOParticleSprite& sprite,
                                      float, float t1, float) {
  // The sprite is reset first, so every field not set below keeps its default.
  sprite = BASOParticleSprite{};
  sprite.x = particleRegisters[0];
  sprite.y = particleRegisters[1];
  // With no registers claimed, pluginRegisters[0] does not belong to this plug-in, so the rotation
  // stays 0.
  sprite.rotation = GetSize() > 0 ? pluginRegisters[0] : 0.0f;
  sprite.xScale = sprite.yScale = t1;
  sprite.deckIndex = 2;
}

// setSize(registers = 0): the registers it claims from register 4 on
int KAMOTestParticlePlugin::_setSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestParticlePlugin, "Un")
  self->SetSize(state.GetInt(2, 0));
  return 0;
}
