#include "tests/support/KAMOTestObject.h"

#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaRuntime.h"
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
      {"getLiveObjectCount", &_getLiveObjectCount},
      {"getHistogram", &_getHistogram},
      {"newUnsupported", &kamo_new_unsupported},
      {"reportLeaks", &_reportLeaks},
      {"setHistogramEnabled", &_setHistogramEnabled},
      {"setLeakTracking", &_setLeakTracking},
      {"setTraceback", &_setTraceback},
      {"setTypeCheck", &_setTypeCheck},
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
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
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

// getLiveCount() -> test objects not yet deleted
int KAMOTestObject::_getLiveCount(lua_State* L) {
  lua_pushinteger(L, liveCount_);
  return 1;
}

// getLiveObjectCount() -> bound objects whose userdata is alive
int KAMOTestObject::_getLiveObjectCount(lua_State* L) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  lua_pushinteger(L, runtime ? runtime->GetLiveObjectCount() : 0);
  return 1;
}

// getHistogram() -> { className = count } or nil
int KAMOTestObject::_getHistogram(lua_State* L) {
  KAMOLuaState state(L);
  KAMOLuaRuntime::Get()->PushHistogram(state);
  return 1;
}

// reportLeaks(fileName): writes the leak report to the file
int KAMOTestObject::_reportLeaks(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("S")
  RKVfsFile* file = rk_fopen(state.GetCString(1, ""), "w");
  if (!file) return 0;
  KAMOLuaRuntime::Get()->WriteLeakReport(file);
  rk_fclose(file);
  return 0;
}

// setHistogramEnabled(flag)
int KAMOTestObject::_setHistogramEnabled(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("B")
  KAMOLuaRuntime::Get()->SetHistogramEnabled(state.GetBoolean(1, false));
  return 0;
}

// setLeakTracking(flag)
int KAMOTestObject::_setLeakTracking(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("B")
  KAMOLuaRuntime::Get()->SetLeakTrackingEnabled(state.GetBoolean(1, false));
  return 0;
}

// setTraceback(fn or nil): protects script calls made through the engine
int KAMOTestObject::_setTraceback(lua_State* L) {
  KAMOLuaState state(L);
  KAMOLuaRuntime::Get()->SetTracebackFunction(state, 1);
  return 0;
}

// setTypeCheck(flag): the engine-wide argument checking switch
int KAMOTestObject::_setTypeCheck(lua_State* L) {
  KAMOLuaState state(L);
  KAMOLogMgr::Get()->SetArgumentCheckingEnabled(state.GetBoolean(1, true));
  return 0;
}

void KAMOTestSingleton::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"getListener", &KAMOGlobalEventSource::GetListenerOf<KAMOTestSingleton>},
      {"setListener", &KAMOGlobalEventSource::SetListenerOf<KAMOTestSingleton>},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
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
