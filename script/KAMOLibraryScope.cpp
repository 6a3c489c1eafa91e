/*
 * Tracks the current scope per thread as a chain, each scope remembering the one it replaced. Call
 * runs a script under lua_pcall with CaptureTrace as message handler and keeps the first error
 * value in the registry. RaiseCaught pushes that value, records it in tRaised and raises it again.
 * TraceOf matches a reported error against that record to give the callback's traceback.
 */
#include "script/KAMOLibraryScope.h"

#include <cstring>

#include "script/KAMOLuaState.h"

namespace {

thread_local KAMOLibraryScope* tCurrent = nullptr;

// The error last raised again, known by its value, with the traceback taken
// where a callback raised it first.
struct RaisedError {
  bool set = false;
  int type = LUA_TNIL;
  std::string text;
  double number = 0.0;
  const void* pointer = nullptr;
  bool truth = false;
  std::string trace;

  void Remember(lua_State* L, int index, std::string callbackTrace) {
    set = true;
    type = lua_type(L, index);
    size_t length = 0;
    const char* bytes = type == LUA_TSTRING ? lua_tolstring(L, index, &length) : nullptr;
    text.assign(bytes ? bytes : "", length);
    number = type == LUA_TNUMBER ? lua_tonumber(L, index) : 0.0;
    pointer = lua_topointer(L, index);
    truth = lua_toboolean(L, index) != 0;
    trace = std::move(callbackTrace);
  }

  bool Matches(lua_State* L, int index) const {
    if (!set || lua_type(L, index) != type) return false;
    switch (type) {
      case LUA_TSTRING: {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, index, &length);
        return text.size() == length && std::memcmp(text.data(), bytes, length) == 0;
      }
      case LUA_TNUMBER:
        // A NaN error value never equals itself, so it falls back to the current trace.
        return lua_tonumber(L, index) == number;
      case LUA_TBOOLEAN:
        return (lua_toboolean(L, index) != 0) == truth;
      default:
        // Tables, functions, userdata and threads match by identity; nil matches any nil.
        return lua_topointer(L, index) == pointer;
    }
  }
};

thread_local RaisedError tRaised;

}  // namespace

KAMOLibraryScope::KAMOLibraryScope() : outer_(tCurrent) { tCurrent = this; }

KAMOLibraryScope::~KAMOLibraryScope() {
  tCurrent = outer_;
  // Frees an error that was caught but never raised again.
  if (errorRef_ != LUA_NOREF) luaL_unref(errorState_, LUA_REGISTRYINDEX, errorRef_);
}

void KAMOLibraryScope::RaiseCaught() {
  if (errorRef_ == LUA_NOREF) return;
  lua_State* L = errorState_;
  tCurrent = outer_;  // the library has returned: this scope is done
  lua_rawgeti(L, LUA_REGISTRYINDEX, errorRef_);
  luaL_unref(L, LUA_REGISTRYINDEX, errorRef_);
  // Cleared so the destructor does not unref again and a second RaiseCaught does nothing.
  errorRef_ = LUA_NOREF;
  tRaised.Remember(L, -1, std::move(trace_));
  kamo_script_error_raise(L);
}

int KAMOLibraryScope::CaptureTrace(lua_State* L) {
  auto* scope = static_cast<KAMOLibraryScope*>(lua_touserdata(L, lua_upvalueindex(1)));
  scope->trace_ = KAMOLuaState(L).BuildStackTrace(0);
  // Leaves just the error value, which lua_pcall then hands back unchanged.
  lua_settop(L, 1);
  return 1;  // the error value as it was
}

int KAMOLibraryScope::Call(KAMOLuaState& state, int nArgs, int nResults) {
  lua_State* L = state.Get();
  // The function's index: with top 5 and nArgs 2, the function is at 3 and its arguments at 4 and
  // 5. The handler inserted at 3 moves the function up, and lua_pcall uses index 3 as its message
  // handler.
  int base = lua_gettop(L) - nArgs;
  if (errorRef_ != LUA_NOREF) {
    // The library's work has failed: no further scripts run for it.
    lua_settop(L, base - 1);
    return LUA_ERRRUN;
  }
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, &CaptureTrace, 1);
  lua_insert(L, base);
  int status = lua_pcall(L, nArgs, nResults, base);
  kamo_script_error_caught();
  if (status == 0) {
    // Removes the handler, leaving the results where the function was.
    lua_remove(L, base);
    return 0;
  }
  errorState_ = L;
  // luaL_ref pops the error value from the top into the registry.
  errorRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_settop(L, base - 1);
  return status;
}

KAMOLibraryScope::Suspend::Suspend() : scope_(tCurrent) { tCurrent = nullptr; }

KAMOLibraryScope::Suspend::~Suspend() { tCurrent = scope_; }

std::string KAMOLibraryScope::TraceOf(lua_State* L, int index, std::string current) {
  if (!tRaised.Matches(L, index)) return current;
  // Cleared so a record serves one report; a later error with an equal value gets its own trace.
  tRaised.set = false;
  return tRaised.trace.empty() ? current : std::move(tRaised.trace);
}
