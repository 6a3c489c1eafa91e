#include "script/KAMOLuaObject.h"

#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaRuntime.h"
#include "util/RKVfs.h"

namespace {
KAMOLuaObject* objectAt(lua_State* L, int index) {
  KAMOLuaState state(L);
  return state.GetObject<KAMOLuaObject>(index, false);
}
}  // namespace

KAMOLuaObject::~KAMOLuaObject() {
  // A deleted object's userdata must never reach it again, also one that
  // waits for its finalizer.
  if (!collected_ && userdataBlock_) *userdataBlock_ = nullptr;
  if (!collected_ && IsBound() && KAMOContextGlobals::IsValid<KAMOLuaRuntime>()) {
    if (KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get(); runtime && runtime->GetMainState().IsValid()) {
      KAMOScopedLuaState state = runtime->GetScopedState();
      if (userdata_.PushTo(state)) {
        lua_pushnil(state);
        lua_setmetatable(state, -2);
      }
    }
  }
  finalizer_.Reset();
  userdata_.Reset();
  refTable_.Reset();
}

bool KAMOLuaObject::IsOutOfScriptsReach() {
  // Never seen by scripts, it never will be once its last native holder let go.
  return collected_ || (!userdataBlock_ && !IsSingletonObject());
}

void KAMOLuaObject::OnRelease(uint32_t retainCount) {
  if (retainCount == 0 && IsOutOfScriptsReach()) delete this;
}

bool KAMOLuaObject::PushUserdata(KAMOLuaState& state) {
  if (userdata_.PushTo(state)) return true;
  lua_pop(state, 1);
  // Never a second userdata for a collected object, which may go at any
  // release; a singleton lives until its context ends and may bind again.
  if (collected_ && !IsSingletonObject()) {
    state.PushNil();
    return false;
  }
  collected_ = false;
  BindUserdata(state);
  return true;
}

void KAMOLuaObject::BindUserdata(KAMOLuaState& state) {
  if (KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get()) {
    runtime->TrackObjectAllocation(this);
    runtime->RegisterObject(this);
  }
  KAMOLuaClass* classObject = GetClassObject();
  bool replacing = userdataBlock_ != nullptr;
  if (replacing) *userdataBlock_ = nullptr;  // an unreachable one, not yet finalized
  state.PushPointerUserdata(static_cast<RTTIBase*>(this));
  userdataBlock_ = static_cast<void**>(lua_touserdata(state, -1));
  // The unreachable userdata's tables live until its finalizer has run:
  // the new one takes them over, so member counts, references held in the
  // ref table and the fields scripts stored stay with the object.
  if (replacing) {
    if (refTable_.PushTo(state)) {
      lua_setmetatable(state, -2);
      userdata_.Assign(state, -1);
      return;
    }
    lua_pop(state, 1);
  }
  lua_newtable(state);  // ref table
  lua_newtable(state);  // member table
  if (classObject) {
    classObject->PushInterfaceTable(state);
  } else {
    lua_pushnil(state);
  }
  InstallUserdataMetatables(state);
  userdata_.Assign(state, -1);
  lua_getmetatable(state, -1);
  refTable_.Assign(state, -1);
  lua_pop(state, 1);
}

void KAMOLuaObject::InstallUserdataMetatables(KAMOLuaState& state) {
  // userdata, ref table, member table, interface table
  lua_pushcfunction(state, &_gc);
  lua_setfield(state, -4, "__gc");
  lua_pushcfunction(state, &_tostring);
  lua_setfield(state, -4, "__tostring");
  lua_pushvalue(state, -2);
  lua_setfield(state, -4, "__index");
  lua_pushvalue(state, -2);
  lua_setfield(state, -4, "__newindex");
  lua_setmetatable(state, -2);  // interface -> member table
  lua_setmetatable(state, -2);  // member table -> ref table
  lua_setmetatable(state, -2);  // ref table -> userdata
}

bool KAMOLuaObject::PushRefTable(KAMOLuaState& state) {
  KAMOLuaClass* classObject = GetClassObject();
  if (!classObject) {
    state.PushNil();
    return false;
  }
  if (classObject->IsSingleton()) {
    classObject->PushSingletonRefTable(state);
    return true;
  }
  if (!PushUserdata(state)) return false;
  if (!lua_getmetatable(state, -1)) {
    lua_pop(state, 1);
    state.PushNil();
    return false;
  }
  lua_remove(state, -2);
  return true;
}

