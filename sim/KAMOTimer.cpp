/*
 * Advances a timer's time through its span each step and turns what it crosses into script events.
 * DoStep moves the time by step, speed and direction, then hands off by mode: NORMAL and REVERSE
 * clamp and stop at their far end, the loop and continue modes fold the time back into the span,
 * and PING_PONG reflects it off the ends. Each wrap or bounce fires end-span, loop and begin-span
 * in that order, and GenerateKeyframeCallbacks reports the curve keys passed between the old and
 * new time. Very large steps are cut down to a bounded number of reported wraps by
 * SkipUnreportedWraps, which still counts the rest. SetTime places the time by the same mode rules
 * but fires no event.
 */
#include "sim/KAMOTimer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "script/KAMOHold.h"
#include "script/KAMOScriptCall.h"
#include "sim/KAMOAnimCurve.h"
#include "util/RKFloat.h"

namespace {

// A time this close to the one asked for is taken as asked.
constexpr float kSnapDistance = 0.00001f;

// Finite values beyond the float range saturate instead of overflowing.
float toFloat(double value) {
  // Infinities pass through unchanged, while a finite double above FLT_MAX becomes FLT_MAX instead
  // of turning into infinity; NaN falls through both tests and stays NaN.
  if (value > FLT_MAX) return std::isinf(value) ? static_cast<float>(value) : FLT_MAX;
  if (value < -FLT_MAX) return std::isinf(value) ? static_cast<float>(value) : -FLT_MAX;
  return static_cast<float>(value);
}

}  // namespace

// Passing nullptr releases the retained curve through the same owner-aware setter that SetCurve
// uses.
KAMOTimer::~KAMOTimer() { curve_.Set(*this, nullptr); }

// Both bases are registered because KAMONode is a virtual base that KAMOAction does not register
// for this class.
void KAMOTimer::RegisterClassTable(KAMOLuaState& state) {
  KAMOAction::RegisterClassTable(state);
  KAMONode::RegisterClassTable(state);
  state.SetFields({
      {"ATTR_TIME", IdOf<KAMOTimer>(ATTR_TIME)},
      {"EVENT_TIMER_KEYFRAME", EVENT_TIMER_KEYFRAME},
      {"EVENT_TIMER_LOOP", EVENT_TIMER_LOOP},
      {"EVENT_TIMER_BEGIN_SPAN", EVENT_TIMER_BEGIN_SPAN},
      {"EVENT_TIMER_END_SPAN", EVENT_TIMER_END_SPAN},
      {"NORMAL", NORMAL},
      {"REVERSE", REVERSE},
      {"CONTINUE", CONTINUE},
      {"CONTINUE_REVERSE", CONTINUE_REVERSE},
      {"LOOP", LOOP},
      {"LOOP_REVERSE", LOOP_REVERSE},
      {"PING_PONG", PING_PONG},
  });
}

void KAMOTimer::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOAction::RegisterInstanceMethods(state);
  KAMONode::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getSpeed", &_getSpeed}, {"getTime", &_getTime}, {"getTimesExecuted", &_getTimesExecuted},
      {"setCurve", &_setCurve}, {"setMode", &_setMode}, {"setSpan", &_setSpan},
      {"setSpeed", &_setSpeed}, {"setTime", &_setTime}, {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

bool KAMOTimer::HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) {
  // Only the class-qualified id that IdOf built for ATTR_TIME matches here; the time is offered
  // for reading only, and every other id goes to the node.
  if (KAMOAttrOp::BelongsTo(attrId, KAMOTypeID<KAMOTimer>::GetID()) && KAMOAttrOp::IndexOf(attrId) == ATTR_TIME) {
    op.Apply(GetTime(), opCode, KAMOAttrOp::ATTR_READ);
    return true;
  }
  return KAMONode::HandleAttrOp(attrId, op, opCode);
}

void KAMOTimer::SetSpan(float start, float end) {
  start_ = start;
  end_ = end;
}

void KAMOTimer::SetMode(uint32_t mode) {
  mode_ = mode;
  // PING_PONG starts forward, and any mode change resets a bounce's direction.
  direction_ = (mode == REVERSE || mode == CONTINUE_REVERSE || mode == LOOP_REVERSE) ? -1.0f : 1.0f;
}

void KAMOTimer::SetCurve(KAMOAnimCurve* curve) {
  curve_.Set(*this, curve);
  MarkDirty();
}

float KAMOTimer::GetTime() const {
  // In the continue modes whole cycles are added back. For example, span 0 to 2 with cycle 3 and
  // time 0.5 gives 2 x 3 + 0.5 = 6.5.
  if (CountsCycles()) return (end_ - start_) * cycle_ + time_;
  return time_;
}

