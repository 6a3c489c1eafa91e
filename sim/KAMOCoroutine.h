#pragma once

#include <cstdint>
#include <string>

#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaRef.h"
#include "sim/KAMOAction.h"

// Sequential script logic across simulation steps: `run` starts a function in
// a script thread of its own, and the action tree resumes the thread once per
// step with the step length until the function returns or fails. From inside,
// a script yields to wait for the next step, or blocks on another action.
// Errors in the thread are always caught and reported with a traceback.
class KAMOCoroutine : public KAMOAction {
  KAMO_LUA_FACTORY_CLASS(KAMOCoroutine)

 public:
  KAMOCoroutine() = default;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  bool IsDone() override { return threadRef_.IsEmpty(); }

 protected:
  void OnStop() override;
  void OnUpdate(float step) override;
  std::string GetDebugInfo() override { return debugInfo_; }

 private:
  int Resume(float step);
  void ReportError(lua_State* thread);
  void ClearThread();
  void DescribeFunction(KAMOLuaState& state, int index);

  static int _blockOnAction(lua_State* L);
  static int _currentThread(lua_State* L);
  static int _run(lua_State* L);

  KAMOLuaOwnerRef threadRef_;
  lua_State* thread_ = nullptr;
  uint32_t argCount_ = 0;
  std::string debugInfo_;
  bool firstResume_ = true;
  bool resuming_ = false;  // its thread is running: a nested update must not resume it
};
