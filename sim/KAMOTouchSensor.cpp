/*
 * Turns queued touch records into up to 16 numbered touch slots and Lua callbacks. The host writes
 * records with WriteEvent, and HandleEvent reads them back in the same order. HandleEvent maps
 * each touch id to a touch number, sets the DOWN, IS_DOWN and UP bits and the tap count, then
 * calls the callback. Reset clears the per-step DOWN and UP bits, frees lifted touches and drops
 * expired taps. The script methods read the slots these leave behind.
 */
#include "sim/KAMOTouchSensor.h"

#include "util/RKDeviceTime.h"

void KAMOTouchSensor::WriteEvent(KAMOInputQueue& queue, uint32_t event, uint32_t touchId, float x, float y,
                                 float time) {
  queue.WriteU32(event);
  // A cancel record carries only the event, which matches the early return in HandleEvent.
  if (event == TOUCH_CANCEL) return;
  queue.WriteU32(touchId);
  queue.WriteF32(x);
  queue.WriteF32(y);
  queue.WriteF32(time);
}

void KAMOTouchSensor::Clear() {
  activeCount_ = 0;
  tapCount_ = 0;
  for (uint32_t i = 0; i < kMaxTouches; ++i) {
    touches_[i].state = 0;
    // kMaxTouches in active_ marks no touch, so TouchArgument finds nothing when none is active.
    // free_ starts as 0..15, so the next touch gets number 0.
    active_[i] = kMaxTouches;
    free_[i] = i;
  }
}

uint32_t KAMOTouchSensor::CountTaps(float x, float y, float time) const {
  float since = time - tapTime_;
  uint32_t most = 0;
  for (uint32_t i = 0; i < tapCount_; ++i) {
    const Tap& tap = taps_[i];
    // The comparisons are strict, so the area is a square with sides twice the margin. Example
    // with margin 50 and tap time 0.6: a tap seen at (100, 100) at 1.0 s with count 2, and a touch
    // at (120, 90) at 1.4 s, give since 0.8. The result is 2, so a new touch counts 3.
    bool near = x - tapMargin_ < tap.x && tap.x < x + tapMargin_ && y - tapMargin_ < tap.y && tap.y < y + tapMargin_;
    if (near && tap.time > since && tap.tapCount > most) most = tap.tapCount;
  }
  return most;
}

uint32_t KAMOTouchSensor::FindActive(uint32_t touchId) const {
  for (uint32_t i = 0; i < activeCount_; ++i) {
    if (touches_[active_[i]].touchId == touchId) return active_[i];
  }
  return kMaxTouches;
}

void KAMOTouchSensor::HandleEvent(KAMOInputQueue& queue) {
  uint32_t event = queue.ReadU32();
  if (event == TOUCH_CANCEL) {
    Clear();
    if (acceptCancel_) {
      InvokeCallback([](KAMOLuaState& state) {
        state.PushU32(TOUCH_CANCEL);
        return 1;
      });
    }
    return;
  }
  uint32_t touchId = queue.ReadU32();
  float x = queue.ReadF32();
  float y = queue.ReadF32();
  float time = queue.ReadF32();

  uint32_t number = FindActive(touchId);
  Touch updated;
  uint32_t callbackEvent = event;
  if (event != TOUCH_DOWN) {
    // Any event but down and cancel lifts the touch.
    if (number == kMaxTouches) return;
    const Touch& last = touches_[number];
    // The lifted touch's last position and time become a tap. The tap is dropped when all kMaxTaps
    // slots are taken.
    if (tapCount_ < kMaxTaps) taps_[tapCount_++] = Tap{last.time, last.x, last.y, last.tapCount};
    // Only UP is left set, so down() and isDown() read false for it. Its number stays in active_
    // until Reset frees it.
    updated.state = UP;
    updated.touchId = 0;
    updated.tapCount = CountTaps(x, y, time);
  } else if (number != kMaxTouches) {
    // A down for an id that is already active keeps its bits and tap count, only moves it, and is
    // reported as TOUCH_MOVE.
    updated.state = touches_[number].state | IS_DOWN;
    updated.touchId = touchId;
    updated.tapCount = touches_[number].tapCount;
    callbackEvent = TOUCH_MOVE;
  } else {
    // When all 16 numbers are in use, the new touch is ignored and no callback runs.
    if (activeCount_ == kMaxTouches) return;
    // Free numbers sit in free_ from index activeCount_ on. Taking the one at activeCount_ and
    // growing the count moves it into active_.
    number = free_[activeCount_];
    active_[activeCount_++] = number;
    updated.state = IS_DOWN | DOWN;
    updated.touchId = touchId;
    updated.tapCount = CountTaps(x, y, time) + 1;
    callbackEvent = TOUCH_DOWN;
  }
  updated.time = time;
  updated.x = x;
  updated.y = y;
  touches_[number] = updated;

  InvokeCallback([callbackEvent, number, x, y, updated](KAMOLuaState& state) {
    state.PushU32(callbackEvent);
    state.PushU32(number);
    state.PushFloat(x);
    state.PushFloat(y);
    state.PushU32(updated.tapCount);
    return 5;
  });
}

