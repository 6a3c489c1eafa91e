#pragma once

#include "sim/KAMOSensor.h"

// A geographic location: three doubles and three floats, in record order.
// Scripts get them as first, second, fourth, third, fifth, sixth.
class KAMOLocationSensor : public KAMOSensor {
  KAMO_LUA_FACTORY_CLASS(KAMOLocationSensor)

 public:
  void HandleEvent(KAMOInputQueue& queue) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  static void WriteEvent(KAMOInputQueue& queue, const double wide[3], const float narrow[3]);

 private:
  int PushLocation(KAMOLuaState& state) const;
  static int _getLocation(lua_State* L);

  double wide_[3] = {0.0, 0.0, 0.0};
  float narrow_[3] = {0.0f, 0.0f, 0.0f};
};
