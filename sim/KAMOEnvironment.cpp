/*
 * Keeps platform values as fields of the class's script table and announces each change to the
 * EVENT_VALUE_CHANGED listener. Script setValue and the C++ setters all end in SetValue, which
 * works on the top two stack values. The C++ setters first push those values onto a scoped state.
 * ProbeSystem fills the operating-system entries through them.
 */
#include "sim/KAMOEnvironment.h"

#include <stdexcept>
#include <string>

#include "platform/PlatformSystemInfo.h"
#include "script/KAMOLuaRuntime.h"
#include "util/RKGuid.h"

void KAMOEnvironment::RegisterClassTable(KAMOLuaState& state) {
  // Constants are set only when the registration target on top of the stack is a table or
  // userdata.
  if (state.HoldsTableOrUserdata(-1)) {
    state.SetFields({
        {"EVENT_VALUE_CHANGED", EVENT_VALUE_CHANGED},
        {"CONNECTION_TYPE_NONE", 0},
        {"CONNECTION_TYPE_WIFI", 1},
        {"CONNECTION_TYPE_WWAN", 2},
    });
    state.SetStringFields({
        {"OS_BRAND_ANDROID", "Android"},
        {"OS_BRAND_IOS", "iOS"},
        {"OS_BRAND_OSX", "OSX"},
        {"OS_BRAND_LINUX", "Linux"},
        {"OS_BRAND_WINDOWS", "Windows"},
        {"OS_BRAND_UNAVAILABLE", "Unavailable"},
    });
  }
  static const luaL_Reg functions[] = {
      {"generateGUID", &_generateGUID},
      {"getMACAddress", &_getMACAddress},
      {"setValue", &_setValue},
      {"getListener", &KAMOGlobalEventSource::GetListenerOf<KAMOEnvironment>},
      {"setListener", &KAMOGlobalEventSource::SetListenerOf<KAMOEnvironment>},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

void KAMOEnvironment::SetValue(KAMOLuaState& state) {
  // Absolute indexes are needed because the pushes below shift relative ones.
  int key = state.ToAbsoluteIndex(-2);
  int value = key + 1;
  KAMOLuaClass* classObject = GetClassObject();
  if (!classObject) return;
  classObject->PushClassTable(state);
  if (lua_istable(state, -1)) {
    lua_pushvalue(state, key);
    lua_pushvalue(state, value);
    // A raw set, so metamethods on the class table are not run.
    lua_rawset(state, -3);
  }
  lua_pop(state, 1);
  // The listener runs after the field is stored and gets copies of the key and value.
  if (PushListenerFunction(EVENT_VALUE_CHANGED, state)) {
    lua_pushvalue(state, key);
    lua_pushvalue(state, value);
    state.CallWithTraceback(2, 0);
  }
}

void KAMOEnvironment::SetIntValue(const char* key, int32_t value) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  state.PushCString(key);
  state.PushInt(value);
  SetValue(state);
}

void KAMOEnvironment::SetStringValue(const char* key, const char* value) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  state.PushCString(key);
  state.PushCString(value);
  SetValue(state);
}

// This is Linux, and the record says so.
void KAMOEnvironment::ProbeSystem() {
  SetStringValue("osBrand", "Linux");
  SetStringValue("udid", platform_node_id().c_str());
  SetStringValue("documentDirectory", platform_documents_folder().c_str());
  SetStringValue("osVersion", platform_os_version().c_str());
}

// generateGUID() -> a new random GUID text
int KAMOEnvironment::_generateGUID(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  std::string guid;
  std::string failure;
  try {
    guid = rk_guid_generate();
  } catch (const std::runtime_error& error) {
    failure = error.what();
  }
  // The error is raised only after the catch block ends, because luaL_error does not return and
  // would otherwise skip destroying the caught exception.
  if (!failure.empty()) return luaL_error(L, "%s", failure.c_str());  // raised outside the handler
  state.PushString(guid);
  return 1;
}

// getMACAddress() -> "000000000000"
int KAMOEnvironment::_getMACAddress(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  state.PushString(rk_mac_address_string());
  return 1;
}

// setValue(key, value): sets the field and tells the listener
int KAMOEnvironment::_setValue(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOEnvironment, "")
  if (lua_type(L, 1) != LUA_TSTRING) return 0;
  lua_settop(L, 2);
  self->SetValue(state);
  return 0;
}
