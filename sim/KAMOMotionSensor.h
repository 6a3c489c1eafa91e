/*
 * Declares a three-axis sensor whose WriteEvent writes x, y and z as floats, in the order
 * HandleEvent reads them back.
 */
#pragma once

#include "sim/KAMOSensor.h"

// A three-axis level (accelerometer).
class KAMOMotionSensor : public KAMOSensor {
  KAMO_LUA_FACTORY_CLASS(KAMOMotionSensor)

 public:
  void HandleEvent(KAMOInputQueue& queue) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  static void WriteEvent(KAMOInputQueue& queue, float x, float y, float z) {
    queue.WriteF32(x);
    queue.WriteF32(y);
    queue.WriteF32(z);
  }

 private:
  int PushLevel(KAMOLuaState& state) const;
  static int _getLevel(lua_State* L);

  float x_ = 0.0f;
  float y_ = 0.0f;
  float z_ = 0.0f;
};