bool KAMOLuaObject::PushMemberTable(KAMOLuaState& state) {
  int top = state.StackTop();
  if (PushUserdata(state) && lua_getmetatable(state, -1) && lua_getmetatable(state, -1)) {
    lua_replace(state, top + 1);
    state.SetStackTop(top + 1);
    return true;
  }
  state.SetStackTop(top);
  state.PushNil();
  return false;
}

void KAMOLuaObject::ReplaceMemberTable(KAMOLuaState& state, int index) {
  index = state.ToAbsoluteIndex(index);
  int top = state.StackTop();
  if (!lua_istable(state, index) || !PushUserdata(state) || !lua_getmetatable(state, -1)) {
    state.SetStackTop(top);
    return;
  }
  int refTable = state.StackTop();
  if (lua_getmetatable(state, refTable)) {  // the old member table's interface
    if (lua_getmetatable(state, -1)) {
      lua_setmetatable(state, index);
    }
  }
  lua_pushvalue(state, index);
  lua_setfield(state, refTable, "__index");
  lua_pushvalue(state, index);
  lua_setfield(state, refTable, "__newindex");
  lua_pushvalue(state, index);
  lua_setmetatable(state, refTable);
  state.SetStackTop(top);
}

void KAMOLuaObject::PushClassTable(KAMOLuaState& state) {
  if (KAMOLuaClass* classObject = GetClassObject()) {
    classObject->PushClassTable(state);
  } else {
    state.PushNil();
  }
}

bool KAMOLuaObject::IsSingletonObject() {
  KAMOLuaClass* classObject = GetClassObject();
  return classObject && classObject->IsSingleton();
}

KAMOScopedLuaState KAMOLuaObject::PushSelfOnNewState() {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  KAMOScopedLuaState state(runtime ? runtime->GetMainState().Get() : nullptr);
  if (state.IsValid()) PushUserdata(state);
  return state;
}

void KAMOLuaObject::AssignSelfTo(KAMOLuaRef& ref) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  PushUserdata(state);
  ref.Assign(state, -1);
}

int KAMOLuaObject::MemberCount(KAMOLuaState& state, int refTable, KAMOLuaObject* member) {
  int top = state.StackTop();
  lua_pushlightuserdata(state, member);
  lua_rawget(state, refTable);
  int count = 0;
  if (lua_isnumber(state, -1)) {
    count = static_cast<int>(lua_tointeger(state, -1));
  } else if (!lua_isnil(state, -1)) {
    lua_pushvalue(state, -1);
    lua_rawget(state, refTable);
    count = lua_isnumber(state, -1) ? static_cast<int>(lua_tointeger(state, -1)) : 0;
  }
  state.SetStackTop(top);
  return count;
}

void KAMOLuaObject::SetMemberCount(KAMOLuaState& state, int refTable, KAMOLuaObject* member, int count) {
  int top = state.StackTop();
  // Drop the old record under whatever userdata it was made.
  lua_pushlightuserdata(state, member);
  lua_rawget(state, refTable);
  if (!lua_isnil(state, -1) && !lua_isnumber(state, -1)) {
    lua_pushnil(state);
    lua_rawset(state, refTable);
  }
  state.SetStackTop(top);
  lua_pushlightuserdata(state, member);
  if (count <= 0) {
    lua_pushnil(state);
  } else if (member->PushUserdata(state)) {
    lua_pushvalue(state, -1);
    lua_pushinteger(state, count);
    lua_rawset(state, refTable);
  } else {
    lua_pop(state, 1);
    lua_pushinteger(state, count);
  }
  lua_rawset(state, refTable);
  state.SetStackTop(top);
}

void KAMOLuaObject::AcquireMember(KAMOLuaObject* member) {
  if (!member) return;
  member->RetainObject();
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime || !runtime->GetMainState().IsValid()) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  int top = state.StackTop();
  if (PushRefTable(state)) {
    int refTable = state.StackTop();
    SetMemberCount(state, refTable, member, MemberCount(state, refTable, member) + 1);
  }
  state.SetStackTop(top);
}

void KAMOLuaObject::ReleaseMember(KAMOLuaObject* member) {
  if (!member) return;
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!collected_ && runtime && runtime->GetMainState().IsValid()) {
    KAMOScopedLuaState state = runtime->GetScopedState();
    int top = state.StackTop();
    if (PushRefTable(state)) {
      int refTable = state.StackTop();
      int count = MemberCount(state, refTable, member);
      if (count == 0) {  // never acquired here: nothing to release
        state.SetStackTop(top);
        return;
      }
      SetMemberCount(state, refTable, member, count - 1);
    }
    state.SetStackTop(top);
  }
  member->ReleaseObject();
}

