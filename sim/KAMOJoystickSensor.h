/*
 * Declares a sensor holding the last x and y read from its records; WriteEvent writes the matching
 * two-float payload.
 */
#pragma once

#include "sim/KAMOSensor.h"

// A two-axis stick.
class KAMOJoystickSensor : public KAMOSensor {
  KAMO_LUA_FACTORY_CLASS(KAMOJoystickSensor)

 public:
  void HandleEvent(KAMOInputQueue& queue) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  static void WriteEvent(KAMOInputQueue& queue, float x, float y) {
    queue.WriteF32(x);
    queue.WriteF32(y);
  }

 private:
  static int _getVector(lua_State* L);

  float x_ = 0.0f;
  float y_ = 0.0f;
};
