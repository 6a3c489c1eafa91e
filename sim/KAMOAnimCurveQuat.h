#pragma once

#include "script/KAMOLuaClass.h"
#include "sim/KAMOAnimCurveBase.h"
#include "util/RKQuaternion.h"

// A curve of rotations, keyed by Euler angles in degrees and eased by
// spherical interpolation.
class KAMOAnimCurveQuat : public virtual KAMOAnimCurveBase {
  KAMO_LUA_FACTORY_CLASS(KAMOAnimCurveQuat)

 public:
  using KAMOAnimCurveBase::GetValue;

  KAMOAnimCurveQuat() { value_.Identity(); }
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  RKQuaternion GetCurveValue(const KAMOAnimKeySpan& span) const;
  RKQuaternion GetValue(float t) const { return GetCurveValue(GetSpan(t)); }
  // Last key's value - first key's, component-wise; zero with fewer than 2 keys.
  RKQuaternion GetValueRange() const;

  void ApplyValueAttrOp(KAMOAttrOp& op, uint32_t opCode) override;
  void GetDelta(KAMOAttrOp& out, const KAMOAnimKeySpan& span0, const KAMOAnimKeySpan& span1) override;
  void GetValue(KAMOAttrOp& out, const KAMOAnimKeySpan& span) override { out.SetValue(GetCurveValue(span)); }
  void GetZero(KAMOAttrOp& out) override { out.SetValue(Zero()); }
  bool ReserveSamples(uint32_t count) override;

 protected:
  void OnRecompute() override { value_ = GetCurveValue(GetSpan(GetCurveTime())); }

 private:
  // All four components 0: the zero of the kind, not the identity.
  static RKQuaternion Zero() { return RKQuaternion{0.0f, 0.0f, 0.0f, 0.0f}; }

  static int _getValueAtTime(lua_State* L);
  static int _setKey(lua_State* L);

  RKLeanArray<RKQuaternion> samples_;
  RKQuaternion value_;
};