void KAMOLuaObject::RegisterInstanceMethods(KAMOLuaState& state) {
  static const luaL_Reg methods[] = {
      {"getClass", &_getClass},
      {"getClassName", &_getClassName},
      {"getRefTable", &_getRefTable},
      {"pin", &_pin},
      {"setFinalizer", &_setFinalizer},
      {"setInterface", &_setInterface},
      {"setMembers", &_setMembers},
      {"unpin", &_unpin},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// __gc of the ref table: marks the object collected, runs its finalizer and
// deletes it when nothing native retains it.
// No prologue: a finalizer runs without a caller to report to.
int KAMOLuaObject::_gc(lua_State* L) {
  // Also runs while the runtime closes the state, when no context may be
  // current: trust only the engine's userdata (its tag needs no runtime)
  // whose ref table carries this very finalizer, and take its pointer so it
  // runs once.
  KAMOLuaState state(L);
  if (!state.IsEngineUserdata(1) || !lua_getmetatable(L, 1)) return 0;
  lua_getfield(L, -1, "__gc");
  bool ours = lua_tocfunction(L, -1) == &_gc;
  lua_pop(L, 2);
  if (!ours) return 0;
  void** block = static_cast<void**>(lua_touserdata(L, 1));
  auto* base = static_cast<RTTIBase*>(*block);
  *block = nullptr;
  KAMOLuaObject* self = base ? RTTIBase::CastTo<KAMOLuaObject>(base) : nullptr;
  if (!self) return 0;
  self->collected_ = true;
  self->userdataBlock_ = nullptr;
  if (KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get()) {
    if (!self->finalizer_.IsEmpty()) {
      self->finalizer_.PushTo(state);
      if (lua_isfunction(L, -1)) {
        state.CallWithTraceback(0, 0);
      } else {
        if (lua_type(L, -1) == LUA_TSTRING) rk_fprintf(rk_stdout, "%s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
      }
      self->finalizer_.Reset();
    }
    if (runtime->IsReportingGC()) rk_fprintf(rk_stdout, "GC %s <%p>\n", self->ClassName(), static_cast<void*>(self));
    runtime->ForgetObjectAllocation(self);
    runtime->DeregisterObject(self);
  }
  self->userdata_.Reset();
  self->refTable_.Reset();
  if (self->GetRetainCount() == 0) delete self;
  return 0;
}

// No prologue for __tostring, getClass and getClassName: they answer for any
// value without logging, and return nothing for what is not an engine object.
int KAMOLuaObject::_tostring(lua_State* L) {
  KAMOLuaObject* self = objectAt(L, 1);
  if (!self) return 0;
  KAMOLuaState state(L);
  std::string name = self->ClassName();
  lua_getfield(L, 1, "getClassName");
  if (lua_isfunction(L, -1)) {
    lua_pushvalue(L, 1);
    if (state.CallWithTraceback(1, 1) == 0) {
      name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
      lua_pop(L, 1);
    }
  } else {
    lua_pop(L, 1);
  }
  lua_pushfstring(L, "%p <%s>", static_cast<void*>(self), name.c_str());
  return 1;
}

int KAMOLuaObject::_getClass(lua_State* L) {
  KAMOLuaObject* self = objectAt(L, 1);
  if (!self) return 0;
  KAMOLuaState state(L);
  self->PushClassTable(state);
  return 1;
}

int KAMOLuaObject::_getClassName(lua_State* L) {
  KAMOLuaObject* self = objectAt(L, 1);
  if (!self) return 0;
  lua_pushstring(L, self->ClassName());
  return 1;
}

int KAMOLuaObject::_getRefTable(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLuaObject, "U")
  self->PushRefTable(state);
  return 1;
}

int KAMOLuaObject::_pin(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLuaObject, "UU")
  self->AcquireMember(state.GetObject<KAMOLuaObject>(2, true));
  return 0;
}

int KAMOLuaObject::_setFinalizer(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLuaObject, "U")
  self->finalizer_.Assign(state, 2);
  return 0;
}

int KAMOLuaObject::_setInterface(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLuaObject, "U")
  if (!lua_istable(L, 2) && !lua_isnil(L, 2)) return 0;
  if (self->PushMemberTable(state)) {
    lua_pushvalue(L, 2);
    lua_setmetatable(L, -2);
  }
  lua_pop(L, 1);
  return 0;
}

int KAMOLuaObject::_setMembers(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLuaObject, "U")
  self->ReplaceMemberTable(state, 2);
  return 0;
}

int KAMOLuaObject::_unpin(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLuaObject, "UU")
  self->ReleaseMember(state.GetObject<KAMOLuaObject>(2, true));
  return 0;
}
