#include "sim/KAMOWheelSensor.h"

void KAMOWheelSensor::HandleEvent(KAMOInputQueue& queue) {
  delta_ = queue.ReadF32();
  value_ += delta_;
  InvokeCallback([this](KAMOLuaState& state) {
    state.PushFloat(delta_);
    return 1;
  });
}

void KAMOWheelSensor::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOSensor::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {{"getValue", &_getValue}, {"getDelta", &_getDelta}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

// getValue() -> the sum of every delta so far
int KAMOWheelSensor::_getValue(lua_State* L) {
  KAMO_LUA_SETUP(KAMOWheelSensor, "U")
  state.PushFloat(self->value_);
  return 1;
}

// getDelta() -> the last delta of this step, 0 without one
int KAMOWheelSensor::_getDelta(lua_State* L) {
  KAMO_LUA_SETUP(KAMOWheelSensor, "U")
  state.PushFloat(self->delta_);
  return 1;
}
