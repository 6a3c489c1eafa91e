#include "sim/KAMOAction.h"

#include <deque>
#include <vector>

#include "script/KAMOHold.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaRuntime.h"
#include "script/KAMOScriptCall.h"
#include "sim/KAMOActionMgr.h"
#include "util/RKDeviceTime.h"
#include "util/RKVfs.h"

namespace {

constexpr double kSlowUpdateSeconds = 0.005;

void reportAttachCycle(KAMOAction* action, KAMOAction* parent) {
  KAMOLogMgr* log = KAMOLogMgr::Get();
  if (!log || log->GetLogLevel() < KAMOLogMgr::LOG_ERROR) return;
  rk_fprintf(log->Output(),
             "KAMOAction: cannot attach %p <%s> under %p <%s>: it is the action itself or its descendant\n",
             static_cast<void*>(action), action->ClassName(), static_cast<void*>(parent), parent->ClassName());
  rk_fflush(log->Output());
}

}  // namespace

KAMOAction::~KAMOAction() {
  ClearChildren();
  if (parent_) {
    parent_->children_.Remove(link_);
    parent_ = nullptr;
  }
}

void KAMOAction::RegisterClassTable(KAMOLuaState& state) {
  state.PushU32(EVENT_STOP);
  lua_setfield(state, -2, "EVENT_STOP");
}

void KAMOAction::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOInstanceEventSource::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"addChild", &_addChild}, {"attach", &_attach},     {"clear", &_clear},
      {"detach", &_detach},     {"isActive", &_isActive}, {"isBusy", &_isBusy},
      {"isDone", &_isDone},     {"pause", &_pause},       {"setAutoStop", &_setAutoStop},
      {"start", &_start},       {"stop", &_stop},         {"throttle", &_throttle},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

bool KAMOAction::IsAncestorOf(const KAMOAction* action) const {
  // Without children it is nobody's ancestor: building a chain from the top
  // down never walks the chain.
  if (children_.Count() == 0) return action == this;
  for (; action; action = action->parent_) {
    if (action == this) return true;
  }
  return false;
}

bool KAMOAction::Attach(KAMOAction* parent) {
  if (parent == parent_) return true;
  if (!parent) {
    Detach();
    return true;
  }
  if (IsAncestorOf(parent)) {
    reportAttachCycle(this, parent);
    return false;
  }
  KAMOHold<KAMOAction> hold(this);
  parent->AcquireMember(this);
  KAMOAction* oldParent = parent_;
  if (oldParent) {
    // A move: no OnStop and no OnStart, and the pass and new flag stay.
    oldParent->children_.Remove(link_);
    ClearBlocker();
    UnblockAll();
    parent_ = nullptr;
    oldParent->ReleaseMember(this);
  }
  parent->children_.PushBack(link_);
  parent_ = parent;
  if (!oldParent) {
    new_ = true;
    KAMOActionMgr* manager = KAMOActionMgr::Get();
    pass_ = manager ? manager->GetNextPass() : 0;
    if (!paused_) OnStart();
  }
  return true;
}

void KAMOAction::Detach() {
  if (!parent_) return;
  // The parent may hold the last reference; keep the action alive until the
  // stop has been told.
  KAMOHold<KAMOAction> hold(this);
  KAMOAction* parent = parent_;
  parent->children_.Remove(link_);
  ClearBlocker();
  UnblockAll();
  parent_ = nullptr;
  parent->ReleaseMember(this);
  OnStop();
}

void KAMOAction::Start() {
  KAMOActionMgr* manager = KAMOActionMgr::Get();
  if (!manager) return;
  KAMOHold<KAMOAction> hold(this);
  Attach(manager->AffirmRoot());
  paused_ = false;
}

void KAMOAction::Stop() {
  KAMOHold<KAMOAction> hold(this);
  Detach();
  paused_ = false;
}

void KAMOAction::ClearChildren() {
  // Children that stop listeners attach meanwhile stay.
  for (uint32_t count = children_.Count(); count && children_.Head(); --count) children_.Head()->data->Detach();
}

bool KAMOAction::IsCurrent() const {
  KAMOActionMgr* manager = KAMOActionMgr::Get();
  return manager && manager->GetCurrentAction() == this;
}

void KAMOAction::OnUnblock() {
  KAMOActionMgr* manager = KAMOActionMgr::Get();
  if (!manager) return;
  new_ = true;
  pass_ = manager->GetNextPass();
}

void KAMOAction::OnStop() {
  kamo_script_call([this](KAMOLuaState& state) {
    if (PushListenerFunctionAndSelf(EVENT_STOP, state)) state.CallWithTraceback(1, 0);
  });
}

void KAMOAction::OnRelease(uint32_t retainCount) {
  // An action deleted while another is being deleted waits in a queue that
  // the outermost deletion empties: a chain whose last reference drops would
  // otherwise delete its actions inside each other, one native frame each.
  thread_local std::vector<KAMOAction*> pending;
  thread_local bool deleting = false;
  if (retainCount != 0 || !IsOutOfScriptsReach()) return;
  if (deleting) {
    pending.push_back(this);
    return;
  }
  deleting = true;
  delete this;
  while (!pending.empty()) {
    KAMOAction* next = pending.back();
    pending.pop_back();
    if (next->GetRetainCount() == 0) delete next;  // else its last release comes back here
  }
  deleting = false;
}

