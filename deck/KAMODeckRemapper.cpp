#include "deck/KAMODeckRemapper.h"

#include "deck/KAMODeck.h"
#include "sim/KAMOAttrOp.h"

uint32_t KAMODeckRemapper::Remap(uint32_t index) const {
  uint32_t slot = (index & KAMODeck::ITEM_MASK) - 1u;
  if (slot < base_ || slot >= table_.Size()) return index;
  return (table_[slot] ^ (index & KAMODeck::FLIP_BITS)) | (index & KAMODeck::HIDDEN_BIT);
}

void KAMODeckRemapper::Reserve(uint32_t count) {
  table_.Init(count);
  for (uint32_t i = 0; i < table_.Size(); ++i) table_[i] = i + 1;
}

void KAMODeckRemapper::SetRemap(uint32_t item, uint32_t index) {
  uint32_t slot = item - 1u;
  if (slot < table_.Size()) table_[slot] = index;
}

bool KAMODeckRemapper::HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) {
  // The id is the item number itself, without a class part.
  uint32_t slot = attrId - 1u;
  if (slot < base_ || slot >= table_.Size()) return false;
  float value = op.Apply(static_cast<float>(table_[slot]), opCode, KAMOAttrOp::ATTR_READ_WRITE);
  if (opCode == KAMOAttrOp::ADD || opCode == KAMOAttrOp::SET) {
    // Truncated toward zero; a value beyond 64 bits keeps no meaning.
    double wide = static_cast<double>(value);
    int64_t whole = (wide > -9.2e18 && wide < 9.2e18) ? static_cast<int64_t>(wide) : 0;
    table_[slot] = static_cast<uint32_t>(static_cast<uint64_t>(whole));
  }
  return true;
}

// --- Script methods ---

void KAMODeckRemapper::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMONode::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"reserve", &_reserve},
      {"setBase", &_setBase},
      {"setRemap", &_setRemap},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// reserve(count = 0): every item maps to itself; the base stays
int KAMODeckRemapper::_reserve(lua_State* L) {
  KAMO_LUA_SETUP(KAMODeckRemapper, "U")
  self->Reserve(state.GetU32(2, 0));
  return 0;
}

// setBase(base = 0): the first base items are never remapped
int KAMODeckRemapper::_setBase(lua_State* L) {
  KAMO_LUA_SETUP(KAMODeckRemapper, "U")
  self->SetBase(state.GetU32(2, 0));
  return 0;
}

// setRemap(item = 1, index = item - 1): item shows index from then on
int KAMODeckRemapper::_setRemap(lua_State* L) {
  KAMO_LUA_SETUP(KAMODeckRemapper, "UN")
  uint32_t item = state.GetU32(2, 1);
  self->SetRemap(item, state.GetU32(3, item - 1u));
  return 0;
}
