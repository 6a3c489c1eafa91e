#pragma once

#include <cstdint>

#include "script/KAMORetainedPtr.h"
#include "sim/KAMOAction.h"
#include "sim/KAMONode.h"

class KAMOAnimCurve;

// An action that advances a time inside the span [start, end] by
// step x speed x direction each step. Its play mode decides what happens at
// the ends of the span: stop, count cycles on, wrap around, or bounce. Span,
// loop and keyframe events (the keys of an optional float curve) go to script
// listeners, and other nodes can link to its time through ATTR_TIME.
class KAMOTimer : public KAMOAction, public virtual KAMONode {
  KAMO_LUA_FACTORY_CLASS(KAMOTimer)

 public:
  enum Mode : uint32_t {
    NORMAL = 0,
    REVERSE = 1,
    CONTINUE = 2,
    CONTINUE_REVERSE = 3,
    LOOP = 4,
    LOOP_REVERSE = 5,
    PING_PONG = 6,
  };
  enum Event : uint32_t {
    EVENT_TIMER_KEYFRAME = 2,    // (timer, key index + 1, times executed, key time, key value)
    EVENT_TIMER_LOOP = 3,        // (timer)
    EVENT_TIMER_BEGIN_SPAN = 4,  // (timer, times executed)
    EVENT_TIMER_END_SPAN = 5,    // (timer, times executed)
  };
  enum Attribute : uint32_t { ATTR_TIME = 0 };

  // However fast a timer runs, one step reports at most this many wraps (or
  // bounces); the ones beyond it are counted without events.
  static constexpr uint32_t kMaxReportedWraps = 256;

  KAMOTimer() = default;
  ~KAMOTimer() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) override;

  void DoStep(float step);
  void SetTime(float time);
  void SetSpan(float length) { SetSpan(0.0f, length); }
  void SetSpan(float start, float end);
  void SetMode(uint32_t mode);
  void SetSpeed(float speed) { speed_ = speed; }
  void SetCurve(KAMOAnimCurve* curve);
  float GetTime() const;
  float GetNormalizedTime() const;
  float GetCycle() const { return cycle_; }
  float GetDirection() const { return direction_; }
  float GetSpanStart() const { return start_; }
  float GetSpanLength() const { return end_ - start_; }
  uint32_t GetMode() const { return mode_; }
  float GetTimesExecuted() const { return timesExecuted_; }
  void GenerateKeyframeCallbacks(float from, float to, bool inclusive);

  bool IsDone() override;

 protected:
  void OnStart() override;
  void OnUpdate(float step) override { DoStep(step); }

  void OnBeginSpan();
  void OnEndSpan();
  void OnLoop();
  void OnKeyframe(uint32_t keyIndex, float keyTime, float value);

 private:
  void StepWrapping(float t0, float t1);
  void StepWrappingReverse(float t0, float t1);
  void StepPingPong(float t0, float t1);
  void FireSpanWrap();
  // Drops whole wraps (or round trips) beyond the reported bound, counting them.
  void SkipUnreportedWraps(float boundary, double periods, double period, double wrapsPerPeriod);
  bool CountsCycles() const { return mode_ == CONTINUE || mode_ == CONTINUE_REVERSE; }

  static int _getSpeed(lua_State* L);
  static int _getTime(lua_State* L);
  static int _getTimesExecuted(lua_State* L);
  static int _setCurve(lua_State* L);
  static int _setMode(lua_State* L);
  static int _setSpan(lua_State* L);
  static int _setSpeed(lua_State* L);
  static int _setTime(lua_State* L);

  KAMORetainedPtr<KAMOAnimCurve> curve_;
  float time_ = 0.0f;
  float cycle_ = 0.0f;
  float speed_ = 1.0f;
  float direction_ = 1.0f;
  uint32_t mode_ = NORMAL;
  float timesExecuted_ = 0.0f;
  float start_ = 0.0f;
  float end_ = 1.0f;
};
