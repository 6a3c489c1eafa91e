/*
 * Keeps the keys that every curve kind shares and turns a time into a span. WrapTime folds the
 * time into the keys' range by the wrap mode, SearchKeys finds the key at or before it, and
 * GetSpan adds the fraction toward the next key. The value subclasses read their samples at that
 * span. HandleAttrOp exposes the curve's own time and its current value as node attributes.
 * ReserveKeys sizes keys and samples together and empties both if either falls short.
 */
#include "sim/KAMOAnimCurveBase.h"

#include <cmath>
#include <utility>

#include "script/KAMOLogMgr.h"
#include "util/RKFloat.h"

namespace {
// A folded time this close to the one asked for is taken as asked.
constexpr float kSnapDistance = 0.00001f;
}  // namespace

void KAMOAnimCurveBase::RegisterClassTable(KAMOLuaState& state) {
  KAMONode::RegisterClassTable(state);
  state.SetFields({
      {"ATTR_TIME", IdOf<KAMOAnimCurveBase>(ATTR_TIME)},
      {"ATTR_VALUE", IdOf<KAMOAnimCurveBase>(ATTR_VALUE)},
      {"CLAMP", CLAMP},
      {"WRAP", WRAP},
      {"MIRROR", MIRROR},
      {"APPEND", APPEND},
  });
}

void KAMOAnimCurveBase::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMONode::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getLength", &_getLength},
      {"reserveKeys", &_reserveKeys},
      {"setWrapMode", &_setWrapMode},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

bool KAMOAnimCurveBase::HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) {
  // Ids not packed with this class's type id return false.
  if (!KAMOAttrOp::BelongsTo(attrId, KAMOTypeID<KAMOAnimCurveBase>::GetID())) return false;
  switch (KAMOAttrOp::IndexOf(attrId)) {
    case ATTR_TIME:
      time_ = op.Apply(time_, opCode, KAMOAttrOp::ATTR_READ_WRITE);
      return true;
    case ATTR_VALUE:
      ApplyValueAttrOp(op, opCode);
      return true;
    default:
      return false;
  }
}

float KAMOAnimCurveBase::GetLength() const {
  uint32_t count = keys_.Size();
  return count ? keys_[count - 1].time - keys_[0].time : 0.0f;
}

void KAMOAnimCurveBase::SetKey(uint32_t index, float time, uint32_t mode, float weight) {
  if (index >= keys_.Size()) return;
  keys_[index] = KAMOAnimKey{time, mode, weight};
}

void KAMOAnimCurveBase::ReserveKeys(uint32_t count) {
  keys_.Init(count);
  // If either array falls short of count, both are emptied, so keys and samples stay the same size
  // that HasSamples checks.
  if (keys_.Size() == count && ReserveSamples(count)) return;
  keys_.Clear();
  ReserveSamples(0);
}

uint32_t KAMOAnimCurveBase::FindKeyFrame(float t) const {
  uint32_t count = keys_.Size();
  // Unlike SearchKeys, which clamps, this rejects times outside the keys.
  if (count == 0 || t < keys_[0].time || t > keys_[count - 1].time) return kNoKey;
  return SearchKeys(t);
}

// Bisection; an exact match ends the search at the matching key it meets.
uint32_t KAMOAnimCurveBase::SearchKeys(float t) const {
  uint32_t count = keys_.Size();
  if (t < keys_[0].time) return 0;
  if (t > keys_[count - 1].time) return count - 1;
  uint32_t lo = 0;
  uint32_t hi = count - 1;
  // Example: keys at 0, 1, 2, 3 and t = 1.5: mid 1 moves lo to 1, mid 2 moves hi to 2, and the
  // loop ends with lo 1 and hi 2.
  while (hi - lo > 1) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (t > keys_[mid].time) {
      lo = mid;
    } else if (t == keys_[mid].time) {
      return mid;
    } else {
      hi = mid;
    }
  }
  // hi is chosen only when t has reached it; in the example key 2 lies after 1.5, so key 1 is
  // returned.
  return keys_[hi].time <= t ? hi : lo;
}

