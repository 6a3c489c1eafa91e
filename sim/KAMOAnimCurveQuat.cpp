/*
 * Evaluates rotation curves. GetCurveValue slerps from a key's quaternion to the next by the key's
 * eased fraction. For APPEND cycles it adds the last-minus-first range, scaled by the cycle, to
 * each component. Script keys arrive as Euler angles and are converted before they are stored.
 */
#include "sim/KAMOAnimCurveQuat.h"

void KAMOAnimCurveQuat::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOAnimCurveBase::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getValueAtTime", &_getValueAtTime},
      {"setKey", &_setKey},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

RKQuaternion KAMOAnimCurveQuat::GetCurveValue(const KAMOAnimKeySpan& span) const {
  uint32_t count = samples_.Size();
  // Unequal key and sample counts, or a span with no key, give the all-zero quaternion.
  if (!HasSamples(count) || span.key >= count) return Zero();
  RKQuaternion value = samples_[span.key];
  if (span.fraction > 0.0f) {
    const KAMOAnimKey& key = GetKey(span.key);
    // The ease shapes the fraction first, and the slerp then blends the two rotations by it.
    value.Slerp(samples_[span.key], samples_[span.key + 1], RKEase::CurveWeighted(key.mode, span.fraction, key.weight));
  }
  if (span.cycle != 0.0f) {
    RKQuaternion range = GetValueRange();
    range.Scale(span.cycle);
    // The cycle's range is added component by component, not composed as a rotation.
    value.Set(value.w + range.w, value.q1 + range.q1, value.q2 + range.q2, value.q3 + range.q3);
  }
  return value;
}

// getValueAtTime(time = 0) -> the rotation's Euler angles x, y, z in degrees
int KAMOAnimCurveQuat::_getValueAtTime(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAnimCurveQuat, "UN")
  float x, y, z;
  self->GetValue(state.GetFloat(2, 0.0f)).GetEuler(x, y, z);
  state.PushFloat(x);
  state.PushFloat(y);
  state.PushFloat(z);
  return 3;
}

// setKey(index, time = 0, x = 0, y = 0, z = 0, mode = SMOOTH, weight = 1): angles in degrees; index from 1
int KAMOAnimCurveQuat::_setKey(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAnimCurveQuat, "UNNNN")
  if (!self->SetKeyFromScript(state, 7)) return 0;
  RKQuaternion sample = Zero();
  sample.SetEuler(state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f), state.GetFloat(6, 0.0f));
  // This is the same 0-based slot that SetKeyFromScript just checked.
  self->SetSample(state.GetU32(2, 1) - 1, sample);
  return 0;
}
