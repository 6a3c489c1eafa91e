#pragma once

#include "sim/KAMOSensor.h"

// A button: held, and whether it went down or up during this step.
class KAMOButtonSensor : public KAMOSensor {
  KAMO_LUA_FACTORY_CLASS(KAMOButtonSensor)

 public:
  void HandleEvent(KAMOInputQueue& queue) override;
  void Reset() override { state_ &= ~(DOWN | UP); }
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  uint32_t GetState() const { return state_; }
  static void WriteEvent(KAMOInputQueue& queue, bool down) { queue.WriteU8(down ? 1 : 0); }

 private:
  static int _down(lua_State* L);
  static int _isDown(lua_State* L);
  static int _isUp(lua_State* L);
  static int _up(lua_State* L);

  uint32_t state_ = 0;
};