float KAMOAnimCurveBase::WrapTime(float t, float& cycle) const {
  cycle = 0.0f;
  if (keys_.Size() == 0) return t;
  float first = keys_[0].time;
  float length = GetLength();
  // All keys share one time, so every t maps to it.
  if (length == 0.0f) return first;
  // u counts spans from the first key: keys from 2 to 6 and t = 11 give u = 2.25.
  float u = (t - first) / length;
  float fraction = 0.0f;
  switch (wrapMode_) {
    case CLAMP:
      fraction = RKFloat::Clamp(u, 0.0f, 1.0f);
      break;
    case WRAP:
      // In the example the fraction is 0.25, so the wrapped time is 3.
      fraction = u - std::floor(u);
      break;
    case MIRROR: {
      float whole = std::floor(u);
      float part = u - whole;
      // Odd whole spans run backward: u = 1.25 gives fraction 0.75, a wrapped time of 5.
      fraction = std::fmod(whole, 2.0f) != 0.0f ? 1.0f - part : part;
      break;
    }
    case APPEND:
      fraction = u - std::floor(u);
      // As WRAP, but cycle records the whole spans passed (2 in the example) so the value can add
      // the range that many times.
      cycle = std::floor(u);
      break;
    // Any other mode leaves the fraction at 0, which maps every time to the first key.
    default:
      break;
  }
  float wrapped = fraction * length + first;
  // Keeps t exactly when folding changed it only by rounding, so a time on a key still equals that
  // key's time in SearchKeys and GetSpan.
  return std::fabs(wrapped - t) < kSnapDistance ? t : wrapped;
}

KAMOAnimKeySpan KAMOAnimCurveBase::GetSpan(float t) const {
  KAMOAnimKeySpan span;
  uint32_t count = keys_.Size();
  if (count == 0) return span;
  float wrapped = WrapTime(t, span.cycle);
  uint32_t key = SearchKeys(wrapped);
  span.key = key;
  const KAMOAnimKey& at = keys_[key];
  // There is no fraction on the last key, on a FLAT key, exactly on a key, or when the next key is
  // not later. Example: keys at 2 and 6 with wrapped time 3 give a fraction of 0.25.
  if (key + 1 < count && at.mode != RKEase::FLAT && wrapped != at.time && keys_[key + 1].time > at.time) {
    span.fraction = (wrapped - at.time) / (keys_[key + 1].time - at.time);
  }
  return span;
}

void KAMOAnimCurveBase::GetDelta(KAMOAttrOp& out, float t0, float t1) {
  // Equal times or fewer than two keys give the kind's no-change delta.
  if (t0 == t1 || keys_.Size() < 2) {
    GetZero(out);
    return;
  }
  GetDelta(out, GetSpan(t0), GetSpan(t1));
}

bool KAMOAnimCurveBase::SetKeyFromScript(KAMOLuaState& state, uint32_t modeIndex) {
  // Script index 0 wraps to UINT32_MAX and fails the check.
  uint32_t index = state.GetU32(2, 1) - 1;
  if (!kamo_check_index(index, keys_.Size(), &state)) return false;
  SetKey(index, state.GetFloat(3, 0.0f), state.GetU32(modeIndex, RKEase::SMOOTH), state.GetFloat(modeIndex + 1, 1.0f));
  return true;
}

// getLength() -> last key's time - first key's time
int KAMOAnimCurveBase::_getLength(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAnimCurveBase, "U")
  state.PushFloat(self->GetLength());
  return 1;
}

// reserveKeys(count = 0): every key and value is discarded first
int KAMOAnimCurveBase::_reserveKeys(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAnimCurveBase, "UN")
  self->ReserveKeys(state.GetU32(2, 0));
  return 0;
}

// setWrapMode(mode = CLAMP)
int KAMOAnimCurveBase::_setWrapMode(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAnimCurveBase, "U")
  self->SetWrapMode(state.GetU32(2, CLAMP));
  return 0;
}
