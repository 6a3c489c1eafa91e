/*
 * Compass sensor holding the latest heading. WriteEvent encodes an event as one float, which
 * HandleEvent decodes in the same format.
 */
#pragma once

#include "sim/KAMOSensor.h"

// A heading.
class KAMOCompassSensor : public KAMOSensor {
  KAMO_LUA_FACTORY_CLASS(KAMOCompassSensor)

 public:
  void HandleEvent(KAMOInputQueue& queue) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  static void WriteEvent(KAMOInputQueue& queue, float heading) { queue.WriteF32(heading); }

 private:
  static int _getHeading(lua_State* L);

  float heading_ = 0.0f;
};
