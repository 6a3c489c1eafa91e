#pragma once

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"

// What the simulation's script tests drive from Lua: the engine clock (a
// test clock that only moves when told), engine updates, renders and buffer
// swaps (the three parts of the host's frame), input records of
// every sensor kind, the input layout, recording window callbacks, and
// window-system events pushed into the host's event queue.
class KAMOTestSim : public KAMOGlobalClass<KAMOTestSim, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOTestSim)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;

 private:
  static int _setClock(lua_State* L);
  static int _seedRandom(lua_State* L);
  static int _particleRegisters(lua_State* L);
  static int _particleSprites(lua_State* L);
  static int _advanceClock(lua_State* L);
  static int _useRealClock(lua_State* L);
  static int _update(lua_State* L);
  static int _render(lua_State* L);
  static int _present(lua_State* L);
  static int _setFrameBufferSize(lua_State* L);

  static int _enqueueButton(lua_State* L);
  static int _enqueueKey(lua_State* L);
  static int _enqueuePointer(lua_State* L);
  static int _enqueueCompass(lua_State* L);
  static int _enqueueJoystick(lua_State* L);
  static int _enqueueMotion(lua_State* L);
  static int _enqueueLocation(lua_State* L);
  static int _enqueueTouch(lua_State* L);
  static int _enqueueWheel(lua_State* L);

  static int _reserveInputDevices(lua_State* L);
  static int _setInputDevice(lua_State* L);
  static int _reserveInputSensors(lua_State* L);
  static int _setInputSensor(lua_State* L);

  static int _recordWindowCalls(lua_State* L);
  static int _clearWindowCallbacks(lua_State* L);
  static int _getWindowCalls(lua_State* L);
  static int _getViewSize(lua_State* L);
  static int _setViewSize(lua_State* L);

  static int _pushKeyEvent(lua_State* L);
  static int _pushMouseMotion(lua_State* L);
  static int _pushMouseButton(lua_State* L);
  static int _pushQuit(lua_State* L);
  static int _quitOnFailure(lua_State* L);
};

// Registers the test classes of the simulation in the current context.
void kamo_register_sim_test_classes();
