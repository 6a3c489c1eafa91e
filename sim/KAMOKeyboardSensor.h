#pragma once

#include "sim/KAMOSensor.h"

// A keyboard: button state bits for each of 512 key codes (a key with a
// character carries its code, any other 256 plus its scan code). Codes of
// 512 and above have no entry: their records change no key state, and
// queries about them see a key that is up.
class KAMOKeyboardSensor : public KAMOSensor {
  KAMO_LUA_FACTORY_CLASS(KAMOKeyboardSensor)

 public:
  static constexpr uint32_t kKeyCount = 512;
  static constexpr uint32_t SHIFT = 256;
  static constexpr uint32_t CONTROL = 257;
  static constexpr uint32_t ALT = 258;

  void HandleEvent(KAMOInputQueue& queue) override;
  void Reset() override;
  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  uint32_t GetKeyState(uint32_t keyCode) const { return keyCode < kKeyCount ? keys_[keyCode] : 0; }
  static void WriteEvent(KAMOInputQueue& queue, uint32_t keyCode, bool down) {
    queue.WriteU32(keyCode);
    queue.WriteU8(down ? 1 : 0);
  }

 private:
  // One boolean per key asked for (a string asks for each of its bytes).
  static int QueryKeys(lua_State* L, bool (*test)(uint32_t bits));
  static int _keyDown(lua_State* L);
  static int _keyIsDown(lua_State* L);
  static int _keyIsUp(lua_State* L);
  static int _keyUp(lua_State* L);

  uint32_t keys_[kKeyCount] = {};
  uint32_t changedCount_ = 0;
  uint32_t changed_[kKeyCount] = {};  // keys whose DOWN or UP bit is set, each once
};
