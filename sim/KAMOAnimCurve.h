#pragma once

#include "script/KAMOLuaClass.h"
#include "sim/KAMOAnimCurveBase.h"

// A curve of numbers: each key's value eases into the next key's by the
// key's mode and weight. Timers fire their keyframe events from its keys.
class KAMOAnimCurve : public virtual KAMOAnimCurveBase {
  KAMO_LUA_FACTORY_CLASS(KAMOAnimCurve)

 public:
  using KAMOAnimCurveBase::GetValue;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  float GetCurveValue(const KAMOAnimKeySpan& span) const;
  float GetValue(float t) const { return GetCurveValue(GetSpan(t)); }
  // The value stored for a key; 0 for an index outside the keys.
  float GetSample(uint32_t index) const;
  // Sets the value stored for a key; an index outside the keys changes nothing.
  void SetSample(uint32_t index, float value) {
    if (index < samples_.Size()) samples_[index] = value;
  }

  void ApplyValueAttrOp(KAMOAttrOp& op, uint32_t opCode) override;
  void GetDelta(KAMOAttrOp& out, const KAMOAnimKeySpan& span0, const KAMOAnimKeySpan& span1) override;
  void GetValue(KAMOAttrOp& out, const KAMOAnimKeySpan& span) override;
  void GetZero(KAMOAttrOp& out) override { out.SetValue(0.0f); }
  bool ReserveSamples(uint32_t count) override;

 protected:
  void OnRecompute() override { value_ = GetCurveValue(GetSpan(GetCurveTime())); }

 private:
  static int _getValueAtTime(lua_State* L);
  static int _setKey(lua_State* L);

  RKLeanArray<float> samples_;
  float value_ = 0.0f;
};
