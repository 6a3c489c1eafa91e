/*
 * Declares the vector curve, whose Zero and Delta feed the shared sample logic. Delta is a plain
 * difference, which an ADD op of this kind adds back component by component.
 */
#pragma once

#include "script/KAMOLuaClass.h"
#include "sim/KAMOAnimCurveOf.h"
#include "util/RKMetaVec.h"

// A curve of 3-D vectors, eased component by component.
class KAMOAnimCurveVec : public KAMOAnimCurveOf<RKMetaVec3D<float>, KAMOAnimCurveVec> {
  KAMO_LUA_FACTORY_CLASS(KAMOAnimCurveVec)

 public:
  using Vec = RKMetaVec3D<float>;

  KAMOAnimCurveVec() { value_.Init(0.0f, 0.0f, 0.0f); }
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  Vec GetCurveValue(const KAMOAnimKeySpan& span) const;
  static Vec Zero() { return Vec{0.0f, 0.0f, 0.0f}; }
  // to is taken by value, so the subtraction works on a copy.
  static Vec Delta(Vec to, const Vec& from) {
    to.Sub(from);
    return to;
  }

 private:
  static int _getValueAtTime(lua_State* L);
  static int _setKey(lua_State* L);
};
