/*
 * Each pointer record carries two signed 32-bit coordinates; HandleEvent stores them and passes
 * both to the script callback, and getLoc returns the last stored pair.
 */
#include "sim/KAMOPointerSensor.h"

void KAMOPointerSensor::HandleEvent(KAMOInputQueue& queue) {
  // Read x, then y: the same order in which WriteEvent writes them.
  x_ = queue.ReadS32();
  y_ = queue.ReadS32();
  InvokeCallback([this](KAMOLuaState& state) {
    state.PushInt(x_);
    state.PushInt(y_);
    return 2;
  });
}

void KAMOPointerSensor::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOSensor::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {{"getLoc", &_getLoc}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

// getLoc() -> x, y
int KAMOPointerSensor::_getLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPointerSensor, "U")
  state.PushInt(self->x_);
  state.PushInt(self->y_);
  return 2;
}
