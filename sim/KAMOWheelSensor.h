#pragma once

#include "sim/KAMOSensor.h"

// A wheel: the sum of all deltas, and the last delta of this step.
class KAMOWheelSensor : public KAMOSensor {
  KAMO_LUA_FACTORY_CLASS(KAMOWheelSensor)

 public:
  void HandleEvent(KAMOInputQueue& queue) override;
  void Reset() override { delta_ = 0.0f; }
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  static void WriteEvent(KAMOInputQueue& queue, float delta) { queue.WriteF32(delta); }

 private:
  static int _getValue(lua_State* L);
  static int _getDelta(lua_State* L);

  float value_ = 0.0f;
  float delta_ = 0.0f;
};
