/*
 * Reads three floats per record into x, y and z, and shares PushLevel between the callback and
 * getLevel, so both give scripts the same three numbers in the same order.
 */
#include "sim/KAMOMotionSensor.h"

void KAMOMotionSensor::HandleEvent(KAMOInputQueue& queue) {
  x_ = queue.ReadF32();
  y_ = queue.ReadF32();
  z_ = queue.ReadF32();
  InvokeCallback([this](KAMOLuaState& state) { return PushLevel(state); });
}

int KAMOMotionSensor::PushLevel(KAMOLuaState& state) const {
  state.PushFloat(x_);
  state.PushFloat(y_);
  state.PushFloat(z_);
  return 3;
}

void KAMOMotionSensor::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOSensor::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {{"getLevel", &_getLevel}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

// getLevel() -> x, y, z
int KAMOMotionSensor::_getLevel(lua_State* L) {
  KAMO_LUA_SETUP(KAMOMotionSensor, "U")
  return self->PushLevel(state);
}
