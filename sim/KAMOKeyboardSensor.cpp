/*
 * Keeps per-key state bits for a keyboard sensor. HandleEvent updates a key's bits from each
 * record and lists the keys that gained a DOWN or UP bit. Reset then clears just those bits at the
 * next step. The four script queries share QueryKeys, which accepts either a key code or a string
 * of keys.
 */
#include "sim/KAMOKeyboardSensor.h"

void KAMOKeyboardSensor::HandleEvent(KAMOInputQueue& queue) {
  uint32_t keyCode = queue.ReadU32();
  bool down = queue.ReadU8() != 0;
  bool tracked = keyCode < kKeyCount;
  // This is checked before PressedBits changes the bits, so a key pressed and released within one
  // step is listed in changed_ only once.
  bool alreadyChanged = tracked && (keys_[keyCode] & (DOWN | UP));
  if (tracked) keys_[keyCode] = PressedBits(keys_[keyCode], down);
  InvokeCallback([keyCode, down](KAMOLuaState& state) {
    state.PushU32(keyCode);
    state.PushBoolean(down);
    return 2;
  });
  // Keys of 512 and above still reach the callback but are never listed.
  if (tracked && !alreadyChanged && changedCount_ < kKeyCount) changed_[changedCount_++] = keyCode;
}

void KAMOKeyboardSensor::Reset() {
  // Only the listed keys are touched rather than all 512; IS_DOWN stays set, so a held key remains
  // held across steps.
  for (uint32_t i = 0; i < changedCount_; ++i) keys_[changed_[i]] &= ~(DOWN | UP);
  changedCount_ = 0;
}

void KAMOKeyboardSensor::RegisterClassTable(KAMOLuaState& state) {
  KAMOSensor::RegisterClassTable(state);
  state.SetFields({{"SHIFT", SHIFT}, {"CONTROL", CONTROL}, {"ALT", ALT}});
}

void KAMOKeyboardSensor::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOSensor::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"keyDown", &_keyDown}, {"keyIsDown", &_keyIsDown}, {"keyIsUp", &_keyIsUp},
      {"keyUp", &_keyUp},     {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

int KAMOKeyboardSensor::QueryKeys(lua_State* L, bool (*test)(uint32_t bits)) {
  KAMO_LUA_SETUP(KAMOKeyboardSensor, "U")
  if (lua_type(L, 2) == LUA_TSTRING) {
    size_t length = 0;
    const char* keys = lua_tolstring(L, 2, &length);
    // A string of n bytes pushes n booleans; if the stack cannot grow that far, nothing is
    // returned.
    if (length > INT32_MAX || !lua_checkstack(L, static_cast<int>(length))) return 0;
    // Bytes are read as unsigned, so a string "ab" asks for codes 97 and 98 and high bytes never
    // turn negative.
    for (size_t i = 0; i < length; ++i) state.PushBoolean(test(self->GetKeyState(static_cast<unsigned char>(keys[i]))));
    return static_cast<int>(length);
  }
  if (lua_type(L, 2) == LUA_TNUMBER) {
    // A number asks for one key code; any other argument type returns nothing.
    state.PushBoolean(test(self->GetKeyState(state.GetU32(2, 0))));
    return 1;
  }
  return 0;
}

// keyDown(keys) -> went down during this step, one boolean per key
int KAMOKeyboardSensor::_keyDown(lua_State* L) {
  return QueryKeys(L, [](uint32_t bits) { return (bits & DOWN) != 0; });  // QueryKeys opens with the prologue
}

// keyIsDown(keys) -> held
int KAMOKeyboardSensor::_keyIsDown(lua_State* L) {
  return QueryKeys(L, [](uint32_t bits) { return (bits & IS_DOWN) != 0; });  // QueryKeys opens with the prologue
}

// keyIsUp(keys) -> not held
int KAMOKeyboardSensor::_keyIsUp(lua_State* L) {
  return QueryKeys(L, [](uint32_t bits) { return (bits & IS_DOWN) == 0; });  // QueryKeys opens with the prologue
}

// keyUp(keys) -> went up during this step
int KAMOKeyboardSensor::_keyUp(lua_State* L) {
  return QueryKeys(L, [](uint32_t bits) { return (bits & UP) != 0; });  // QueryKeys opens with the prologue
}
