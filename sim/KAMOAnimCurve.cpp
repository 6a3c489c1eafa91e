/*
 * Evaluates a float curve. The base class's GetSpan finds the key and fraction for a time, and
 * GetCurveValue eases from that key's sample to the next, then adds the whole range once per
 * APPEND cycle. One sample is stored per key, sized by ReserveSamples when the base reserves keys.
 */
#include "sim/KAMOAnimCurve.h"

void KAMOAnimCurve::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOAnimCurveBase::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getValueAtTime", &_getValueAtTime},
      {"setKey", &_setKey},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

float KAMOAnimCurve::GetCurveValue(const KAMOAnimKeySpan& span) const {
  uint32_t count = samples_.Size();
  // Keys and samples of unequal count, or a span with no key, read as 0.
  if (!HasSamples(count) || span.key >= count) return 0.0f;
  float value = samples_[span.key];
  if (span.fraction > 0.0f) {
    const KAMOAnimKey& key = GetKey(span.key);
    value = RKEase::InterpolateWeighted(key.mode, value, samples_[span.key + 1], span.fraction, key.weight);
  }
  // Example: samples running from 1 to 4 with cycle 2 add 2 × 3 = 6 to the eased value.
  if (span.cycle != 0.0f && count >= 2) value = span.cycle * (samples_[count - 1] - samples_[0]) + value;
  return value;
}

float KAMOAnimCurve::GetSample(uint32_t index) const {
  return index < GetKeyCount() && index < samples_.Size() ? samples_[index] : 0.0f;
}

void KAMOAnimCurve::ApplyValueAttrOp(KAMOAttrOp& op, uint32_t opCode) {
  value_ = op.Apply(value_, opCode, KAMOAttrOp::ATTR_READ_WRITE);
}

void KAMOAnimCurve::GetDelta(KAMOAttrOp& out, const KAMOAnimKeySpan& span0, const KAMOAnimKeySpan& span1) {
  out.SetValue(GetCurveValue(span1) - GetCurveValue(span0));
}

void KAMOAnimCurve::GetValue(KAMOAttrOp& out, const KAMOAnimKeySpan& span) { out.SetValue(GetCurveValue(span)); }

bool KAMOAnimCurve::ReserveSamples(uint32_t count) {
  samples_.Init(count);
  // Every sample is set to 0, so keys not yet given a value read 0.
  for (float& sample : samples_) sample = 0.0f;
  return samples_.Size() == count;
}

// getValueAtTime(time = 0) -> the value
int KAMOAnimCurve::_getValueAtTime(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAnimCurve, "UN")
  state.PushFloat(self->GetValue(state.GetFloat(2, 0.0f)));
  return 1;
}

// setKey(index, time = 0, value = 0, mode = SMOOTH, weight = 1); index from 1
int KAMOAnimCurve::_setKey(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAnimCurve, "UNN")
  if (self->SetKeyFromScript(state, 5)) self->SetSample(state.GetU32(2, 1) - 1, state.GetFloat(4, 0.0f));
  return 0;
}