void KAMOAction::Update(float step, uint32_t pass, bool checkPass) {
  if (!UpdateOwn(step, pass, checkPass)) return;
  // The tree is walked with a stack of its own, one level per action whose
  // children are being walked: trees may nest tens of thousands deep.
  struct Level {
    Level(KAMOAction* owner, float ownerStep, bool ownerCheckPass)
        : action(owner),
          next(owner->children_.Head() ? owner->children_.Head()->data : nullptr),
          step(ownerStep),
          checkPass(ownerCheckPass) {}
    KAMOHold<KAMOAction> action;
    KAMOHold<KAMOAction> next;  // the child to update next
    float step;
    bool checkPass;
  };
  std::deque<Level> levels;  // never moves its elements as it grows
  levels.emplace_back(this, step, checkPass);
  while (!levels.empty()) {
    Level& level = levels.back();
    KAMOAction* child = level.next.Get();
    if (!child) {
      KAMOAction* action = level.action.Get();
      if (action->IsDone() && action->parent_) action->Detach();
      levels.pop_back();
      continue;
    }
    // Children may detach themselves or their siblings while they run. The
    // next child is read before each update (a detached one ends the walk,
    // having no next link), and both are kept alive meanwhile.
    KAMOHold<KAMOAction> current(nullptr);
    current.Swap(level.next);
    KAMOHold<KAMOAction> following(child->link_.next ? child->link_.next->data : nullptr);
    level.next.Swap(following);
    if (child->parent_ != level.action.Get()) continue;
    float childStep = level.step;
    bool childCheckPass = level.checkPass;
    if (child->UpdateOwn(childStep, pass, childCheckPass)) levels.emplace_back(child, childStep, childCheckPass);
  }
}

bool KAMOAction::UpdateOwn(float& step, uint32_t pass, bool& checkPass) {
  KAMOActionMgr* manager = KAMOActionMgr::Get();
  bool profiling = manager && manager->IsProfilingEnabled();
  if (paused_ || IsBlocked()) {
    // A still-new action gives up its zero-length first update.
    if (new_) {
      pass_ = 0;
      new_ = false;
    }
    return false;
  }
  if (checkPass && pass < pass_) return false;

  double started = profiling ? rk_device_time() : 0.0;
  float scaled = throttle_ * step;
  bool runHook = !checkPass || pass == pass_;
  if (new_) {
    scaled = 0.0f;
    checkPass = false;
    runHook = true;
  }
  if (runHook) {
    if (manager) manager->SetCurrentAction(this);
    OnUpdate(scaled);
  }
  if (profiling) ReportSlowUpdate(scaled, rk_device_time() - started);
  pass_ = 0;
  new_ = false;
  step = scaled;
  return true;
}

void KAMOAction::ReportSlowUpdate(float step, double elapsed) {
  if (elapsed < kSlowUpdateSeconds) return;
  std::string info = GetDebugInfo();
  kamo_log(nullptr, KAMOAction_Profile_PSFF, static_cast<const void*>(this), ClassName(), info.c_str(),
           static_cast<double>(step) * 1000.0, elapsed * 1000.0);
}

namespace {
// An argument expected to be an action: another engine object is reported
// as a bad cast and taken as none.
KAMOAction* actionAt(KAMOLuaState& state, int index) { return state.GetObject<KAMOAction>(index, true); }
}  // namespace

// addChild(child) -> self
int KAMOAction::_addChild(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAction, "UU")
  if (KAMOAction* child = actionAt(state, 2)) child->Attach(self);
  lua_settop(L, 1);
  return 1;
}

// attach(parent or nil) -> self
int KAMOAction::_attach(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAction, "U")
  self->Attach(actionAt(state, 2));
  lua_settop(L, 1);
  return 1;
}

// clear() -> self: detaches every child
int KAMOAction::_clear(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAction, "U")
  self->ClearChildren();
  lua_settop(L, 1);
  return 1;
}

// detach() -> self; paused stays as it is
int KAMOAction::_detach(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAction, "U")
  self->Detach();
  lua_settop(L, 1);
  return 1;
}

// isActive() -> whether it has a parent
int KAMOAction::_isActive(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAction, "U")
  state.PushBoolean(self->parent_ != nullptr);
  return 1;
}

// isBusy() -> attached and not done
int KAMOAction::_isBusy(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAction, "U")
  state.PushBoolean(self->IsBusy());
  return 1;
}

// isDone()
int KAMOAction::_isDone(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAction, "U")
  state.PushBoolean(self->IsDone());
  return 1;
}

// pause(flag = true)
int KAMOAction::_pause(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAction, "U")
  self->SetPaused(state.GetBoolean(2, true));
  return 0;
}

// setAutoStop(flag = false)
int KAMOAction::_setAutoStop(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAction, "U")
  self->SetAutoStop(state.GetBoolean(2, false));
  return 0;
}

// start(parent = the root) -> self, unpaused
int KAMOAction::_start(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAction, "U")
  KAMOAction* parent = actionAt(state, 2);
  if (!parent) {
    KAMOActionMgr* manager = KAMOActionMgr::Get();
    parent = manager ? manager->AffirmRoot() : nullptr;
  }
  if (parent) self->Attach(parent);
  self->SetPaused(false);
  lua_settop(L, 1);
  return 1;
}

// stop() -> self: detached and unpaused
int KAMOAction::_stop(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAction, "U")
  self->Detach();
  self->SetPaused(false);
  lua_settop(L, 1);
  return 1;
}

// throttle(factor = 1) -> self
int KAMOAction::_throttle(lua_State* L) {
  KAMO_LUA_SETUP(KAMOAction, "U")
  self->SetThrottle(state.GetFloat(2, 1.0f));
  lua_settop(L, 1);
  return 1;
}
