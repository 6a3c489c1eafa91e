#pragma once

#include "sim/KAMOSensor.h"

// Up to 16 simultaneous touches, each with a small touch number that scripts
// see, and repeated-tap counting: a touch that starts within the tap margin
// of where a recent touch was last seen, within the tap time, counts one tap
// more than that touch.
//
// Record payload: u32 event; unless the event is TOUCH_CANCEL, u32 touch id,
// f32 x, f32 y, f32 time (seconds on the engine clock).
class KAMOTouchSensor : public KAMOSensor {
  KAMO_LUA_FACTORY_CLASS(KAMOTouchSensor)

 public:
  static constexpr uint32_t kMaxTouches = 16;
  static constexpr uint32_t kMaxTaps = 16;
  static constexpr uint32_t TOUCH_DOWN = 0;
  static constexpr uint32_t TOUCH_MOVE = 1;
  static constexpr uint32_t TOUCH_UP = 2;
  static constexpr uint32_t TOUCH_CANCEL = 3;
  static constexpr float kDefaultTapMargin = 50.0f;
  static constexpr float kDefaultTapTime = 0.6f;

  KAMOTouchSensor() { Clear(); }

  void HandleEvent(KAMOInputQueue& queue) override;
  void Reset() override;
  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  static void WriteEvent(KAMOInputQueue& queue, uint32_t event, uint32_t touchId, float x, float y, float time);

  // Whether a cancelled touch calls the callback.
  bool IsAcceptingCancel() const { return acceptCancel_; }
  void SetAcceptCancel(bool accept) { acceptCancel_ = accept; }
  // How far (in pointer units) and how soon (in seconds) a touch counts as another tap.
  void SetTapMargin(float margin) { tapMargin_ = margin; }
  void SetTapTime(float seconds) { tapTime_ = seconds; }

 private:
  struct Touch {
    uint32_t state = 0;
    float time = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    uint32_t touchId = 0;
    uint32_t tapCount = 0;
  };
  struct Tap {
    float time = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    uint32_t tapCount = 0;
  };

  void Clear();
  uint32_t CountTaps(float x, float y, float time) const;
  // The touch number of the active touch with this id, or kMaxTouches.
  uint32_t FindActive(uint32_t touchId) const;
  // The touch number a script asks about: argument 2, else the first active one.
  uint32_t TouchArgument(KAMOLuaState& state) const;
  static int QueryBit(lua_State* L, uint32_t bit);

  static int _down(lua_State* L);
  static int _getActiveTouches(lua_State* L);
  static int _getTouch(lua_State* L);
  static int _hasTouches(lua_State* L);
  static int _isDown(lua_State* L);
  static int _setAcceptCancel(lua_State* L);
  static int _setTapMargin(lua_State* L);
  static int _setTapTime(lua_State* L);
  static int _up(lua_State* L);

  bool acceptCancel_ = false;
  uint32_t active_[kMaxTouches] = {};  // touch numbers; the first activeCount_ are active
  uint32_t free_[kMaxTouches] = {};    // from activeCount_ on: the free touch numbers
  uint32_t tapCount_ = 0;
  Tap taps_[kMaxTaps];
  Touch touches_[kMaxTouches];
  uint32_t activeCount_ = 0;
  float tapMargin_ = kDefaultTapMargin;
  float tapTime_ = kDefaultTapTime;
};
