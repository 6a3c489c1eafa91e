/*
 * Stores each source's listeners in a Lua table keyed by event id. The table is made on the first
 * set and reached through PushListenerTable, which instance sources back with a ref owned by the
 * object and global sources with a strong ref. Native code pushes a listener, with or without
 * self, before calling it; scripts read and set the same table through getListener and
 * setListener.
 */
#include "script/KAMOEventSource.h"

bool KAMOEventSource::PushListenerFunction(uint32_t eventId, KAMOLuaState& state) {
  if (!PushListenerTable(state)) return false;
  // A raw lookup: no metamethod of the table takes part.
  lua_rawgeti(state, -1, static_cast<int>(eventId));
  if (lua_isfunction(state, -1)) {
    // Drops the table below, leaving just the function.
    lua_remove(state, -2);
    return true;
  }
  // Pops the non-function value and the table, so false leaves the stack as it was.
  lua_pop(state, 2);
  return false;
}

bool KAMOEventSource::PushListenerFunctionAndSelf(uint32_t eventId, KAMOLuaState& state) {
  if (!PushListenerFunction(eventId, state)) return false;
  PushUserdata(state);
  return true;
}

void KAMOEventSource::SetListenerFromLua(KAMOLuaState& state, int index) {
  // Made absolute because the pushes below would shift a negative index.
  index = state.ToAbsoluteIndex(index);
  AffirmListenerTable(state);
  if (!PushListenerTable(state)) return;
  // Listeners are found by integer keys: event ids are numbers.
  if (lua_type(state, index) != LUA_TNUMBER) {
    // Pops the listener table: a key that is not a number sets nothing.
    lua_pop(state, 1);
    return;
  }
  lua_pushvalue(state, index);
  // A nil value here makes lua_settable delete the entry, which is how a listener is removed.
  lua_pushvalue(state, index + 1);
  lua_settable(state, -3);
  lua_pop(state, 1);
}

void KAMOInstanceEventSource::AffirmListenerTable(KAMOLuaState& state) {
  if (!listenerTable_.IsEmpty()) return;
  lua_newtable(state);
  listenerTable_.Assign(this, state, -1);
  lua_pop(state, 1);
}

bool KAMOInstanceEventSource::PushListenerTable(KAMOLuaState& state) {
  if (listenerTable_.IsEmpty()) return false;
  if (listenerTable_.PushTo(state)) return true;
  // Removes what the failed PushTo left, keeping the rule that false pushes nothing.
  lua_pop(state, 1);
  return false;
}

void KAMOInstanceEventSource::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getListener", &_getListener}, {"setListener", &_setListener}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

// getListener(id) -> the listener function, or nil
int KAMOInstanceEventSource::_getListener(lua_State* L) {
  KAMO_LUA_SETUP(KAMOInstanceEventSource, "UN")
  if (!self->PushListenerFunction(state.GetU32(2, 0), state)) lua_pushnil(L);
  return 1;
}

// setListener(id, listener): nil removes it
int KAMOInstanceEventSource::_setListener(lua_State* L) {
  KAMO_LUA_SETUP(KAMOInstanceEventSource, "UN")
  self->SetListenerFromLua(state, 2);
  return 0;
}

void KAMOGlobalEventSource::AffirmListenerTable(KAMOLuaState& state) {
  if (!listenerTable_.IsEmpty()) return;
  lua_newtable(state);
  listenerTable_.Assign(state, -1);
  lua_pop(state, 1);
}

bool KAMOGlobalEventSource::PushListenerTable(KAMOLuaState& state) {
  if (listenerTable_.IsEmpty()) return false;
  if (listenerTable_.PushTo(state)) return true;
  lua_pop(state, 1);
  return false;
}

int KAMOGlobalEventSource::GetListener(lua_State* L, KAMOEventSource* source) {
  KAMOLuaState state(L);
  // A dot call puts the id first; a colon call puts the class first and the id second. In
  // T:getListener(5), argument 1 is a table, so position becomes 2.
  int position = lua_type(L, 1) == LUA_TNUMBER ? 1 : 2;
  if (!source || lua_type(L, position) != LUA_TNUMBER ||
      !source->PushListenerFunction(state.GetU32(position, 0), state)) {
    lua_pushnil(L);
  }
  return 1;
}

int KAMOGlobalEventSource::SetListener(lua_State* L, KAMOEventSource* source) {
  KAMOLuaState state(L);
  int position = lua_type(L, 1) == LUA_TNUMBER ? 1 : 2;
  // A missing singleton or an id that is not a number sets nothing.
  if (source && lua_type(L, position) == LUA_TNUMBER) source->SetListenerFromLua(state, position);
  return 0;
}
