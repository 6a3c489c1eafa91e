/*
 * Drives eased changes to node attributes from a timer. Links are reserved, then filled by SetLink
 * or from script arguments through ParseForMove and ParseForSeek, and StartAndPush sets the span
 * and starts the timer. Each update samples span progress before and after the timer advances,
 * then adds the eased difference to every linked destination as an ADD operation.
 */
#include "sim/KAMOEaseDriver.h"

#include "util/RKFloat.h"

KAMOEaseDriver::~KAMOEaseDriver() { ReleaseLinks(); }

void KAMOEaseDriver::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOTimer::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"reserveLinks", &_reserveLinks},
      {"setLink", &_setLink},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

void KAMOEaseDriver::ReleaseLinks() {
  for (KAMOEaseDriverLink& link : links_) {
    // Drops each link's node references before the array is cleared.
    link.source.Set(*this, nullptr);
    link.destination.Set(*this, nullptr);
  }
  links_.Clear();
}

void KAMOEaseDriver::ReserveLinks(uint32_t count) {
  ReleaseLinks();
  links_.Init(count);
}

void KAMOEaseDriver::SetLink(uint32_t index, KAMONode* destination, uint32_t attrId, float delta, uint32_t mode) {
  if (index >= links_.Size()) return;
  KAMOEaseDriverLink& link = links_[index];
  link.source.Set(*this, nullptr);
  link.sourceAttr = KAMOAttrOp::NULL_ATTR;
  link.destination.Set(*this, destination);
  link.destinationAttr = attrId;
  link.start = 0.0f;
  // With no source, OnUpdate treats this link as an offset of delta.
  link.end = delta;
  link.mode = mode;
}

void KAMOEaseDriver::SetLink(uint32_t index, KAMONode* destination, uint32_t destinationAttr, KAMONode* source,
                             uint32_t sourceAttr, uint32_t mode) {
  if (index >= links_.Size()) return;
  KAMOEaseDriverLink& link = links_[index];
  link.source.Set(*this, source);
  link.sourceAttr = sourceAttr;
  link.destination.Set(*this, destination);
  link.destinationAttr = destinationAttr;
  link.mode = mode;
  // Both ends are sampled now and default to 0. OnUpdate keeps refreshing end from the source.
  link.start = destination ? destination->GetAttrValue(destinationAttr, 0.0f) : 0.0f;
  link.end = source ? source->GetAttrValue(sourceAttr, 0.0f) : 0.0f;
}

template <typename Arg, typename ValueOf>
uint32_t KAMOEaseDriver::MakeLinks(KAMONode* target, uint32_t mode, std::initializer_list<Arg> args, ValueOf valueOf) {
  // Two passes make the reserve exactly the non-zero count. Values (5, 0, -2) make two links: link
  // 0 moves the first attribute by 5 and link 1 moves the third by -2. valueOf runs twice per
  // argument.
  uint32_t count = 0;
  for (uint32_t i = 0; i < args.size(); ++i) {
    if (valueOf(i) != 0.0f) ++count;
  }
  // When every value is zero, this returns before ReserveLinks, so the existing links stay.
  if (count == 0) return 0;
  ReserveLinks(count);
  uint32_t link = 0;
  for (uint32_t i = 0; i < args.size(); ++i) {
    float value = valueOf(i);
    if (value != 0.0f) SetLink(link++, target, args.begin()[i].attrId, value, mode);
  }
  return count;
}

uint32_t KAMOEaseDriver::ParseForMove(KAMOLuaState& state, int first, KAMONode* target, uint32_t mode,
                                      std::initializer_list<KAMOEaseMoveArg> args) {
  return MakeLinks(target, mode, args, [&](uint32_t i) {
    return state.GetFloat(first + static_cast<int>(i), static_cast<float>(args.begin()[i].fallback));
  });
}

uint32_t KAMOEaseDriver::ParseForSeek(KAMOLuaState& state, int first, KAMONode* target, uint32_t mode,
                                      std::initializer_list<KAMOEaseSeekArg> args) {
  return MakeLinks(target, mode, args, [&](uint32_t i) {
    const KAMOEaseSeekArg& arg = args.begin()[i];
    float goal = state.GetFloat(first + static_cast<int>(i), static_cast<float>(arg.fallback));
    // A goal of 10 with a current value of 4 gives a delta of 6, and a goal equal to the current
    // value makes no link.
    return goal - static_cast<float>(arg.current);
  });
}

