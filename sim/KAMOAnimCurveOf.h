#pragma once

#include "sim/KAMOAnimCurveBase.h"
#include "util/RKLeanArray.h"

// What the quaternion and vector curves share: one sample per key, the
// curve's current value as its attribute, ranges and deltas as differences.
// Curve supplies GetCurveValue(span), a static Zero() and a static
// Delta(to, from) that an ADD op of the value kind undoes.
template <typename Value, typename Curve>
class KAMOAnimCurveOf : public virtual KAMOAnimCurveBase {
 public:
  using KAMOAnimCurveBase::GetValue;

  Value GetValue(float t) const { return AsCurve().GetCurveValue(GetSpan(t)); }
  // Sets the value stored for a key; an index outside the keys changes nothing.
  void SetSample(uint32_t index, const Value& value) {
    if (index < samples_.Size()) samples_[index] = value;
  }
  // Last key's value - first key's; zero with fewer than 2 keys.
  Value GetValueRange() const {
    uint32_t count = samples_.Size();
    if (!HasSamples(count) || count < 2) return Curve::Zero();
    Value range = samples_[count - 1];
    range.Sub(samples_[0]);
    return range;
  }

  void ApplyValueAttrOp(KAMOAttrOp& op, uint32_t opCode) override {
    value_ = op.Apply(value_, opCode, KAMOAttrOp::ATTR_READ_WRITE);
  }
  // What an ADD of the value kind takes from one span to the other.
  void GetDelta(KAMOAttrOp& out, const KAMOAnimKeySpan& span0, const KAMOAnimKeySpan& span1) override {
    out.SetValue(Curve::Delta(AsCurve().GetCurveValue(span1), AsCurve().GetCurveValue(span0)));
  }
  void GetValue(KAMOAttrOp& out, const KAMOAnimKeySpan& span) override { out.SetValue(AsCurve().GetCurveValue(span)); }
  // The delta that changes nothing.
  void GetZero(KAMOAttrOp& out) override { out.SetValue(Curve::Delta(Curve::Zero(), Curve::Zero())); }
  bool ReserveSamples(uint32_t count) override {
    samples_.Init(count);
    for (Value& sample : samples_) sample = Curve::Zero();
    return samples_.Size() == count;
  }

 protected:
  void OnRecompute() override { value_ = AsCurve().GetCurveValue(GetSpan(GetCurveTime())); }
  const Curve& AsCurve() const { return static_cast<const Curve&>(*this); }

  RKLeanArray<Value> samples_;
  Value value_;
};
