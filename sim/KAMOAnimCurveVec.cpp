/*
 * Evaluates 3-D vector curves. GetCurveValue eases x, y and z separately from a key's sample
 * toward the next, using the key's mode, fraction and weight. It then adds the last-minus-first
 * range once per APPEND cycle. Script keys store their x, y and z at the index that
 * SetKeyFromScript accepted.
 */
#include "sim/KAMOAnimCurveVec.h"

void KAMOAnimCurveVec::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOAnimCurveBase::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getValueAtTime", &_getValueAtTime},
      {"setKey", &_setKey},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

KAMOAnimCurveVec::Vec KAMOAnimCurveVec::GetCurveValue(const KAMOAnimKeySpan& span) const {
  uint32_t count = samples_.Size();
  // Unequal key and sample counts, or a span with no key, give the zero vector.
  if (!HasSamples(count) || span.key >= count) return Zero();
  Vec value = samples_[span.key];
  if (span.fraction > 0.0f) {
    const KAMOAnimKey& key = GetKey(span.key);
    const Vec& next = samples_[span.key + 1];
    value.Init(RKEase::InterpolateWeighted(key.mode, value.x, next.x, span.fraction, key.weight),
               RKEase::InterpolateWeighted(key.mode, value.y, next.y, span.fraction, key.weight),
               RKEase::InterpolateWeighted(key.mode, value.z, next.z, span.fraction, key.weight));
  }
  if (span.cycle != 0.0f) {
    Vec range = GetValueRange();
    range.Scale(span.cycle);
    // Example: samples running from (0,0,0) to (1,2,0) with cycle 3 add (3,6,0).
    value.Add(range);
  }
  return value;
}

// getValueAtTime(time = 0) -> x, y, z
int KAMOAnimCurveVec::_getValueAtTime(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAnimCurveVec, "UN")
  Vec value = self->GetValue(state.GetFloat(2, 0.0f));
  state.PushFloat(value.x);
  state.PushFloat(value.y);
  state.PushFloat(value.z);
  return 3;
}

// setKey(index, time = 0, x = 0, y = 0, z = 0, mode = SMOOTH, weight = 1); index from 1
int KAMOAnimCurveVec::_setKey(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAnimCurveVec, "UNNNN")
  if (!self->SetKeyFromScript(state, 7)) return 0;
  // Stored at the same 0-based slot that SetKeyFromScript checked.
  self->SetSample(state.GetU32(2, 1) - 1,
                  Vec{state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f), state.GetFloat(6, 0.0f)});
  return 0;
}
