#pragma once

#include "particles/KAMOParticle.h"

// A particle plug-in for the tests: on entry it fills all of its registers
// with 9; each step it draws item 2 at the particle, turned by its first
// register, scaled by the step's t1.
class KAMOTestParticlePlugin : public KAMOParticlePlugin {
  KAMO_LUA_FACTORY_CLASS(KAMOTestParticlePlugin)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void OnInit(float* particleRegisters, float* pluginRegisters) override;
  void OnRender(float* particleRegisters, float* pluginRegisters, BASOParticleSprite& sprite, float t0, float t1,
                float term) override;

 private:
  static int _setSize(lua_State* L);
};
