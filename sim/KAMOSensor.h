#pragma once

#include <cstdint>
#include <string>

#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaRef.h"
#include "script/KAMOScriptCall.h"
#include "sim/KAMOInputQueue.h"

// One named input of an input device. At the start of every fixed step the
// input manager resets each sensor, then hands it its queued records: the
// sensor reads its payload, updates its state and calls its script callback
// at once. Only the engine creates sensors.
class KAMOSensor : public KAMOLuaObject {
 public:
  // Sensor type ids, also the type byte of input records.
  enum Type : uint32_t {
    BUTTON = 0,
    COMPASS = 1,
    JOYSTICK = 2,
    KEYBOARD = 3,
    MOTION = 4,
    LOCATION = 5,
    POINTER = 6,
    TOUCH = 7,
    WHEEL = 8,
    TYPE_COUNT = 9,
  };
  // Button state bits, also per key and per touch.
  static constexpr uint32_t IS_DOWN = 1;  // held
  static constexpr uint32_t DOWN = 2;     // went down during this step
  static constexpr uint32_t UP = 4;       // went up during this step

  // Reads one payload from the queue and reacts to it.
  virtual void HandleEvent(KAMOInputQueue& queue) = 0;
  // Clears what holds for one step only.
  virtual void Reset() {}

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  uint32_t GetTypeID() const { return typeId_; }
  void SetTypeID(uint32_t typeId) { typeId_ = typeId; }
  const std::string& GetName() const { return name_; }
  void SetName(const char* name) { name_ = name ? name : ""; }

  // Skips the payload of a record of the given type, for records whose
  // sensor is no longer there to read them.
  static void SkipPayload(uint32_t type, KAMOInputQueue& queue);

 protected:
  static uint32_t PressedBits(uint32_t bits, bool down) {
    return down ? bits | IS_DOWN | DOWN : (bits & ~IS_DOWN) | UP;
  }

  // Calls the script callback, when one is set, with the arguments that
  // pushArguments pushes (it returns their count); script errors are handled
  // as for every call through the traceback handler.
  template <typename PushArguments>
  void InvokeCallback(PushArguments pushArguments) {
    if (callback_.IsEmpty()) return;
    kamo_script_call([this, &pushArguments](KAMOLuaState& state) {
      if (!callback_.PushTo(state)) return;
      int count = pushArguments(state);
      state.CallWithTraceback(count, 0);
    });
  }

 private:
  static int _setCallback(lua_State* L);

  uint32_t typeId_ = 0;
  std::string name_;
  KAMOLuaStrongRef callback_;
};
