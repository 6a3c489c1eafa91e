#include "sim/KAMOActionMgr.h"

#include "script/KAMOHold.h"
#include "script/KAMOLogMgr.h"

KAMOActionMgr::~KAMOActionMgr() { root_.Set(*this, nullptr); }

void KAMOActionMgr::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"getRoot", &_getRoot}, {"setProfilingEnabled", &_setProfilingEnabled},
      {"setRoot", &_setRoot}, {"setThreadInfoEnabled", &_setThreadInfoEnabled},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

void KAMOActionMgr::Update(float step) {
  KAMOAction* root = root_.Get();
  if (!root) return;
  // Outside the update the pass is "none" again, also when a script error
  // unwinds through it. A root replaced meanwhile takes over next step.
  KAMOHold<KAMOAction> hold(root);
  struct End {
    KAMOActionMgr* manager;
    ~End() {
      manager->pass_ = kNoPass;
      manager->current_ = nullptr;
    }
  } end{this};
  passCount_ = pass_ + 2;
  // Actions a cut update left due in later passes run in the first pass of
  // this one, whatever pass they were given.
  bool leftOver = passesCut_;
  passesCut_ = false;
  for (pass_ = 0; pass_ < passCount_ && pass_ < MAX_PASSES_PER_UPDATE; ++pass_) {
    root->Update(step, pass_, !(leftOver && pass_ == 0));
  }
  if (passCount_ <= MAX_PASSES_PER_UPDATE) return;
  passesCut_ = true;
  if (!passesCutLogged_) {
    passesCutLogged_ = true;  // once: such a loop comes back every update
    kamo_log(nullptr, KAMOActionMgr_PassesCut_D, static_cast<int>(MAX_PASSES_PER_UPDATE));
  }
}

uint32_t KAMOActionMgr::GetNextPass() {
  passCount_ = pass_ + 2;
  return pass_ + 1;
}

KAMOAction* KAMOActionMgr::AffirmRoot() {
  if (!root_) root_.Set(*this, new KAMOAction());
  return root_.Get();
}

// getRoot() -> the root action, made on first use
int KAMOActionMgr::_getRoot(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOActionMgr, "")
  state.PushObjectOrNil(self->AffirmRoot());
  return 1;
}

// setProfilingEnabled(flag = false): logs action updates of 5 ms or more
int KAMOActionMgr::_setProfilingEnabled(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOActionMgr, "")
  self->SetProfilingEnabled(state.GetBoolean(-1, false));
  return 0;
}

// setRoot(action or nil)
int KAMOActionMgr::_setRoot(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOActionMgr, "")
  self->SetRoot(state.GetObject<KAMOAction>(-1, false));
  return 0;
}

// setThreadInfoEnabled(flag = false)
int KAMOActionMgr::_setThreadInfoEnabled(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOActionMgr, "")
  self->SetThreadInfoEnabled(state.GetBoolean(-1, false));
  return 0;
}
