#pragma once

#include "script/KAMOLuaClass.h"
#include "sim/KAMOAnimCurveOf.h"
#include "util/RKQuaternion.h"

// A curve of rotations, keyed by Euler angles in degrees and eased by
// spherical interpolation.
class KAMOAnimCurveQuat : public KAMOAnimCurveOf<RKQuaternion, KAMOAnimCurveQuat> {
  KAMO_LUA_FACTORY_CLASS(KAMOAnimCurveQuat)

 public:
  KAMOAnimCurveQuat() { value_.Identity(); }
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  RKQuaternion GetCurveValue(const KAMOAnimKeySpan& span) const;
  // All four components 0: the zero of the kind, not the identity.
  static RKQuaternion Zero() { return RKQuaternion{0.0f, 0.0f, 0.0f, 0.0f}; }
  // The rotation from one value to the other, which an ADD composes; from
  // zero to zero it is the identity (no change).
  static RKQuaternion Delta(const RKQuaternion& to, const RKQuaternion& from) {
    RKQuaternion delta;
    delta.Identity();
    if (to.w != 0.0f || to.q1 != 0.0f || to.q2 != 0.0f || to.q3 != 0.0f) delta.Difference(to, from);
    return delta;
  }

 private:
  static int _getValueAtTime(lua_State* L);
  static int _setKey(lua_State* L);
};
