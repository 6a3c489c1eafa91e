#include "script/KAMOLuaRuntime.h"

#include "util/RKVfs.h"

namespace {
void writeStackTrace(lua_State* state, int level) {
  luaL_traceback(state, state, nullptr, level);
  rk_fprintf(rk_stdout, "%s\n", lua_tostring(state, -1));
  lua_pop(state, 1);
}
}  // namespace

KAMOLuaRuntime::~KAMOLuaRuntime() { CloseState(); }

void* KAMOLuaRuntime::AllocHook(void*, void* block, size_t oldSize, size_t newSize) {
  KAMOLuaRuntime* runtime = Get();
  if (newSize == 0) {
    if (runtime && block) runtime->bytesInUse_ -= static_cast<uint32_t>(oldSize);
    rk_free(block);
    return nullptr;
  }
  void* result = rk_realloc(block, newSize);
  if (runtime && result) {
    runtime->bytesInUse_ += static_cast<uint32_t>(newSize) - static_cast<uint32_t>(block ? oldSize : 0);
  }
  return result;
}

int KAMOLuaRuntime::OnPanic(lua_State* state) {
  writeStackTrace(state, 1);
  const char* message = lua_tostring(state, -1);
  rk_fprintf(rk_stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "?");
  rk_fflush(rk_stdout);
  rk_fflush(rk_stderr);
  return 0;
}

int KAMOLuaRuntime::Traceback(lua_State* state) {
  const char* message = nullptr;
  if (lua_type(state, 1) == LUA_TSTRING || lua_type(state, 1) == LUA_TNUMBER) message = lua_tostring(state, 1);
  KAMOLuaRuntime* runtime = Get();
  if (runtime && runtime->HasTracebackFunction()) {
    lua_rawgeti(state, LUA_REGISTRYINDEX, runtime->tracebackRef_);
    if (lua_isfunction(state, -1)) {
      int handler = lua_gettop(state);
      lua_pushvalue(state, handler);
      lua_pushvalue(state, 1);
      if (lua_pcall(state, 1, 0, handler) != 0) {
        rk_fprintf(rk_stdout, "error in user supplied traceback func\n");
        rk_fprintf(rk_stdout, "falling back on default error handler:\n");
      }
    }
  }
  if (message) rk_fprintf(rk_stdout, "%s\n", message);
  writeStackTrace(state, 0);
  return 0;
}

KAMOLuaState KAMOLuaRuntime::OpenState() {
  CloseState();
  lua_State* state = lua_newstate(&KAMOLuaRuntime::AllocHook, nullptr);
  if (!state) return KAMOLuaState();
  lua_atpanic(state, &KAMOLuaRuntime::OnPanic);
  mainState_ = KAMOLuaState(state);
  return mainState_;
}

void KAMOLuaRuntime::OpenStandardLibraries() {
  if (mainState_.IsValid()) luaL_openlibs(mainState_);
}

void KAMOLuaRuntime::SetTracebackFunction(lua_State* state, int index) {
  lua_State* main = mainState_.Get();
  if (!main) return;
  if (tracebackRef_ != LUA_NOREF) luaL_unref(main, LUA_REGISTRYINDEX, tracebackRef_);
  tracebackRef_ = LUA_NOREF;
  if (lua_isnoneornil(state, index)) return;
  lua_pushvalue(state, index);
  if (state != main) lua_xmove(state, main, 1);
  tracebackRef_ = luaL_ref(main, LUA_REGISTRYINDEX);
}

void KAMOLuaRuntime::PushTracebackHandler(lua_State* state) { lua_pushcfunction(state, &KAMOLuaRuntime::Traceback); }

void KAMOLuaRuntime::CloseState() {
  if (!mainState_.IsValid()) return;
  lua_close(mainState_.Get());
  mainState_ = KAMOLuaState();
  tracebackRef_ = LUA_NOREF;
}

void KAMOLuaRuntime::OnContextShutdown() { CloseState(); }
