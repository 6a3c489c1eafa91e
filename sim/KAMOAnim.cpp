/*
 * Plays linked curves into node attributes as the timer advances. OnUpdate records the time before
 * the timer's step and hands that range to ApplyRange. ApplyRange sets absolute links to the
 * curve's value at the end time and adds each relative link's change over the range. Links hold
 * retained references to curve and target, which ClearLinks releases on a reset or on destruction.
 * The length only grows as curves are linked, and the timer's span end follows it.
 */
#include "sim/KAMOAnim.h"

#include <algorithm>

KAMOAnim::~KAMOAnim() { ClearLinks(); }

void KAMOAnim::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOTimer::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"apply", &_apply},     {"getLength", &_getLength}, {"reserveLinks", &_reserveLinks},
      {"setLink", &_setLink}, {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

void KAMOAnim::ClearLinks() {
  for (KAMOAnimLink& link : links_) {
    link.curve.Set(*this, nullptr);
    link.target.Set(*this, nullptr);
  }
  links_.Clear();
}

void KAMOAnim::ReserveLinks(uint32_t count) {
  ClearLinks();
  links_.Init(count);
}

void KAMOAnim::SetLink(uint32_t index, KAMOAnimCurveBase* curve, KAMONode* target, uint32_t attrId, bool relative) {
  // An index past the reserved slots, a null target or an attribute the target rejects leaves the
  // slot as it was; a null curve is stored but leaves the length alone.
  if (index >= links_.Size() || !target || !target->CheckAttr(attrId)) return;
  KAMOAnimLink& link = links_[index];
  link.curve.Set(*this, curve);
  link.target.Set(*this, target);
  link.attrId = attrId;
  link.relative = relative;
  if (!curve) return;
  // The length never shrinks: linking curves of length 2, then 5, then 3 leaves 5.
  length_ = std::max(length_, curve->GetLength());
  SetSpan(GetSpanStart(), length_);
}

void KAMOAnim::Apply(float t) {
  KAMOAttrOp op;
  for (KAMOAnimLink& link : links_) {
    if (!link.curve || !link.target) continue;
    // A single time carries no change, so relative links get no value here and are only marked
    // dirty.
    if (!link.relative) {
      link.curve->GetValue(op, t);
      link.target->HandleAttrOp(link.attrId, op, KAMOAttrOp::SET);
    }
    link.target->MarkDirty();
  }
}

void KAMOAnim::ApplyRange(float t0, float t1) {
  // Equal times mean no change, so only absolute links are set, through Apply.
  if (t0 == t1) {
    Apply(t0);
    return;
  }
  KAMOAttrOp op;
  for (KAMOAnimLink& link : links_) {
    if (!link.curve || !link.target) continue;
    if (link.relative) {
      link.curve->GetDelta(op, t0, t1);
      link.target->HandleAttrOp(link.attrId, op, KAMOAttrOp::ADD);
    } else {
      link.curve->GetValue(op, t1);
      link.target->HandleAttrOp(link.attrId, op, KAMOAttrOp::SET);
    }
    link.target->MarkDirty();
  }
}

void KAMOAnim::OnUpdate(float step) {
  float t0 = GetTime();
  DoStep(step);
  ApplyRange(t0, GetTime());
}

// apply(t0 = 0, t1 = t0): the values at t0, or each link's change from t0 to t1
int KAMOAnim::_apply(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAnim, "U")
  float t0 = state.GetFloat(2, 0.0f);
  self->ApplyRange(t0, state.GetFloat(3, t0));
  return 0;
}

// getLength() -> the longest linked curve's length
int KAMOAnim::_getLength(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAnim, "U")
  state.PushFloat(self->length_);
  return 1;
}

// reserveLinks(count = 0): drops every link; the length stays
int KAMOAnim::_reserveLinks(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAnim, "UN")
  self->ReserveLinks(state.GetU32(2, 0));
  return 0;
}

// setLink(index, curve, target, attrId = 0, relative = false); index from 1
int KAMOAnim::_setLink(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAnim, "UNUUN")
  KAMOAnimCurveBase* curve = state.GetObject<KAMOAnimCurveBase>(3, true);
  KAMONode* target = state.GetObject<KAMONode>(4, true);
  if (!target) return 0;
  // Script index 1 maps to slot 0; index 0 wraps to UINT32_MAX, which SetLink ignores.
  self->SetLink(state.GetU32(2, 1) - 1, curve, target, state.GetU32(5, 0), state.GetBoolean(6, false));
  return 0;
}
