#pragma once

#include <cstdint>

#include "script/KAMOEventSource.h"
#include "script/KAMOLuaClass.h"

// Facts about the platform and the screen, as fields of the class's script
// table (scripts read KAMOEnvironment.horizontalResolution directly). Every
// change is announced to the listener of EVENT_VALUE_CHANGED.
class KAMOEnvironment : public KAMOGlobalClass<KAMOEnvironment, KAMOGlobalEventSource> {
  KAMO_LUA_SINGLETON_CLASS(KAMOEnvironment)

 public:
  enum : uint32_t { EVENT_VALUE_CHANGED = 0 };

  void RegisterClassTable(KAMOLuaState& state) override;

  // Key and value are the top two values of the stack; the stack is left as found.
  void SetValue(KAMOLuaState& state);
  void SetIntValue(const char* key, int32_t value);
  void SetStringValue(const char* key, const char* value);
  // Fills the operating-system values once, at module start-up.
  void ProbeSystem();

 private:
  static int _generateGUID(lua_State* L);
  static int _getMACAddress(lua_State* L);
  static int _setValue(lua_State* L);
};
