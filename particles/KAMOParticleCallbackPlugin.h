#pragma once

#include <cstdint>

#include "particles/KAMOParticle.h"
#include "script/KAMOLuaRef.h"

// A plug-in that hands both plug-in operations to callbacks: native
// functions set by native code, or script functions set by scripts. A
// script callback sees copies of the registers as arrays and may change
// them; its errors are logged and leave the particle as it was.
class KAMOParticleCallbackPlugin : public KAMOParticlePlugin {
  KAMO_LUA_FACTORY_CLASS(KAMOParticleCallbackPlugin)

 public:
  using InitCallback = void (*)(float* particleRegisters, float* pluginRegisters);
  using RenderCallback = void (*)(float* particleRegisters, float* pluginRegisters, BASOParticleSprite* sprite,
                                  float t0, float t1, float term);

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void OnInit(float* particleRegisters, float* pluginRegisters) override;
  void OnRender(float* particleRegisters, float* pluginRegisters, BASOParticleSprite& sprite, float t0, float t1,
                float term) override;

  // Native callbacks take the place of script ones; null for none.
  void SetNativeCallbacks(InitCallback init, RenderCallback render);
  // Register counts above what particles can hold are clamped (logged).
  void SetRegisterCount(double count, KAMOLuaState* state);

 private:
  // Calls the script function with the two register arrays and extra
  // arguments; on success writes the arrays back and leaves results on the
  // stack. False (logged) when the call failed.
  template <typename PushExtra, typename TakeResults>
  void CallScript(KAMOLuaStrongRef& function, const char* what, float* particleRegisters, float* pluginRegisters,
                  int extraCount, PushExtra pushExtra, int resultCount, TakeResults takeResults);

  static int _setCallbacks(lua_State* L);
  static int _setSize(lua_State* L);

  InitCallback init_ = nullptr;
  RenderCallback render_ = nullptr;
  KAMOLuaStrongRef scriptInit_;
  KAMOLuaStrongRef scriptRender_;
};
