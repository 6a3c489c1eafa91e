#include "sim/KAMOScriptNode.h"

#include "script/KAMOScriptCall.h"

void KAMOScriptNode::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMONode::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"reserveAttrs", &_reserveAttrs},
      {"setCallback", &_setCallback},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// The class bits are not looked at: plain indexes serve as ids.
bool KAMOScriptNode::HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) {
  uint32_t index = KAMOAttrOp::IndexOf(attrId);
  if (index >= attributes_.Size()) return false;
  attributes_[index] = op.Apply(attributes_[index], opCode, KAMOAttrOp::ATTR_READ_WRITE);
  return true;
}

void KAMOScriptNode::OnRecompute() {
  if (callback_.IsEmpty()) return;
  kamo_script_call([this](KAMOLuaState& state) {
    if (!callback_.PushTo(state)) return;
    PushUserdata(state);
    state.CallWithTraceback(1, 0);
  });
}

void KAMOScriptNode::ReserveAttrs(uint32_t count) {
  attributes_.Init(count);
  for (float& attribute : attributes_) attribute = 0.0f;
}

// reserveAttrs(count = 0): that many attributes, all 0
int KAMOScriptNode::_reserveAttrs(lua_State* L) {
  KAMO_LUA_SETUP(KAMOScriptNode, "UN")
  self->ReserveAttrs(state.GetU32(2, 0));
  return 0;
}

// setCallback(fn): called with the node at each recomputation; nil clears it
int KAMOScriptNode::_setCallback(lua_State* L) {
  KAMO_LUA_SETUP(KAMOScriptNode, "UF")
  self->callback_.Assign(self, state, 2);
  return 0;
}