void KAMOEaseDriver::StartAndPush(KAMOLuaState& state, float length) {
  SetSpan(length);
  Start();
  PushUserdata(state);
}

float KAMOEaseDriver::SpanProgress(float cycle) const {
  // A span without length moves nothing (instead of dividing by zero).
  if (GetSpanLength() == 0.0f) return 0.0f;
  // A normalized time of 2.3 in cycle 2 gives 0.3.
  return RKFloat::Clamp(GetNormalizedTime() - cycle, 0.0f, 1.0f);
}

void KAMOEaseDriver::OnUpdate(float step) {
  float c0 = GetCycle();
  float t0 = SpanProgress(c0);
  KAMOTimer::OnUpdate(step);
  // A zero step still lets the timer update but moves nothing.
  if (step == 0.0f) return;
  float c1 = GetCycle();
  float t1 = SpanProgress(c1);

  for (uint32_t i = 0; i < links_.Size(); ++i) {
    KAMOEaseDriverLink& link = links_[i];
    KAMONode* destination = link.destination.Get();
    if (!destination) continue;
    float delta = 0.0f;
    if (link.source) {
      // Source links rest while the time runs backward.
      if (!(GetDirection() > 0.0f)) continue;
      // Once the cycle reaches 1, progress is taken as 1, which holds the link at the source
      // value.
      float ta = c0 >= 1.0f ? 1.0f : t0;
      float tb = c1 >= 1.0f ? 1.0f : t1;
      float a = RKEase::Interpolate(link.mode, link.start, link.end, ta);
      // a uses the old end and b the refreshed one, so delta covers both the eased progress and
      // any move of the source in the meantime.
      link.end = link.source->GetAttrValue(link.sourceAttr, link.end);
      float b = RKEase::Interpolate(link.mode, link.start, link.end, tb);
      delta = b - a;
    } else {
      float d = link.end - link.start;
      if (d == 0.0f) continue;
      // Each whole cycle adds d. Going from cycle 0 at 0.8 to cycle 1 at 0.1 gives d + ease(0.1) -
      // ease(0.8).
      float p0 = link.start + d * c0 + RKEase::Interpolate(link.mode, 0.0f, d, t0);
      float p1 = link.start + d * c1 + RKEase::Interpolate(link.mode, 0.0f, d, t1);
      delta = p1 - p0;
    }
    if (delta == 0.0f) continue;
    KAMOAttrOp op;
    op.SetValue(delta);
    destination->HandleAttrOp(link.destinationAttr, op, KAMOAttrOp::ADD);
    destination->MarkDirty();
  }
}

// reserveLinks(count = 0): drops every link first
int KAMOEaseDriver::_reserveLinks(lua_State* L) {
  KAMO_LUA_SETUP(KAMOEaseDriver, "UN")
  self->ReserveLinks(state.GetU32(2, 0));
  return 0;
}

// setLink(index, destination, attrId = 0, delta = 0, mode = SMOOTH), or
// setLink(index, destination, attrId, source, sourceAttrId = none, mode = SMOOTH); index from 1
int KAMOEaseDriver::_setLink(lua_State* L) {
  KAMO_LUA_SETUP(KAMOEaseDriver, "UNUN")
  KAMONode* destination = state.GetObject<KAMONode>(3, true);
  if (!destination) return 0;
  // Scripts count from 1. An index of 0 wraps to the largest value, and SetLink ignores it.
  uint32_t index = state.GetU32(2, 1) - 1;
  uint32_t attrId = state.GetU32(4, 0);
  // A node at argument 5 selects the source overload. Otherwise argument 5 is read as the delta.
  if (KAMONode* source = state.GetObject<KAMONode>(5, true)) {
    self->SetLink(index, destination, attrId, source, state.GetU32(6, KAMOAttrOp::NULL_ATTR),
                  state.GetU32(7, RKEase::SMOOTH));
  } else {
    self->SetLink(index, destination, attrId, state.GetFloat(5, 0.0f), state.GetU32(6, RKEase::SMOOTH));
  }
  return 0;
}
