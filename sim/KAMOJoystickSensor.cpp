/*
 * Reads the stick's two floats in the order WriteEvent wrote them, keeps them for getVector, and
 * passes them as two numbers to the sensor's script callback.
 */
#include "sim/KAMOJoystickSensor.h"

void KAMOJoystickSensor::HandleEvent(KAMOInputQueue& queue) {
  x_ = queue.ReadF32();
  y_ = queue.ReadF32();
  InvokeCallback([this](KAMOLuaState& state) {
    state.PushFloat(x_);
    state.PushFloat(y_);
    return 2;
  });
}

void KAMOJoystickSensor::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOSensor::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {{"getVector", &_getVector}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

// getVector() -> x, y
int KAMOJoystickSensor::_getVector(lua_State* L) {
  KAMO_LUA_SETUP(KAMOJoystickSensor, "U")
  state.PushFloat(self->x_);
  state.PushFloat(self->y_);
  return 2;
}
