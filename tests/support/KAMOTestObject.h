// The example engine class the README shows whole: a factory class with its
// native behaviour in public methods and a script function for each, every
// one a prologue and one call.
#pragma once

#include <string>

#include "script/KAMOEventSource.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMORetainedPtr.h"

// The pattern every engine class follows, in one small class that the test
// runner registers for the script tests: a factory class with a script name,
// instance methods behind the method prologue, a member kept alive through
// its owner, events, and class functions.
class KAMOTestObject : public KAMOInstanceEventSource {
  KAMO_LUA_FACTORY_CLASS(KAMOTestObject)

 public:
  enum Event : uint32_t { EVENT_TEST = 7 };

  KAMOTestObject() { ++liveCount_; }
  ~KAMOTestObject() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  // Saves the value, the label, the extra table (inline) and the partner (by id).
  void SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) override;
  void DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) override;

  static int LiveCount() { return liveCount_; }
  static double Add(double a, double b) { return a + b; }
  // Calls the event's listener with self and the count of values from the
  // stack index on.
  void Fire(KAMOLuaState& state, uint32_t eventId, int first, int count);

  KAMOTestObject* GetPartner() const { return partner_.Get(); }
  void SetPartner(KAMOTestObject* partner) { partner_.Set(*this, partner); }
  // Retains the object natively, without keeping its userdata; one at a time.
  void HoldNatively(KAMOTestObject* object);
  void DropNative();

  // A value held without keeping it alive.
  void PushWeak(KAMOLuaState& state) { weak_.PushTo(state); }
  void SetWeak(KAMOLuaState& state, int index) { weak_.Assign(state, index); }
  // A table kept with the object's state; anything else clears it.
  void PushExtra(KAMOLuaState& state) { extra_.PushTo(state); }
  void SetExtra(KAMOLuaState& state, int index);

  double GetValue() const { return value_; }
  void SetValue(double value) { value_ = value; }
  double GetX() const { return x_; }
  double GetY() const { return y_; }
  void SetLoc(double x, double y) {
    x_ = x;
    y_ = y;
  }
  const std::string& GetLabel() const { return label_; }
  void SetLabel(std::string label) { label_ = std::move(label); }

 private:
  static int _add(lua_State* L);
  static int _fire(lua_State* L);
  static int _getPartner(lua_State* L);
  static int _getRetainCount(lua_State* L);
  static int _release(lua_State* L);
  static int _retain(lua_State* L);
  static int _setPartner(lua_State* L);
  static int _getWeak(lua_State* L);
  static int _holdNatively(lua_State* L);
  static int _dropNative(lua_State* L);
  static int _setWeak(lua_State* L);
  static int _getValue(lua_State* L);
  static int _setValue(lua_State* L);
  static int _getLoc(lua_State* L);
  static int _setLoc(lua_State* L);
  static int _getLabel(lua_State* L);
  static int _setLabel(lua_State* L);
  static int _getExtra(lua_State* L);
  static int _setExtra(lua_State* L);

  static int _getLiveCount(lua_State* L);
  static inline int liveCount_ = 0;
  KAMORetainedPtr<KAMOTestObject> partner_;
  KAMOLuaWeakRef weak_;
  KAMOTestObject* native_ = nullptr;
  double value_ = 0;
  double x_ = 0, y_ = 0;
  std::string label_;
  KAMOLuaStrongRef extra_;  // retained natively only, as the action tree holds actions
};
