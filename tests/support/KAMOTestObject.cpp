#include "tests/support/KAMOTestObject.h"

#include "script/KAMODeserializer.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaRuntime.h"
#include "script/KAMOSerializer.h"
#include "util/RKVfs.h"

KAMOTestObject::~KAMOTestObject() {
  partner_.Set(*this, nullptr);
  if (native_) native_->ReleaseObject();
  --liveCount_;
}

void KAMOTestObject::RegisterClassTable(KAMOLuaState& state) {
  if (state.HoldsTableOrUserdata(-1)) {
    state.PushU32(7);
    lua_setfield(state, -2, "EVENT_TEST");
  }
  static const luaL_Reg functions[] = {
      {"getLiveCount", &_getLiveCount},
      {"newUnsupported", &kamo_new_unsupported},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

void KAMOTestObject::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOInstanceEventSource::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"add", &_add},
      {"fire", &_fire},
      {"getPartner", &_getPartner},
      {"getRetainCount", &_getRetainCount},
      {"release", &_release},
      {"retain", &_retain},
      {"setPartner", &_setPartner},
      {"getWeak", &_getWeak},
      {"holdNatively", &_holdNatively},
      {"dropNative", &_dropNative},
      {"setWeak", &_setWeak},
      {"getValue", &_getValue},
      {"setValue", &_setValue},
      {"getLoc", &_getLoc},
      {"setLoc", &_setLoc},
      {"getLabel", &_getLabel},
      {"setLabel", &_setLabel},
      {"getExtra", &_getExtra},
      {"setExtra", &_setExtra},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

void KAMOTestObject::SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) {
  state.PushDouble(value_);
  lua_setfield(state, -2, "value");
  state.PushString(label_);
  lua_setfield(state, -2, "label");
  extra_.PushTo(state);
  lua_setfield(state, -2, "extra");
  if (partner_) {
    state.PushU32(serializer.AffirmObject(partner_.Get()));
    lua_setfield(state, -2, "partner");
  }
}

void KAMOTestObject::DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) {
  value_ = state.GetFieldDouble(-1, "value", 0);
  label_ = state.GetFieldString(-1, "label", "");
  state.PushField(-1, "extra");
  extra_.Assign(state, -1);
  state.PopValues(1);
  KAMOLuaObject* partner = deserializer.FindObjectById(state.GetFieldU32(-1, "partner", 0));
  partner_.Set(*this, partner ? partner->CastTo<KAMOTestObject>() : nullptr);
}

// add(a, b) -> a + b
int KAMOTestObject::_add(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "UNN")
  (void)self;
  state.PushDouble(state.GetDouble(2, 0) + state.GetDouble(3, 0));
  return 1;
}

// fire(id, ...): calls listener(self, ...) for the event
int KAMOTestObject::_fire(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "UN")
  int extra = state.StackTop() - 2;
  if (!self->PushListenerFunctionAndSelf(state.GetU32(2, 0), state)) return 0;
  for (int i = 0; i < extra; ++i) lua_pushvalue(L, 3 + i);
  state.CallWithTraceback(extra + 1, 0);
  return 0;
}

// getPartner() -> the partner object, or nil
int KAMOTestObject::_getPartner(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  state.PushObjectOrNil(self->partner_.Get());
  return 1;
}

// getRetainCount() -> the native retain count
int KAMOTestObject::_getRetainCount(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  state.PushU32(self->GetRetainCount());
  return 1;
}

// release(): drops one native retain
int KAMOTestObject::_release(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  self->ReleaseObject();
  return 0;
}

// retain(): adds one native retain, as native holders do
int KAMOTestObject::_retain(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  self->RetainObject();
  return 0;
}

// setPartner(object or nil): a member kept alive by this object
int KAMOTestObject::_setPartner(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  self->partner_.Set(*self, state.GetObject<KAMOTestObject>(2, true));
  return 0;
}

// getWeak() -> the value held weakly, or nil once it was collected
int KAMOTestObject::_getWeak(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  self->weak_.PushTo(state);
  return 1;
}

// setWeak(value): holds the value without keeping it alive
int KAMOTestObject::_setWeak(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  self->weak_.Assign(state, 2);
  return 0;
}

// holdNatively(object): retains it natively, without keeping its userdata
int KAMOTestObject::_holdNatively(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "UU")
  KAMOTestObject* object = state.GetObject<KAMOTestObject>(2, true);
  if (!object || self->native_) return 0;
  object->RetainObject();
  self->native_ = object;
  return 0;
}

// dropNative(): releases what holdNatively retained
int KAMOTestObject::_dropNative(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  if (KAMOTestObject* object = self->native_) {
    self->native_ = nullptr;
    object->ReleaseObject();
  }
  return 0;
}

// getValue() -> the saved number
int KAMOTestObject::_getValue(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  state.PushDouble(self->value_);
  return 1;
}

// setValue(number)
int KAMOTestObject::_setValue(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "UN")
  self->value_ = state.GetDouble(2, 0);
  return 0;
}

// getLoc() -> x, y
int KAMOTestObject::_getLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  state.PushDouble(self->x_);
  state.PushDouble(self->y_);
  return 2;
}

// setLoc(x, y)
int KAMOTestObject::_setLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "UNN")
  self->x_ = state.GetDouble(2, 0);
  self->y_ = state.GetDouble(3, 0);
  return 0;
}

// getLabel() -> the saved text
int KAMOTestObject::_getLabel(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  state.PushString(self->label_);
  return 1;
}

// setLabel(text): any bytes
int KAMOTestObject::_setLabel(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "US")
  size_t length = 0;
  const char* text = lua_tolstring(L, 2, &length);
  self->label_.assign(text, length);
  return 0;
}

// getExtra() -> the table kept with the object's state, or nil
int KAMOTestObject::_getExtra(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  self->extra_.PushTo(state);
  return 1;
}

// setExtra(table or nil)
int KAMOTestObject::_setExtra(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  if (lua_istable(L, 2)) {
    self->extra_.Assign(state, 2);
  } else {
    self->extra_.Reset();
  }
  return 0;
}

// getLiveCount() -> test objects not yet deleted
int KAMOTestObject::_getLiveCount(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  lua_pushinteger(L, liveCount_);
  return 1;
}

void KAMOTestSingleton::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"fire", &_fire},
      {"getListener", &KAMOGlobalEventSource::GetListenerOf<KAMOTestSingleton>},
      {"setListener", &KAMOGlobalEventSource::SetListenerOf<KAMOTestSingleton>},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

// fire(id): calls listener(self) with the singleton's own userdata
int KAMOTestSingleton::_fire(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOTestSingleton, "")
  if (self->PushListenerFunctionAndSelf(state.GetU32(1, 0), state)) state.CallWithTraceback(1, 0);
  return 0;
}

void KAMOTestSingleton::OnContextShutdown() {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  if (PushListenerFunction(0, state)) state.CallWithTraceback(0, 0);
}

void kamo_register_test_classes() {
  kamo_register_factory_class<KAMOTestObject>();
  kamo_register_singleton_class<KAMOTestSingleton>();
}