float KAMOTimer::GetNormalizedTime() const { return GetTime() / (end_ - start_); }

bool KAMOTimer::IsDone() {
  switch (mode_) {
    case NORMAL:
      // NORMAL counts as done outside [start, end) and REVERSE outside (start, end]; the wrapping
      // modes never finish by themselves.
      return time_ < start_ || time_ >= end_;
    case REVERSE:
      return time_ <= start_ || time_ > end_;
    default:
      return false;
  }
}

void KAMOTimer::OnStart() {
  // A forward timer starts at start and a reverse one at end; the begin-span event then sees zero
  // times executed.
  time_ = direction_ > 0.0f ? start_ : end_;
  cycle_ = 0.0f;
  timesExecuted_ = 0.0f;
  OnBeginSpan();
}

void KAMOTimer::SetTime(float time) {
  float length = std::fabs(end_ - start_);
  switch (mode_) {
    case NORMAL:
    case REVERSE:
      // Clamping keeps the time inside the span with no wrap, cycle or event.
      time_ = RKFloat::Clamp(time, start_, end_);
      break;
    case CONTINUE:
    case CONTINUE_REVERSE:
    case LOOP:
    case LOOP_REVERSE:
    case PING_PONG: {
      if (length == 0.0f) {
        // No span to fold the time into.
        time_ = start_;
        break;
      }
      // Folds the time into [start, start + length). For example, span 0 to 2 and time 5 give x =
      // 2.5, whole = 2 and time 1; CONTINUE stores cycle 2, so GetTime returns 5 again.
      float x = (time - start_) / length;
      float whole = std::floor(x);
      time_ = start_ + (x - whole) * length;
      if (mode_ == CONTINUE || mode_ == CONTINUE_REVERSE) {
        cycle_ = whole;
      } else {
        cycle_ = 0.0f;
      }
      // An odd number of whole spans leaves a bounce heading backward, an even one forward.
      if (mode_ == PING_PONG) direction_ = std::fmod(whole, 2.0f) != 0.0f ? -1.0f : 1.0f;
      // Keeps the requested value exactly when folding only added rounding noise.
      if (std::fabs(time_ - time) < kSnapDistance) time_ = time;
      break;
    }
    default:
      break;
  }
  MarkDirty();
}

void KAMOTimer::DoStep(float step) {
  // A zero step changes nothing and does not even mark the node dirty.
  if (step == 0.0f) return;
  float length = end_ - start_;
  // This range test relies on the enum order CONTINUE through PING_PONG.
  bool wraps = mode_ >= CONTINUE && mode_ <= PING_PONG;
  // A span that wrapping or bouncing could never leave ends the timer.
  if (length == 0.0f || (wraps && length < 0.0f)) {
    Stop();
    MarkDirty();
    return;
  }
  float t0 = time_;
  float t1 = t0 + step * speed_ * direction_;
  time_ = t1;
  switch (mode_) {
    case NORMAL:
      // The keys up to and including end fire before the end-span event, and cycle 1 makes GetTime
      // unchanged while marking the one finished pass.
      if (t1 >= end_) {
        time_ = end_;
        GenerateKeyframeCallbacks(t0, end_, true);
        cycle_ = 1.0f;
        OnEndSpan();
        Stop();
      } else {
        GenerateKeyframeCallbacks(t0, t1, false);
      }
      break;
    case REVERSE:
      // Unlike NORMAL, landing exactly on start does not finish a reverse run in this step.
      if (t1 < start_) {
        time_ = start_;
        GenerateKeyframeCallbacks(t0, start_, true);
        cycle_ = -1.0f;
        OnEndSpan();
        Stop();
      } else {
        GenerateKeyframeCallbacks(t0, t1, false);
      }
      break;
    case CONTINUE:
    case LOOP:
      StepWrapping(t0, t1);
      break;
    case CONTINUE_REVERSE:
    case LOOP_REVERSE:
      StepWrappingReverse(t0, t1);
      break;
    case PING_PONG:
      StepPingPong(t0, t1);
      break;
    default:
      break;
  }
  MarkDirty();
}

void KAMOTimer::StepWrapping(float t0, float t1) {
  if (t1 < end_) {
    GenerateKeyframeCallbacks(t0, t1, false);
    return;
  }
  GenerateKeyframeCallbacks(t0, end_, true);
  float length = end_ - start_;
  // Counts the wraps in double so a huge time does not lose the count. For example, span 0 to 1
  // and t1 = 3.2 give 3 wraps: keys from 0 to 1 fire twice inclusively, then from 0 to 0.2, ending
  // at time 0.2.
  double wraps = std::floor((static_cast<double>(time_) - start_) / length);
  SkipUnreportedWraps(start_, wraps, length, 1.0);
  // Each pass takes one span off the time, fires the wrap events and walks the keys; a pass that
  // still ends past end walks the whole span and includes end.
  for (uint32_t reported = 0; time_ >= end_ && reported < kMaxReportedWraps; ++reported) {
    time_ = time_ - length;
    if (mode_ == CONTINUE) cycle_ += 1.0f;
    FireSpanWrap();
    GenerateKeyframeCallbacks(start_, std::min(time_, end_), time_ >= end_);
  }
  // Only a time too large for its span's precision gets here.
  if (time_ >= end_) time_ = start_;
}

