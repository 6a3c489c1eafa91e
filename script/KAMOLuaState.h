#pragma once

#include <lua.hpp>

#include <cstddef>

// A thin wrapper over a script state, used by every native function that talks
// to scripts.
class KAMOLuaState {
 public:
  KAMOLuaState() = default;
  explicit KAMOLuaState(lua_State* state) : state_(state) {}

  lua_State* Get() const { return state_; }
  operator lua_State*() const { return state_; }
  bool IsValid() const { return state_ != nullptr; }

  // Calls the function below nArgs arguments. Protected by the runtime's
  // traceback handler only once a script has set a traceback function;
  // otherwise a plain call whose errors propagate to the enclosing protected
  // call (or the panic handler). Returns the call status.
  int CallWithTraceback(int nArgs, int nResults);

  // Compiles bytes of counted length through the script global `loadstring`
  // (looked up now) and calls the chunk with no arguments and no results.
  void LoadStringAndCall(const char* bytes, size_t length);

  // Prints a failed status's message as "-- %s" to the log output and pops it.
  void ReportErrorStatus(int status);

 protected:
  lua_State* state_ = nullptr;
};

// A state whose stack top is restored when it goes out of scope.
class KAMOScopedLuaState : public KAMOLuaState {
 public:
  explicit KAMOScopedLuaState(lua_State* state) : KAMOLuaState(state), restoreTop_(state ? lua_gettop(state) : 0) {}
  ~KAMOScopedLuaState() {
    if (state_) lua_settop(state_, restoreTop_);
  }
  KAMOScopedLuaState(const KAMOScopedLuaState&) = delete;
  KAMOScopedLuaState& operator=(const KAMOScopedLuaState&) = delete;

 private:
  int restoreTop_;
};
