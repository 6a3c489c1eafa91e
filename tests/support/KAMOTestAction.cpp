#include "tests/support/KAMOTestAction.h"

#include "script/KAMOScriptCall.h"

void KAMOTestAction::RegisterClassTable(KAMOLuaState& state) {
  KAMOAction::RegisterClassTable(state);
  state.PushU32(EVENT_TEST_UPDATE);
  lua_setfield(state, -2, "EVENT_TEST_UPDATE");
}

void KAMOTestAction::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOAction::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"blockOn", &_blockOn},
      {"getStartCount", &_getStartCount},
      {"getUpdateCount", &_getUpdateCount},
      {"isBlocked", &_isBlocked},
      {"unblock", &_unblock},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

void KAMOTestAction::OnUpdate(float step) {
  ++updates_;
  kamo_script_call([this, step](KAMOLuaState& state) {
    if (!PushListenerFunctionAndSelf(EVENT_TEST_UPDATE, state)) return;
    state.PushFloat(step);
    state.CallWithTraceback(2, 0);
  });
}

// blockOn(blocker or nil): blocked until the blocker lets go
int KAMOTestAction::_blockOn(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestAction, "U")
  self->SetBlocker(state.GetObject<KAMOAction>(2, true));
  return 0;
}

// getStartCount() -> how often it was attached fresh while not paused
int KAMOTestAction::_getStartCount(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestAction, "U")
  state.PushU32(self->starts_);
  return 1;
}

// getUpdateCount() -> how often its update hook ran
int KAMOTestAction::_getUpdateCount(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestAction, "U")
  state.PushU32(self->updates_);
  return 1;
}

// isBlocked()
int KAMOTestAction::_isBlocked(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestAction, "U")
  state.PushBoolean(self->IsBlocked());
  return 1;
}

// unblock(): leaves its blocker, which makes it new again for the next pass
int KAMOTestAction::_unblock(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestAction, "U")
  self->ClearBlocker();
  return 0;
}
