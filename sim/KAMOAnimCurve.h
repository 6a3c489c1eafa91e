#pragma once

#include "script/KAMOLuaClass.h"
#include "sim/KAMOAnimCurveBase.h"

// A curve of numbers: each key's value eases into the next key's by the
// key's mode and weight. Timers fire their keyframe events from its keys.
class KAMOAnimCurve : public virtual KAMOAnimCurveBase {
  KAMO_LUA_FACTORY_CLASS(KAMOAnimCurve)

 public:
  using KAMOAnimCurveBase::GetValue;
  // Drawing goes through the graphics device, which lives above the
  // simulation: the drawing module installs the function at start-up.
  using DrawFunc = void (*)(const KAMOAnimCurve& curve, uint32_t resolution);
  static void SetDrawFunc(DrawFunc draw) { drawFunc_ = draw; }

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
  // A line strip of resolution segments from time 0 to the length.
  void Draw(uint32_t resolution) override {
    if (drawFunc_) drawFunc_(*this, resolution);
  }

 protected:
  void OnRecompute() override { value_ = GetCurveValue(GetSpan(GetCurveTime())); }

 private:
  static int _getValueAtTime(lua_State* L);
  static int _setKey(lua_State* L);

  static inline DrawFunc drawFunc_ = nullptr;

  RKLeanArray<float> samples_;
  float value_ = 0.0f;
};
