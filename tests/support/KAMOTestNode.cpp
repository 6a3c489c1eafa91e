#include "tests/support/KAMOTestNode.h"

uint32_t KAMOTestNode::AttrID(Attribute attribute) {
  return KAMOAttrOp::PackID(KAMOTypeID<KAMOTestNode>::GetID(), attribute);
}

void KAMOTestNode::RegisterClassTable(KAMOLuaState& state) {
  KAMONode::RegisterClassTable(state);
  const std::pair<const char*, Attribute> attributes[] = {
      {"ATTR_VALUE", ATTR_VALUE}, {"ATTR_DOUBLED", ATTR_DOUBLED}, {"ATTR_COUNT", ATTR_COUNT}};
  for (const auto& [name, attribute] : attributes) {
    state.PushU32(AttrID(attribute));
    lua_setfield(state, -2, name);
  }
}

bool KAMOTestNode::HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) {
  if (!KAMOAttrOp::BelongsTo(attrId, KAMOTypeID<KAMOTestNode>::GetID())) {
    return KAMONode::HandleAttrOp(attrId, op, opCode);
  }
  switch (KAMOAttrOp::IndexOf(attrId)) {
    case ATTR_VALUE:
      value_ = op.Apply(value_, opCode, KAMOAttrOp::ATTR_READ_WRITE);
      return true;
    case ATTR_DOUBLED:
      op.Apply(doubled_, opCode, KAMOAttrOp::ATTR_READ);
      return true;
    case ATTR_COUNT:
      op.Apply(recomputes_, opCode, KAMOAttrOp::ATTR_READ);
      return true;
    default:
      return KAMONode::HandleAttrOp(attrId, op, opCode);
  }
}

void KAMOTestNode::OnRecompute() {
  doubled_ = 2.0f * value_;
  ++recomputes_;
}
