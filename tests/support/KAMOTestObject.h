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
  KAMOTestObject() { ++liveCount_; }
  ~KAMOTestObject() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  // Saves the value, the label, the extra table (inline) and the partner (by id).
  void SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) override;
  void DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) override;

  static int LiveCount() { return liveCount_; }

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

// A singleton that fires its event 0 when its context shuts down, as the
// engine's own singletons tell scripts about shutdown.
class KAMOTestSingleton : public KAMOGlobalClass<KAMOTestSingleton, KAMOGlobalEventSource> {
  KAMO_LUA_SINGLETON_CLASS(KAMOTestSingleton)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;
  void OnContextShutdown() override;

 private:
  static int _fire(lua_State* L);
};

// Registers both classes in the current context.
void kamo_register_test_classes();
