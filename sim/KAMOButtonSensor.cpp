/*
 * Turns one-byte button events from the input queue into state bits, runs the sensor's script
 * callback with the new down flag, and answers the four script queries from those bits.
 */
#include "sim/KAMOButtonSensor.h"

void KAMOButtonSensor::HandleEvent(KAMOInputQueue& queue) {
  // Any non-zero byte counts as down, matching the 1 or 0 that WriteEvent writes.
  bool down = queue.ReadU8() != 0;
  state_ = PressedBits(state_, down);
  // The callback receives one boolean argument, and the lambda returns that count.
  InvokeCallback([down](KAMOLuaState& state) {
    state.PushBoolean(down);
    return 1;
  });
}

void KAMOButtonSensor::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOSensor::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"down", &_down}, {"isDown", &_isDown}, {"isUp", &_isUp}, {"up", &_up}, {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// down() -> went down during this step
int KAMOButtonSensor::_down(lua_State* L) {
  KAMO_LUA_SETUP(KAMOButtonSensor, "U")
  state.PushBoolean(self->state_ & DOWN);
  return 1;
}

// isDown() -> held
int KAMOButtonSensor::_isDown(lua_State* L) {
  KAMO_LUA_SETUP(KAMOButtonSensor, "U")
  state.PushBoolean(self->state_ & IS_DOWN);
  return 1;
}

// isUp() -> not held
int KAMOButtonSensor::_isUp(lua_State* L) {
  KAMO_LUA_SETUP(KAMOButtonSensor, "U")
  state.PushBoolean(!(self->state_ & IS_DOWN));
  return 1;
}

// up() -> went up during this step
int KAMOButtonSensor::_up(lua_State* L) {
  KAMO_LUA_SETUP(KAMOButtonSensor, "U")
  state.PushBoolean(self->state_ & UP);
  return 1;
}
