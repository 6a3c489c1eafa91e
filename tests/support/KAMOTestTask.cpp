#include "tests/support/KAMOTestTask.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "data/KAMOTaskSubscriber.h"
#include "script/KAMOScriptCall.h"

namespace {

std::mutex gGateMutex;
std::condition_variable gGateOpened;
std::set<std::string> gOpenGates;
std::set<std::string> gWaitedAt;  // gates a task has reached
std::condition_variable gGateReached;

}  // namespace

void KAMOTestTask::RegisterClassTable(KAMOLuaState& state) {
  // Unlike the engine's tasks, test tasks are made with new.
  static const luaL_Reg functions[] = {{"closeGates", &_closeGates},
                                       {"openGate", &_openGate},
                                       {"waitAtGate", &_waitAtGate},
                                       {"waitForFinished", &_waitForFinished},
                                       {nullptr, nullptr}};
  luaL_register(state, nullptr, functions);
}

void KAMOTestTask::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {{"start", &_start}, {"wasCancelled", &_wasCancelled}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

void KAMOTestTask::Execute() {
  if (gate_.empty()) return;
  std::unique_lock<std::mutex> lock(gGateMutex);
  gWaitedAt.insert(gate_);
  gGateReached.notify_all();
  // A stopped thread ends the wait: its owner is not told, so look now and then.
  while (!gOpenGates.count(gate_)) {
    if (IsCancelled()) {
      cancelled_ = true;
      return;
    }
    gGateOpened.wait_for(lock, std::chrono::milliseconds(5));
  }
}

void KAMOTestTask::Publish() {
  kamo_script_call([this](KAMOLuaState& state) {
    if (!callback_.PushTo(state)) return;
    PushUserdata(state);
    state.CallWithTraceback(1, 0);
  });
}

// closeGates(): every gate shut again
int KAMOTestTask::_closeGates(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  std::lock_guard<std::mutex> lock(gGateMutex);
  gOpenGates.clear();
  gWaitedAt.clear();
  return 0;
}

// openGate(name): tasks waiting on it run on
int KAMOTestTask::_openGate(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("S") {
    std::lock_guard<std::mutex> lock(gGateMutex);
    gOpenGates.insert(state.GetCString(1, ""));
  }
  gGateOpened.notify_all();
  return 0;
}

// waitAtGate(name, timeout = 30) -> whether a task has reached the gate
int KAMOTestTask::_waitAtGate(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("S")
  std::string gate = state.GetCString(1, "");
  std::unique_lock<std::mutex> lock(gGateMutex);
  bool reached = gGateReached.wait_for(lock, std::chrono::duration<double>(state.GetDouble(2, 30.0)),
                                       [&] { return gWaitedAt.count(gate) > 0; });
  state.PushBoolean(reached);
  return 1;
}

// waitForFinished(count, timeout = 30) -> whether count finished tasks wait
// to be published
int KAMOTestTask::_waitForFinished(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("N")
  KAMOTaskSubscriber* subscriber = KAMOMainThreadTaskSubscriber::Get();
  state.PushBoolean(subscriber && subscriber->WaitForFinished(state.GetU32(1, 1), state.GetDouble(2, 30.0)));
  return 1;
}

// start(queue, callback, latent = false, gate = none) -> whether it started
int KAMOTestTask::_start(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestTask, "UU")
  KAMOTaskQueue* queue = state.GetObject<KAMOTaskQueue>(2, true);
  if (!queue) return 0;
  if (self->IsInFlight()) {
    state.PushBoolean(false);
    return 1;
  }
  self->callback_.Reset();
  if (!lua_isnoneornil(L, 3)) self->callback_.Assign(self, state, 3);
  self->SetPublishMode(state.GetBoolean(4, false) ? PUBLISH_LATENT : PUBLISH_IMMEDIATE);
  self->gate_ = state.GetCString(5, "");
  state.PushBoolean(self->Start(*queue, KAMOMainThreadTaskSubscriber::Get()));
  return 1;
}

// wasCancelled() -> whether its thread stopped while it waited at its gate
int KAMOTestTask::_wasCancelled(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestTask, "U")
  state.PushBoolean(self->cancelled_);
  return 1;
}
