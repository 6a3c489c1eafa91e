#include "sim/KAMOCoroutine.h"

#include <cstdio>

#include "script/KAMOHold.h"
#include "script/KAMOLibraryScope.h"
#include "script/KAMOLuaRuntime.h"
#include "script/KAMOScriptCall.h"
#include "sim/KAMOActionMgr.h"

void KAMOCoroutine::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"blockOnAction", &_blockOnAction},
      {"currentThread", &_currentThread},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

void KAMOCoroutine::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOAction::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {{"run", &_run}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
  // The standard coroutine library's create and resume, as methods too.
  lua_getglobal(state, "coroutine");
  if (lua_istable(state, -1)) {
    for (const char* name : {"create", "resume"}) {
      lua_getfield(state, -1, name);
      lua_setfield(state, -3, name);
    }
  }
  lua_pop(state, 1);
}

void KAMOCoroutine::OnUpdate(float step) {
  if (!thread_ || resuming_) return;
  KAMOHold<KAMOCoroutine> hold(this);
  lua_State* resumed = thread_;
  int status = Resume(step);
  if (status != 0 && status != LUA_YIELD) ReportError(resumed);
  // Its script ran it again: the new thread goes on from its first resume.
  if (thread_ != resumed) return;
  if (status == LUA_YIELD && GetParent()) return;
  if (!GetParent()) {
    // Stopped or detached by its own script while it ran.
    ClearThread();
    return;
  }
  // A finished thread is never resumed again; it stays referenced (so the
  // coroutine is not done) until it is run again or destroyed.
  thread_ = nullptr;
  Stop();
}

int KAMOCoroutine::Resume(float step) {
  lua_State* thread = thread_;
  int args = 1;
  if (firstResume_) {
    args = static_cast<int>(argCount_);
    argCount_ = 0;
    firstResume_ = false;
  } else {
    lua_pushnumber(thread, step);
  }
  KAMOScriptThread::Scope running(thread);
  struct ResumingFlag {
    bool& flag;
    ~ResumingFlag() { flag = false; }
  } resumingFlag{resuming_};
  resuming_ = true;
  KAMOLibraryScope::Suspend scriptsRun;  // the thread's calls are its own
  int status = lua_resume(thread, args);
  kamo_script_error_caught();
  // Values passed to a yield are not wanted.
  if (status == LUA_YIELD) lua_settop(thread, 0);
  return status;
}

// Reported from the state that resumed the thread: a thread that overflowed
// its stack has no room left for a handler, and even asking it for room
// raises a new error. The traceback function gets the thread too, for its
// own traceback of it.
void KAMOCoroutine::ReportError(lua_State* thread) {
  kamo_script_call([this, thread](KAMOLuaState& state) {
    KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
    if (!runtime) return;
    bool pushed = thread_ == thread && lua_checkstack(state, 3) && threadRef_.PushTo(state);
    runtime->ReportThreadError(state, thread, pushed ? -1 : 0);
  });
}

void KAMOCoroutine::ClearThread() {
  threadRef_.Reset();
  thread_ = nullptr;
}

void KAMOCoroutine::OnStop() {
  KAMOAction::OnStop();
  if (!IsCurrent()) ClearThread();
}

// "kind:name@source:line" of the function at index, for the profiling line.
void KAMOCoroutine::DescribeFunction(KAMOLuaState& state, int index) {
  lua_Debug ar;
  lua_pushvalue(state, index);
  if (!lua_getinfo(state, ">Snl", &ar)) return;
  const char* kind = ar.what ? ar.what : "??";
  const char* source = ar.source ? ar.source : (std::string(kind) == "C" ? "@?" : "@<string>");
  char text[512];
  if (ar.name) {
    std::snprintf(text, sizeof text, "%s:%s%s:%d", kind, ar.name, source, ar.linedefined);
  } else {
    std::snprintf(text, sizeof text, "%s:%s:%d", kind, source, ar.linedefined);
  }
  debugInfo_ = text;
}

// run(fn, ...): fn(...) in a new script thread, resumed from the next pass on
int KAMOCoroutine::_run(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCoroutine, "UF")
  KAMOActionMgr* manager = KAMOActionMgr::Get();
  if (!manager) return 0;
  if (manager->IsThreadInfoEnabled()) self->DescribeFunction(state, 2);
  int top = lua_gettop(L);
  self->argCount_ = static_cast<uint32_t>(top - 2);
  lua_State* thread = lua_newthread(L);
  self->threadRef_.Assign(self, state, -1);
  lua_pop(L, 1);
  lua_xmove(L, thread, top - 1);
  self->thread_ = thread;
  self->firstResume_ = true;
  self->Start();
  return 0;
}

// blockOnAction(action): from a running coroutine, waits until the action
// is no longer busy; returns the step of the resume that follows
int KAMOCoroutine::_blockOnAction(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("U")
  KAMOActionMgr* manager = KAMOActionMgr::Get();
  KAMOAction* current = manager ? manager->GetCurrentAction() : nullptr;
  if (!current) return 0;
  // Only the coroutine whose own thread calls can wait: any other caller
  // could not yield.
  auto* coroutine = RTTIBase::CastTo<KAMOCoroutine>(current);
  if (!coroutine || coroutine->thread_ != L) return 0;
  KAMOAction* blocker = state.GetObject<KAMOAction>(1, true);
  if (!blocker || blocker == coroutine || !blocker->IsBusy()) return 0;
  coroutine->SetBlocker(blocker);
  return lua_yield(L, 0);
}

// currentThread() -> the action being updated (inside a coroutine, that
// coroutine); nothing outside the action update
int KAMOCoroutine::_currentThread(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  KAMOActionMgr* manager = KAMOActionMgr::Get();
  KAMOAction* current = manager ? manager->GetCurrentAction() : nullptr;
  if (!current) return 0;
  state.PushObjectOrNil(current);
  return 1;
}
