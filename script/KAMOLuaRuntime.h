#pragma once

#include <cstdint>

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaState.h"

// The per-context owner of the script virtual machine: it creates the state
// with a counting allocator and a panic handler, holds the optional traceback
// function and provides the traceback handler used by protected calls.
class KAMOLuaRuntime : public KAMOGlobalClassBase {
 public:
  KAMOLuaRuntime() = default;
  ~KAMOLuaRuntime() override;

  static KAMOLuaRuntime* Get() { return KAMOContextGlobals::Get<KAMOLuaRuntime>(); }
  static KAMOLuaRuntime* Affirm() { return KAMOContextGlobals::Affirm<KAMOLuaRuntime>(); }

  // Closes an open state, then makes a new one.
  KAMOLuaState OpenState();
  void OpenStandardLibraries();
  KAMOLuaState& GetMainState() { return mainState_; }
  KAMOScopedLuaState GetScopedState() { return KAMOScopedLuaState(mainState_.Get()); }
  uint32_t GetMemoryUsage() const { return bytesInUse_; }

  // Scripts set a traceback function through the simulation; only then are
  // calls made through CallWithTraceback protected.
  bool HasTracebackFunction() const { return tracebackRef_ != LUA_NOREF; }
  void SetTracebackFunction(lua_State* state, int index);
  void PushTracebackHandler(lua_State* state);

  void OnContextShutdown() override;

 private:
  static void* AllocHook(void* userData, void* block, size_t oldSize, size_t newSize);
  static int OnPanic(lua_State* state);
  static int Traceback(lua_State* state);
  void CloseState();

  KAMOLuaState mainState_;
  int tracebackRef_ = LUA_NOREF;
  uint32_t bytesInUse_ = 0;
};
