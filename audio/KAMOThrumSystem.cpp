// The audio output's script functions: each opens with the class prologue
// (no argument is checked: absent or non-number ones take their defaults) and
// calls the process-wide system.
#include "audio/KAMOThrumSystem.h"

#include "audio/ThrumSystem.h"

void KAMOThrumSystem::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"initialize", &_initialize}, {"getSampleRate", &_getSampleRate}, {"setSampleRate", &_setSampleRate},
      {"setVolume", &_setVolume},   {"getVolume", &_getVolume},         {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
  state.PushU32(RECORDABLE);
  lua_setfield(state, -2, "RECORDABLE");
}

// initialize(sampleRate = 44100, framesPerBuffer = 8192, options = 0) -> 1 when
// the output exists afterwards, else 0
int KAMOThrumSystem::_initialize(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  THRUM::System* system = THRUM::System::initialize(state.GetU32(1, 44100), state.GetU32(2, 8192), state.GetU32(3, 0));
  state.PushInt(system ? 1 : 0);
  return 1;
}

// getSampleRate() -> the stream's rate, 0 before a successful initialize
int KAMOThrumSystem::_getSampleRate(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  state.PushU32(THRUM::System::getSampleRate());
  return 1;
}

// setSampleRate(rate = 44100): the stream keeps its rate
int KAMOThrumSystem::_setSampleRate(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  THRUM::System::setSampleRate(state.GetU32(1, 44100));
  return 0;
}

// setVolume(volume = 1): the master volume, clamped to [0, 1]
int KAMOThrumSystem::_setVolume(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  THRUM::System::setVolume(state.GetFloat(1, 1.0f));
  return 0;
}

// getVolume() -> the master volume, 0 without output
int KAMOThrumSystem::_getVolume(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  state.PushFloat(THRUM::System::getVolume());
  return 1;
}