void KAMOTimer::StepWrappingReverse(float t0, float t1) {
  if (t1 > start_) {
    GenerateKeyframeCallbacks(t0, t1, false);
    return;
  }
  GenerateKeyframeCallbacks(t0, start_, true);
  float length = end_ - start_;
  // This mirrors the forward case, measuring from end and adding spans until the time is back
  // above start.
  double wraps = std::floor((static_cast<double>(end_) - time_) / length);
  SkipUnreportedWraps(end_, wraps, length, 1.0);
  for (uint32_t reported = 0; time_ <= start_ && reported < kMaxReportedWraps; ++reported) {
    time_ = time_ + length;
    if (mode_ == CONTINUE_REVERSE) cycle_ -= 1.0f;
    FireSpanWrap();
    GenerateKeyframeCallbacks(end_, std::max(time_, start_), time_ <= start_);
  }
  if (time_ <= start_) time_ = end_;
}

void KAMOTimer::StepPingPong(float t0, float t1) {
  if (start_ <= t1 && t1 < end_) {
    GenerateKeyframeCallbacks(t0, t1, false);
    return;
  }
  // A NaN time cannot be placed relative to either end, so the step ends here.
  if (std::isnan(t1)) return;
  // Two bounces make one round trip of twice the span, direction unchanged.
  double period = 2.0 * (static_cast<double>(end_) - start_);
  // Bounces are counted from the end the time passed, and only whole round trips are skipped, so
  // the direction after skipping is unchanged.
  float boundary = time_ >= end_ ? end_ : start_;
  double distance = std::fabs(static_cast<double>(time_) - boundary);
  SkipUnreportedWraps(boundary, std::floor(distance / period), period, 2.0);
  // Two passes beyond the bound allow for the partial round trip left after the skip.
  for (uint32_t reported = 0; reported < kMaxReportedWraps + 2; ++reported) {
    if (time_ < start_) {
      // Reflecting about start turns overshoot into distance back inside the span, and the keys
      // are walked from start toward the new time.
      time_ = 2.0f * start_ - time_;
      float to = std::min(time_, end_);
      GenerateKeyframeCallbacks(start_, to, to == end_);
    } else {
      time_ = 2.0f * end_ - time_;
      float to = std::max(time_, start_);
      GenerateKeyframeCallbacks(end_, to, to == start_);
    }
    direction_ = -direction_;
    FireSpanWrap();
    // The time can stop exactly on end after a bounce off start; otherwise it stops only inside
    // [start, end).
    if (time_ == end_ || (start_ <= time_ && time_ < end_)) return;
  }
  time_ = RKFloat::Clamp(time_, start_, end_);
}

// Moves the time by whole periods toward the boundary it passed until at
// most the reported bound of wraps is left, and counts the ones skipped.
void KAMOTimer::SkipUnreportedWraps(float boundary, double periods, double period, double wrapsPerPeriod) {
  // In ping-pong mode one period holds two bounces, so 128 round trips are kept. For example, 1000
  // wraps with a bound of 256 skip 744, adding 744 to the cycle in CONTINUE and to the times
  // executed.
  double reportable = std::floor(kMaxReportedWraps / wrapsPerPeriod);
  // The negated test also returns when the count is NaN.
  if (!(periods > reportable)) return;
  double skipped = periods - reportable;
  double distance = static_cast<double>(time_) - boundary;
  double kept = std::fmod(std::fabs(distance), period) + reportable * period;
  time_ = toFloat(distance >= 0.0 ? boundary + kept : boundary - kept);
  if (mode_ == CONTINUE) cycle_ = toFloat(cycle_ + skipped);
  if (mode_ == CONTINUE_REVERSE) cycle_ = toFloat(cycle_ - skipped);
  // Skipped wraps never reach OnEndSpan, so their executions are counted here directly.
  timesExecuted_ = toFloat(timesExecuted_ + skipped * wrapsPerPeriod);
}

void KAMOTimer::FireSpanWrap() {
  // OnEndSpan bumps the count, so begin-span reports the number after this wrap.
  OnEndSpan();
  OnLoop();
  OnBeginSpan();
}

