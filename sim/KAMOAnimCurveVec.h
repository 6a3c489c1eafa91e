#pragma once

#include "script/KAMOLuaClass.h"
#include "sim/KAMOAnimCurveBase.h"
#include "util/RKMetaVec.h"

// A curve of 3-D vectors, eased component by component.
class KAMOAnimCurveVec : public virtual KAMOAnimCurveBase {
  KAMO_LUA_FACTORY_CLASS(KAMOAnimCurveVec)

 public:
  using Vec = RKMetaVec3D<float>;
  using KAMOAnimCurveBase::GetValue;

  KAMOAnimCurveVec() { value_.Init(0.0f, 0.0f, 0.0f); }
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  Vec GetCurveValue(const KAMOAnimKeySpan& span) const;
  Vec GetValue(float t) const { return GetCurveValue(GetSpan(t)); }
  // Last key's value - first key's; zero with fewer than 2 keys.
  Vec GetValueRange() const;

  void ApplyValueAttrOp(KAMOAttrOp& op, uint32_t opCode) override;
  void GetDelta(KAMOAttrOp& out, const KAMOAnimKeySpan& span0, const KAMOAnimKeySpan& span1) override;
  void GetValue(KAMOAttrOp& out, const KAMOAnimKeySpan& span) override { out.SetValue(GetCurveValue(span)); }
  void GetZero(KAMOAttrOp& out) override { out.SetValue(Zero()); }
  bool ReserveSamples(uint32_t count) override;

 protected:
  void OnRecompute() override { value_ = GetCurveValue(GetSpan(GetCurveTime())); }

 private:
  static Vec Zero() { return Vec{0.0f, 0.0f, 0.0f}; }

  static int _getValueAtTime(lua_State* L);
  static int _setKey(lua_State* L);

  RKLeanArray<Vec> samples_;
  Vec value_;
};