void KAMOTouchSensor::Reset() {
  // count is fixed first because activeCount_ drops inside the loop as lifted touches are freed.
  uint32_t count = activeCount_;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t number = active_[i];
    Touch& touch = touches_[number];
    if (touch.state & IS_DOWN) {
      touch.state &= ~(DOWN | UP);
      active_[kept++] = number;
    } else {
      touch.state = 0;
      --activeCount_;
      // The freed number goes into the slot that just left the active range. Example: active 3, 5,
      // 7 with 5 lifted ends as active 3, 7 with count 2, and free_[2] = 5.
      free_[activeCount_] = number;
    }
  }
  // Taps older than the tap time, measured on the device clock, expire.
  float threshold = static_cast<float>(rk_device_time()) - tapTime_;
  for (uint32_t i = 0; i < tapCount_;) {
    if (taps_[i].time < threshold) {
      // Swap in the last tap, which leaves the order unkept; i stays put so the moved tap is
      // checked too.
      taps_[i] = taps_[--tapCount_];
    } else {
      ++i;
    }
  }
  // Once nothing is left, Clear puts free_ back to 0..15, so numbering restarts at 0.
  if (activeCount_ == 0 && tapCount_ == 0) Clear();
}

void KAMOTouchSensor::RegisterClassTable(KAMOLuaState& state) {
  KAMOSensor::RegisterClassTable(state);
  state.SetFields(
      {{"TOUCH_DOWN", TOUCH_DOWN}, {"TOUCH_MOVE", TOUCH_MOVE}, {"TOUCH_UP", TOUCH_UP}, {"TOUCH_CANCEL", TOUCH_CANCEL}});
}

void KAMOTouchSensor::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOSensor::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"down", &_down},
      {"getActiveTouches", &_getActiveTouches},
      {"getTouch", &_getTouch},
      {"hasTouches", &_hasTouches},
      {"isDown", &_isDown},
      {"setAcceptCancel", &_setAcceptCancel},
      {"setTapMargin", &_setTapMargin},
      {"setTapTime", &_setTapTime},
      {"up", &_up},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// With no argument, active_[0] is used; after Clear it holds kMaxTouches.
uint32_t KAMOTouchSensor::TouchArgument(KAMOLuaState& state) const { return state.GetU32(2, active_[0]); }

int KAMOTouchSensor::QueryBit(lua_State* L, uint32_t bit) {
  KAMO_LUA_SETUP(KAMOTouchSensor, "U")
  uint32_t number = self->TouchArgument(state);
  // An out-of-range number returns no values.
  if (number >= kMaxTouches) return 0;
  state.PushBoolean(self->touches_[number].state & bit);
  return 1;
}

// down(touch = the first active) -> went down during this step
int KAMOTouchSensor::_down(lua_State* L) { return QueryBit(L, DOWN); }

// isDown(touch = the first active) -> held
int KAMOTouchSensor::_isDown(lua_State* L) { return QueryBit(L, IS_DOWN); }

// up(touch = the first active) -> lifted during this step
int KAMOTouchSensor::_up(lua_State* L) { return QueryBit(L, UP); }

// getActiveTouches() -> the active touch numbers, in order
int KAMOTouchSensor::_getActiveTouches(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTouchSensor, "U")
  if (!lua_checkstack(L, static_cast<int>(self->activeCount_))) return 0;
  for (uint32_t i = 0; i < self->activeCount_; ++i) state.PushU32(self->active_[i]);
  return static_cast<int>(self->activeCount_);
}

// getTouch(touch = 0) -> x, y, tap count
int KAMOTouchSensor::_getTouch(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTouchSensor, "U")
  uint32_t number = state.GetU32(2, 0);
  // The state is not checked, so an inactive number returns the values stored when it was last
  // used.
  if (number >= kMaxTouches) return 0;
  const Touch& touch = self->touches_[number];
  state.PushFloat(touch.x);
  state.PushFloat(touch.y);
  state.PushU32(touch.tapCount);
  return 3;
}

// hasTouches() -> whether any touch is active
int KAMOTouchSensor::_hasTouches(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTouchSensor, "U")
  state.PushBoolean(self->activeCount_ > 0);
  return 1;
}

// setAcceptCancel(flag = as it is): whether a cancel calls the callback
int KAMOTouchSensor::_setAcceptCancel(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTouchSensor, "UB")
  self->SetAcceptCancel(state.GetBoolean(2, self->IsAcceptingCancel()));
  return 0;
}

// setTapMargin(margin = 50)
int KAMOTouchSensor::_setTapMargin(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTouchSensor, "UN")
  self->SetTapMargin(state.GetFloat(2, kDefaultTapMargin));
  return 0;
}

// setTapTime(seconds = 0.6)
int KAMOTouchSensor::_setTapTime(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTouchSensor, "UN")
  self->SetTapTime(state.GetFloat(2, kDefaultTapTime));
  return 0;
}
