/*
 * Moves a location through the queue as three doubles and then three floats, in both WriteEvent
 * and HandleEvent.
 */
#include "sim/KAMOLocationSensor.h"

void KAMOLocationSensor::WriteEvent(KAMOInputQueue& queue, const double wide[3], const float narrow[3]) {
  for (int i = 0; i < 3; ++i) queue.WriteF64(wide[i]);
  for (int i = 0; i < 3; ++i) queue.WriteF32(narrow[i]);
}

void KAMOLocationSensor::HandleEvent(KAMOInputQueue& queue) {
  for (double& value : wide_) value = queue.ReadF64();
  for (float& value : narrow_) value = queue.ReadF32();
  InvokeCallback([this](KAMOLuaState& state) { return PushLocation(state); });
}

// The push order interleaves the arrays as wide 0, wide 1, narrow 0, wide 2, narrow 1, narrow 2,
// and both the callback and getLocation use it.
int KAMOLocationSensor::PushLocation(KAMOLuaState& state) const {
  state.PushDouble(wide_[0]);
  state.PushDouble(wide_[1]);
  state.PushFloat(narrow_[0]);
  state.PushDouble(wide_[2]);
  state.PushFloat(narrow_[1]);
  state.PushFloat(narrow_[2]);
  return 6;
}

void KAMOLocationSensor::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOSensor::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {{"getLocation", &_getLocation}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

// getLocation() -> first, second, fourth, third, fifth, sixth
int KAMOLocationSensor::_getLocation(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLocationSensor, "U")
  return self->PushLocation(state);
}
