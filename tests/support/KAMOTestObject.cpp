// The example engine class: its native behaviour, then its script
// functions, each a prologue and one call of a public method.
#include "tests/support/KAMOTestObject.h"

#include "script/KAMODeserializer.h"
#include "script/KAMOSerializer.h"

KAMOTestObject::~KAMOTestObject() {
  partner_.Set(*this, nullptr);
  if (native_) native_->ReleaseObject();
  --liveCount_;
}

void KAMOTestObject::RegisterClassTable(KAMOLuaState& state) {
  state.SetFields({{"EVENT_TEST", EVENT_TEST}});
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

void KAMOTestObject::Fire(KAMOLuaState& state, uint32_t eventId, int first, int count) {
  if (!PushListenerFunctionAndSelf(eventId, state)) return;
  for (int i = 0; i < count; ++i) lua_pushvalue(state, first + i);
  state.CallWithTraceback(count + 1, 0);
}

void KAMOTestObject::HoldNatively(KAMOTestObject* object) {
  if (!object || native_) return;
  object->RetainObject();
  native_ = object;
}

void KAMOTestObject::DropNative() {
  if (KAMOTestObject* object = native_) {
    native_ = nullptr;
    object->ReleaseObject();
  }
}

void KAMOTestObject::SetExtra(KAMOLuaState& state, int index) {
  if (lua_istable(state, index)) {
    extra_.Assign(state, index);
  } else {
    extra_.Reset();
  }
}

// add(a, b) -> a + b
int KAMOTestObject::_add(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "UNN")
  state.PushDouble(self->Add(state.GetDouble(2, 0), state.GetDouble(3, 0)));
  return 1;
}

// fire(id, ...): calls listener(self, ...) for the event
int KAMOTestObject::_fire(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "UN")
  self->Fire(state, state.GetU32(2, 0), 3, state.StackTop() - 2);
  return 0;
}

// getPartner() -> the partner object, or nil
int KAMOTestObject::_getPartner(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  state.PushObjectOrNil(self->GetPartner());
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
  self->SetPartner(state.GetObject<KAMOTestObject>(2, true));
  return 0;
}

// getWeak() -> the value held weakly, or nil once it was collected
int KAMOTestObject::_getWeak(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  self->PushWeak(state);
  return 1;
}

// setWeak(value): holds the value without keeping it alive
int KAMOTestObject::_setWeak(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  self->SetWeak(state, 2);
  return 0;
}

// holdNatively(object): retains it natively, without keeping its userdata
int KAMOTestObject::_holdNatively(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "UU")
  self->HoldNatively(state.GetObject<KAMOTestObject>(2, true));
  return 0;
}

// dropNative(): releases what holdNatively retained
int KAMOTestObject::_dropNative(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  self->DropNative();
  return 0;
}

// getValue() -> the saved number
int KAMOTestObject::_getValue(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  state.PushDouble(self->GetValue());
  return 1;
}

// setValue(number)
int KAMOTestObject::_setValue(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "UN")
  self->SetValue(state.GetDouble(2, 0));
  return 0;
}

// getLoc() -> x, y
int KAMOTestObject::_getLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  state.PushDouble(self->GetX());
  state.PushDouble(self->GetY());
  return 2;
}

// setLoc(x, y)
int KAMOTestObject::_setLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "UNN")
  self->SetLoc(state.GetDouble(2, 0), state.GetDouble(3, 0));
  return 0;
}

// getLabel() -> the saved text
int KAMOTestObject::_getLabel(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  state.PushString(self->GetLabel());
  return 1;
}

// setLabel(text): any bytes
int KAMOTestObject::_setLabel(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "US")
  self->SetLabel(state.GetString(2, ""));
  return 0;
}

// getExtra() -> the table kept with the object's state, or nil
int KAMOTestObject::_getExtra(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  self->PushExtra(state);
  return 1;
}

// setExtra(table or nil)
int KAMOTestObject::_setExtra(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestObject, "U")
  self->SetExtra(state, 2);
  return 0;
}

// getLiveCount() -> test objects not yet deleted
int KAMOTestObject::_getLiveCount(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  lua_pushinteger(L, LiveCount());
  return 1;
}
