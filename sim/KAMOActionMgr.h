#pragma once

#include <cstdint>

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMORetainedPtr.h"
#include "sim/KAMOAction.h"

// Owns the root of the action tree and runs one step of it, pass by pass:
// actions attached or unblocked during pass p are due in pass p + 1.
class KAMOActionMgr : public KAMOGlobalClass<KAMOActionMgr, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOActionMgr)

 public:
  static constexpr uint32_t kNoPass = UINT32_MAX;
  // The most passes one update runs: actions that keep starting each other
  // (a stop listener restarting its action) wait for the next update.
  static constexpr uint32_t MAX_PASSES_PER_UPDATE = 1000;

  ~KAMOActionMgr() override;
  void RegisterClassTable(KAMOLuaState& state) override;

  void Update(float step);
  // The pass in which an action attached now is due; the step runs it.
  uint32_t GetNextPass();
  KAMOAction* AffirmRoot();
  KAMOAction* GetRoot() const { return root_.Get(); }
  void SetRoot(KAMOAction* root) { root_.Set(*this, root); }

  KAMOAction* GetCurrentAction() const { return current_; }
  void SetCurrentAction(KAMOAction* action) { current_ = action; }
  bool IsProfilingEnabled() const { return profiling_; }
  bool IsThreadInfoEnabled() const { return threadInfo_; }
  void SetProfilingEnabled(bool enabled) { profiling_ = enabled; }
  void SetThreadInfoEnabled(bool enabled) { threadInfo_ = enabled; }

 private:
  static int _getRoot(lua_State* L);
  static int _setProfilingEnabled(lua_State* L);
  static int _setRoot(lua_State* L);
  static int _setThreadInfoEnabled(lua_State* L);

  uint32_t pass_ = kNoPass;
  uint32_t passCount_ = 0;
  bool profiling_ = false;
  bool threadInfo_ = false;
  bool passesCut_ = false;
  bool passesCutLogged_ = false;
  KAMORetainedPtr<KAMOAction> root_;
  KAMOAction* current_ = nullptr;
};
