#include "script/KAMOLuaState.h"

#include "script/KAMOLuaRuntime.h"
#include "util/RKVfs.h"

int KAMOLuaState::CallWithTraceback(int nArgs, int nResults) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime || !runtime->HasTracebackFunction()) {
    lua_call(state_, nArgs, nResults);
    return 0;
  }
  int functionIndex = lua_gettop(state_) - nArgs;
  runtime->PushTracebackHandler(state_);
  lua_insert(state_, functionIndex);
  int status = lua_pcall(state_, nArgs, nResults, functionIndex);
  lua_remove(state_, functionIndex);
  return status;
}

void KAMOLuaState::LoadStringAndCall(const char* bytes, size_t length) {
  lua_getglobal(state_, "loadstring");
  lua_pushlstring(state_, bytes, length);
  // loadstring yields nil for text that does not compile; calling nil then
  // raises an error like any other script error.
  CallWithTraceback(1, 1);
  CallWithTraceback(0, 0);
}

void KAMOLuaState::ReportErrorStatus(int status) {
  if (status == 0) return;
  const char* message = lua_tostring(state_, -1);
  rk_fprintf(rk_stdout, "-- %s\n", message ? message : "(error object is not a string)");
  lua_pop(state_, 1);
}
