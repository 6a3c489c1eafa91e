/*
 * Gives the test node its script surface and its attribute handling. The class table publishes the
 * four attribute ids. HandleAttrOp reads or writes the matching field for this type's attributes
 * and passes every other id to KAMONode. OnRecompute derives doubled_ from value_ and counts each
 * run. moveValues and seekValues build one ease driver over ATTR_VALUE and ATTR_EXTRA.
 */
#include "tests/support/KAMOTestNode.h"

#include "sim/KAMOEaseDriver.h"

void KAMOTestNode::RegisterClassTable(KAMOLuaState& state) {
  KAMONode::RegisterClassTable(state);
  // The base fields are set first. Each id is built from this type and the enum index, and scripts
  // pass these ids to attribute calls.
  state.SetFields({{"ATTR_VALUE", IdOf<KAMOTestNode>(ATTR_VALUE)},
                   {"ATTR_DOUBLED", IdOf<KAMOTestNode>(ATTR_DOUBLED)},
                   {"ATTR_COUNT", IdOf<KAMOTestNode>(ATTR_COUNT)},
                   {"ATTR_EXTRA", IdOf<KAMOTestNode>(ATTR_EXTRA)}});
}

void KAMOTestNode::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMONode::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {{"moveValues", &_moveValues}, {"seekValues", &_seekValues}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

bool KAMOTestNode::HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) {
  // Ids that belong to other types, such as the base node's attributes, go to KAMONode unchanged.
  if (!KAMOAttrOp::BelongsTo(attrId, KAMOTypeID<KAMOTestNode>::GetID())) {
    return KAMONode::HandleAttrOp(attrId, op, opCode);
  }
  switch (KAMOAttrOp::IndexOf(attrId)) {
    case ATTR_VALUE:
      value_ = op.Apply(value_, opCode, KAMOAttrOp::ATTR_READ_WRITE);
      return true;
    case ATTR_DOUBLED:
      // ATTR_DOUBLED and ATTR_COUNT ignore what Apply returns, so only OnRecompute changes
      // doubled_ and recomputes_.
      op.Apply(doubled_, opCode, KAMOAttrOp::ATTR_READ);
      return true;
    case ATTR_COUNT:
      op.Apply(recomputes_, opCode, KAMOAttrOp::ATTR_READ);
      return true;
    case ATTR_EXTRA:
      extra_ = op.Apply(extra_, opCode, KAMOAttrOp::ATTR_READ_WRITE);
      return true;
    default:
      // An index of this type that is not in the enum also goes to the base class.
      return KAMONode::HandleAttrOp(attrId, op, opCode);
  }
}

void KAMOTestNode::OnRecompute() {
  // For example, a value of 1.5 gives 3 for ATTR_DOUBLED, and ATTR_COUNT goes up by one on every
  // run.
  doubled_ = 2.0f * value_;
  ++recomputes_;
}

// moveValues(dValue = 0, dExtra = 0, length = 0, mode = SMOOTH) -> the ease driver
int KAMOTestNode::_moveValues(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestNode, "U")
  auto* driver = new KAMOEaseDriver();
  // The deltas are read from argument 2 on and default to 0. The two pairs fix which attributes
  // ease. Argument 5 picks the mode and defaults to SMOOTH.
  driver->ParseForMove(state, 2, self, state.GetU32(5, RKEase::SMOOTH),
                       {{IdOf<KAMOTestNode>(ATTR_VALUE), 0.0}, {IdOf<KAMOTestNode>(ATTR_EXTRA), 0.0}});
  // The length is argument 4 and defaults to 0. The started driver is pushed as the only return
  // value.
  driver->StartAndPush(state, state.GetFloat(4, 0.0f));
  return 1;
}

// seekValues(value = now, extra = now, length = 0, mode = SMOOTH) -> the ease driver
int KAMOTestNode::_seekValues(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestNode, "U")
  auto* driver = new KAMOEaseDriver();
  // The current value_ and extra_ are given for each attribute, so a target that is left out stays
  // where the attribute is now.
  driver->ParseForSeek(state, 2, self, state.GetU32(5, RKEase::SMOOTH),
                       {{IdOf<KAMOTestNode>(ATTR_VALUE), self->value_, self->value_},
                        {IdOf<KAMOTestNode>(ATTR_EXTRA), self->extra_, self->extra_}});
  driver->StartAndPush(state, state.GetFloat(4, 0.0f));
  return 1;
}