void KAMOTimer::GenerateKeyframeCallbacks(float from, float to, bool inclusive) {
  // The negated test returns both when from equals to and when either is NaN.
  if (!(from < to || to < from) || !curve_) return;
  // A listener may replace the curve or its keys while the walk runs.
  KAMOHold<KAMOAnimCurve> curve(curve_.Get());
  uint32_t count = curve.Get()->GetKeyCount();
  if (count == 0) return;
  uint32_t key = curve.Get()->FindKeyFrame(from);
  if (key == KAMOAnimCurveBase::kNoKey) {
    // Before the first key, a walk starts there; after the last, at the last.
    key = from < curve.Get()->GetKey(0).time ? 0 : count - 1;
  }
  bool forward = to > from;
  // The bound is read again on each pass because listeners may change the keys; going backward
  // from key 0, the unsigned index wraps past the count and ends the loop.
  for (; key < curve.Get()->GetKeyCount(); forward ? ++key : --key) {
    float t = curve.Get()->GetKey(key).time;
    // A key at to fires only when inclusive; earlier keys that FindKeyFrame returned before from
    // are skipped by the test below.
    bool past = forward ? t >= to : t <= to;
    if (past) {
      if (inclusive) OnKeyframe(key, t, curve.Get()->GetSample(key));
      return;
    }
    if (forward ? from <= t : t <= from) OnKeyframe(key, t, curve.Get()->GetSample(key));
  }
}

void KAMOTimer::OnBeginSpan() {
  kamo_script_call([this](KAMOLuaState& state) {
    if (!PushListenerFunctionAndSelf(EVENT_TIMER_BEGIN_SPAN, state)) return;
    state.PushFloat(timesExecuted_);
    state.CallWithTraceback(2, 0);
  });
}

void KAMOTimer::OnEndSpan() {
  kamo_script_call([this](KAMOLuaState& state) {
    if (!PushListenerFunctionAndSelf(EVENT_TIMER_END_SPAN, state)) return;
    state.PushFloat(timesExecuted_);
    state.CallWithTraceback(2, 0);
  });
  // The count grows after the event whether or not a listener exists.
  timesExecuted_ += 1.0f;
}

void KAMOTimer::OnLoop() {
  kamo_script_call([this](KAMOLuaState& state) {
    if (PushListenerFunctionAndSelf(EVENT_TIMER_LOOP, state)) state.CallWithTraceback(1, 0);
  });
}

void KAMOTimer::OnKeyframe(uint32_t keyIndex, float keyTime, float value) {
  kamo_script_call([&](KAMOLuaState& state) {
    if (!PushListenerFunctionAndSelf(EVENT_TIMER_KEYFRAME, state)) return;
    // Key indices are passed 1-based to scripts.
    state.PushU32(keyIndex + 1);
    state.PushFloat(timesExecuted_);
    state.PushFloat(keyTime);
    state.PushFloat(value);
    state.CallWithTraceback(5, 0);
  });
}

// getSpeed() -> speed
int KAMOTimer::_getSpeed(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTimer, "U")
  state.PushFloat(self->speed_);
  return 1;
}

// getTime() -> the time, counting whole cycles in the CONTINUE modes
int KAMOTimer::_getTime(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTimer, "U")
  state.PushFloat(self->GetTime());
  return 1;
}

// getTimesExecuted() -> the number of finished spans
int KAMOTimer::_getTimesExecuted(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTimer, "U")
  state.PushFloat(self->timesExecuted_);
  return 1;
}

// setCurve(curve or nil): its keys fire EVENT_TIMER_KEYFRAME
int KAMOTimer::_setCurve(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTimer, "U")
  self->SetCurve(state.GetObject<KAMOAnimCurve>(2, true));
  return 0;
}

// setMode(mode = NORMAL): the reverse modes run backward
int KAMOTimer::_setMode(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTimer, "UN")
  self->SetMode(state.GetU32(2, NORMAL));
  return 0;
}

// setSpan(end = 1) or setSpan(start, end)
int KAMOTimer::_setSpan(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTimer, "UN")
  if (state.HasType(3, LUA_TNUMBER)) {
    self->SetSpan(state.GetFloat(2, 0.0f), state.GetFloat(3, 1.0f));
  } else {
    self->SetSpan(state.GetFloat(2, 1.0f));
  }
  return 0;
}

// setSpeed(speed = 1)
int KAMOTimer::_setSpeed(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTimer, "UN")
  self->SetSpeed(state.GetFloat(2, 1.0f));
  return 0;
}

// setTime(time = 0): placed by the play mode, without events
int KAMOTimer::_setTime(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTimer, "U")
  self->SetTime(state.GetFloat(2, 0.0f));
  return 0;
}
