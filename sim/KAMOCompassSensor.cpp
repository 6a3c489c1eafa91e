/*
 * Stores each heading float read from the input queue, passes it to the script callback, and
 * returns the stored value from getHeading.
 */
#include "sim/KAMOCompassSensor.h"

void KAMOCompassSensor::HandleEvent(KAMOInputQueue& queue) {
  // Read as the float that WriteEvent writes.
  heading_ = queue.ReadF32();
  InvokeCallback([this](KAMOLuaState& state) {
    state.PushFloat(heading_);
    return 1;
  });
}

void KAMOCompassSensor::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOSensor::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {{"getHeading", &_getHeading}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

// getHeading() -> heading
int KAMOCompassSensor::_getHeading(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCompassSensor, "U")
  state.PushFloat(self->heading_);
  return 1;
}
