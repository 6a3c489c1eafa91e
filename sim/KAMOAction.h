#pragma once

#include <cstdint>
#include <string>

#include "script/KAMOEventSource.h"
#include "script/KAMOLuaClass.h"
#include "sim/KAMOBlocker.h"
#include "util/RKList.h"

// The unit of the action tree: anything that advances with simulated time.
// Once per step the action manager walks the tree from its root; an action
// runs OnUpdate with the step scaled by every throttle above it, then its
// children are walked, and an action that is done is detached (EVENT_STOP).
// A paused or blocked action is skipped with its whole subtree.
//
// Actions attached (or unblocked) during a step's walk run in an extra pass of
// the same step, with a step of 0 on their first update; actions that have
// run before update only in pass 0.
class KAMOAction : public KAMOBlocker, public virtual KAMOInstanceEventSource {
  KAMO_LUA_FACTORY_CLASS(KAMOAction)

 public:
  static constexpr uint32_t EVENT_STOP = 1;

  KAMOAction() { link_.data = this; }
  ~KAMOAction() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Moves the action under the parent (null detaches, with OnStop). Refused,
  // and logged, when the parent is the action itself or one of its descendants.
  bool Attach(KAMOAction* parent);
  void Detach();
  void Start();  // under the manager's root, then unpaused
  void Stop();   // detached, then unpaused
  void ClearChildren();
  bool IsBusy() { return parent_ && !IsDone(); }
  bool IsCurrent() const;
  bool IsAncestorOf(const KAMOAction* action) const;

  // The per-step update of the action and its subtree; the manager calls it
  // on the root.
  void Update(float step, uint32_t pass, bool checkPass);

  KAMOAction* GetParent() const { return parent_; }
  uint32_t GetChildCount() const { return children_.Count(); }
  bool IsPaused() const { return paused_; }
  void SetPaused(bool paused) { paused_ = paused; }
  float GetThrottle() const { return throttle_; }
  void SetThrottle(float throttle) { throttle_ = throttle; }
  bool IsAutoStop() const { return autoStop_; }
  void SetAutoStop(bool autoStop) { autoStop_ = autoStop; }

  // Done by default when it stops on its own and has no children left.
  virtual bool IsDone() { return autoStop_ && children_.Count() == 0; }

 protected:
  void OnRelease(uint32_t retainCount) override;
  void OnUnblock() override;
  // Attached fresh while not paused.
  virtual void OnStart() {}
  // Detached from a parent; fires EVENT_STOP.
  virtual void OnStop();
  // The action's own work for one step, in seconds.
  virtual void OnUpdate(float) {}
  // Shown in the profiling line.
  virtual std::string GetDebugInfo() { return ClassName(); }

 private:
  using Link = RKListLink<KAMOAction*>;

  // The action's own part of a step: false when it is skipped with its
  // subtree; else the step and pass check its children take.
  bool UpdateOwn(float& step, uint32_t pass, bool& checkPass);
  void ReportSlowUpdate(float step, double elapsed);

  static int _addChild(lua_State* L);
  static int _attach(lua_State* L);
  static int _clear(lua_State* L);
  static int _detach(lua_State* L);
  static int _isActive(lua_State* L);
  static int _isBusy(lua_State* L);
  static int _isDone(lua_State* L);
  static int _pause(lua_State* L);
  static int _setAutoStop(lua_State* L);
  static int _start(lua_State* L);
  static int _stop(lua_State* L);
  static int _throttle(lua_State* L);

  bool new_ = true;    // has not run since construction, a fresh attach or an unblock
  uint32_t pass_ = 0;  // the pass of the current step in which it is due
  KAMOAction* parent_ = nullptr;
  RKList<KAMOAction*> children_;
  Link link_;  // its place among its parent's children
  float throttle_ = 1.0f;
  bool paused_ = false;
  bool autoStop_ = true;
};
