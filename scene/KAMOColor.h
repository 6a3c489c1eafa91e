#pragma once

#include <cstdint>

#include "gfx/KAMOClearableView.h"
#include "sim/KAMONode.h"
#include "util/RKColorVec.h"

// A colour node: an own colour (the RKColorVec base) and the final colour
// computed in the node update: own × the colour linked to INHERIT_COLOR, plus
// the colour linked to ADD_COLOR. Links take another colour's COLOR_TRAIT;
// setParent makes the inheriting one. Props draw with the final colour, and
// a clear colour can follow it.
class KAMOColor : public RKColorVec, public virtual KAMONode, public KAMOColorSource {
  KAMO_LUA_FACTORY_CLASS(KAMOColor)

 public:
  enum Attribute : uint32_t {
    ATTR_R_COL = 0,
    ATTR_G_COL,
    ATTR_B_COL,
    ATTR_A_COL,
    ADD_COLOR,
    INHERIT_COLOR,
    COLOR_TRAIT,
    TOTAL_ATTRIBUTES,
  };

  KAMOColor();

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) override;

  void GetFinalColor(RKColorVec& out) const override { out = mColor; }
  // The own colour, not clamped; schedules the node.
  void SetColor(float r, float g, float b, float a);
  // Links INHERIT_COLOR to the parent's final colour; null clears the link.
  void SetParent(KAMOColor* parent);

 protected:
  void OnRecompute() override;

 private:
  float& Component(uint32_t index);

  static int _getFinalColor(lua_State* L);
  static int _moveColor(lua_State* L);
  static int _seekColor(lua_State* L);
  static int _setColor(lua_State* L);
  static int _setParent(lua_State* L);

  RKColorVec mColor{1.0f, 1.0f, 1.0f, 1.0f};
};
