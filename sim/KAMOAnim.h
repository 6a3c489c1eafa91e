#pragma once

#include <cstdint>

#include "script/KAMORetainedPtr.h"
#include "sim/KAMOAnimCurveBase.h"
#include "sim/KAMOTimer.h"
#include "util/RKLeanArray.h"

// One curve driving one attribute of one node: set to the curve's value, or,
// when relative, moved by the curve's change.
struct KAMOAnimLink {
  KAMORetainedPtr<KAMOAnimCurveBase> curve;
  KAMORetainedPtr<KAMONode> target;
  uint32_t attrId = KAMOAttrOp::NULL_ATTR;
  bool relative = false;
};

// A timer that plays curves into node attributes: each step applies every
// link over the time the step covered. Its span ends at the longest curve
// linked so far.
class KAMOAnim : public KAMOTimer {
  KAMO_LUA_FACTORY_CLASS(KAMOAnim)

 public:
  KAMOAnim() = default;
  ~KAMOAnim() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void ReserveLinks(uint32_t count);
  void ClearLinks();
  void SetLink(uint32_t index, KAMOAnimCurveBase* curve, KAMONode* target, uint32_t attrId, bool relative);
  void Apply(float t);
  void ApplyRange(float t0, float t1);
  float GetLength() const { return length_; }

 protected:
  void OnUpdate(float step) override;

 private:
  static int _apply(lua_State* L);
  static int _getLength(lua_State* L);
  static int _reserveLinks(lua_State* L);
  static int _setLink(lua_State* L);

  float length_ = 0.0f;
  RKLeanArray<KAMOAnimLink> links_;
};
