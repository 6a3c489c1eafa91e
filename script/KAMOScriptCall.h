#pragma once

#include "script/KAMOLuaRuntime.h"

// The script thread of the coroutine that the action tree is resuming, if
// any. Engine calls into scripts made while it runs go to that thread, so a
// script error they raise stays inside the resume, which reports it and ends
// that coroutine alone.
class KAMOScriptThread {
 public:
  static lua_State* Running() { return running_; }

  // Marks a thread as running for a scope; the one running before is back
  // afterwards, however the scope is left.
  class Scope {
   public:
    explicit Scope(lua_State* thread) : previous_(running_) { running_ = thread; }
    ~Scope() { running_ = previous_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    lua_State* previous_;
  };

 private:
  static inline lua_State* running_ = nullptr;
};

// How engine code calls into scripts: work(state) pushes and
// calls through CallWithTraceback, and the scoped state puts the stack top
// back afterwards. The state is the runtime's main state, or the running
// coroutine's thread.
template <typename Work>
void kamo_script_call(Work work) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime || !runtime->GetMainState().IsValid()) return;
  lua_State* thread = KAMOScriptThread::Running();
  KAMOScopedLuaState state = thread ? KAMOScopedLuaState(thread) : runtime->GetScopedState();
  work(state);
}
