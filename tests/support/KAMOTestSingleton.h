// The example singleton class: class functions on the context's one
// instance, and an event at shutdown.
#pragma once

#include "script/KAMOEventSource.h"
#include "script/KAMOLuaClass.h"

// A singleton that fires its event 0 when its context shuts down, as the
// engine's own singletons tell scripts about shutdown.
class KAMOTestSingleton : public KAMOGlobalClass<KAMOTestSingleton, KAMOGlobalEventSource> {
  KAMO_LUA_SINGLETON_CLASS(KAMOTestSingleton)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;
  void OnContextShutdown() override;
  // Calls the event's listener with the singleton's own userdata.
  void Fire(KAMOLuaState& state, uint32_t eventId);

 private:
  static int _fire(lua_State* L);
};
