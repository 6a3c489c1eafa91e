#include "sim/KAMOSensor.h"

void KAMOSensor::RegisterClassTable(KAMOLuaState& state) {
  lua_pushcfunction(state, &kamo_new_unsupported);
  lua_setfield(state, -2, "new");
}

void KAMOSensor::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {{"setCallback", &_setCallback}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

void KAMOSensor::SkipPayload(uint32_t type, KAMOInputQueue& queue) {
  // Payload sizes by type; the touch record is shorter for a cancel.
  static const uint32_t kPayloadSizes[TYPE_COUNT] = {1, 4, 8, 5, 12, 36, 8, 0, 4};
  if (type == TOUCH) {
    if (queue.ReadU32() != 3) queue.Skip(16);
    return;
  }
  if (type < TYPE_COUNT) queue.Skip(kPayloadSizes[type]);
}

// setCallback(fn or nil): any value is kept; one that cannot be called fails
// when it is called and is reported then
int KAMOSensor::_setCallback(lua_State* L) {
  KAMO_LUA_SETUP(KAMOSensor, "U")
  lua_settop(L, 2);  // no argument clears it, as nil does
  self->callback_.Assign(state, 2);
  return 0;
}
