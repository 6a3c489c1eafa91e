// The script class of the process-wide audio output.
#pragma once

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"

// The process-wide audio output to scripts: every context sees the same
// output. Class functions only; arguments that are absent or not numbers take
// their defaults.
class KAMOThrumSystem : public KAMOGlobalClass<KAMOThrumSystem, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOThrumSystem)

 public:
  static constexpr uint32_t RECORDABLE = 256;

  void RegisterClassTable(KAMOLuaState& state) override;

 private:
  static int _initialize(lua_State* L);
  static int _getSampleRate(lua_State* L);
  static int _setSampleRate(lua_State* L);
  static int _setVolume(lua_State* L);
  static int _getVolume(lua_State* L);
};
