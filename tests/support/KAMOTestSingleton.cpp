// The example singleton class and its script functions.
#include "tests/support/KAMOTestSingleton.h"

#include "script/KAMOLuaRuntime.h"

// getListener and setListener come from the event source, so scripts set the listener that Fire
// and OnContextShutdown later call.
void KAMOTestSingleton::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"fire", &_fire},
      {"getListener", &KAMOGlobalEventSource::GetListenerOf<KAMOTestSingleton>},
      {"setListener", &KAMOGlobalEventSource::SetListenerOf<KAMOTestSingleton>},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

void KAMOTestSingleton::Fire(KAMOLuaState& state, uint32_t eventId) {
  // The listener gets one argument, this singleton's userdata; nothing runs when the event has no
  // listener function.
  if (PushListenerFunctionAndSelf(eventId, state)) state.CallWithTraceback(1, 0);
}

void KAMOTestSingleton::OnContextShutdown() {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  // Event 0 gets no arguments, unlike fire, which passes self; without a runtime nothing runs.
  if (PushListenerFunction(0, state)) state.CallWithTraceback(0, 0);
}

// fire(id): calls listener(self) with the singleton's own userdata
int KAMOTestSingleton::_fire(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOTestSingleton, "")
  self->Fire(state, state.GetU32(1, 0));
  return 0;
}
