/*
 * Declares the pointer sensor: WriteEvent lays out the record that HandleEvent reads back, and x_
 * and y_ keep the last position between records.
 */
#pragma once

#include "sim/KAMOSensor.h"

// The pointer's position in window pixels.
class KAMOPointerSensor : public KAMOSensor {
  KAMO_LUA_FACTORY_CLASS(KAMOPointerSensor)

 public:
  void HandleEvent(KAMOInputQueue& queue) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  static void WriteEvent(KAMOInputQueue& queue, int32_t x, int32_t y) {
    queue.WriteS32(x);
    queue.WriteS32(y);
  }

 private:
  static int _getLoc(lua_State* L);

  int32_t x_ = 0;
  int32_t y_ = 0;
};
