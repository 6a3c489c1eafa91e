#pragma once

#include "sim/KAMONode.h"

// A node with one read-write number, ATTR_VALUE, one read-only number,
// ATTR_DOUBLED (twice the value as of the last recomputation), one integer,
// ATTR_COUNT (its recomputations), and a second read-write number,
// ATTR_EXTRA, for the node graph's tests. moveValues and seekValues ease
// ATTR_VALUE and ATTR_EXTRA together, as every move… and seek… method over a
// fixed set of attributes does.
class KAMOTestNode : public KAMONode {
  KAMO_LUA_FACTORY_CLASS(KAMOTestNode)

 public:
  enum Attribute : uint32_t { ATTR_VALUE = 0, ATTR_DOUBLED = 1, ATTR_COUNT = 2, ATTR_EXTRA = 3 };

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) override;

 protected:
  void OnRecompute() override;

 private:
  static int _moveValues(lua_State* L);
  static int _seekValues(lua_State* L);

  float value_ = 0.0f;
  float doubled_ = 0.0f;
  int32_t recomputes_ = 0;
  float extra_ = 0.0f;
};
