#include "deck/KAMOBoundsDeck.h"

namespace {

RKBox zeroBox() {
  RKBox box;
  box.min.Init(0.0f, 0.0f, 0.0f);
  box.max.Init(0.0f, 0.0f, 0.0f);
  return box;
}

}  // namespace

RKBox KAMOBoundsDeck::CalcOverallBounds() {
  if (boxes_.Size() == 0) return zeroBox();
  RKBox all = boxes_[0];
  for (const RKBox& box : boxes_) all.Grow(box);
  return all;
}

RKBox KAMOBoundsDeck::GetItemBounds(uint32_t item) {
  // Without an entry or a box there is nothing to map to.
  if (indices_.Size() == 0 || boxes_.Size() == 0) return zeroBox();
  return boxes_[indices_[ElementOf(item, indices_.Size())] % boxes_.Size()];
}

void KAMOBoundsDeck::ReserveBounds(uint32_t count) {
  boxes_.Init(count);
  for (RKBox& box : boxes_) {
    box.min.Init(-0.5f, -0.5f, -0.5f);
    box.max.Init(0.5f, 0.5f, 0.5f);
  }
}

void KAMOBoundsDeck::ReserveIndices(uint32_t count) {
  indices_.Init(count);
  for (uint32_t k = 0; k < indices_.Size(); ++k) indices_[k] = k;
}

bool KAMOBoundsDeck::SetBounds(uint32_t position, const RKBox& box) {
  if (position >= boxes_.Size()) return false;
  boxes_[position] = box;
  boxes_[position].Normalize();
  SetBoundsDirty();
  return true;
}

bool KAMOBoundsDeck::SetIndex(uint32_t position, uint32_t box) {
  if (position >= indices_.Size()) return false;
  indices_[position] = box;
  return true;
}

// --- Script methods ---

void KAMOBoundsDeck::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMODeck::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"reserveBounds", &_reserveBounds},
      {"reserveIndices", &_reserveIndices},
      {"setBounds", &_setBounds},
      {"setIndex", &_setIndex},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// reserveBounds(count = 0): count cubes from -0.5 to 0.5
int KAMOBoundsDeck::_reserveBounds(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBoundsDeck, "Un")
  self->ReserveBounds(state.GetU32(2, 0));
  return 0;
}

// reserveIndices(count = 0): item k uses box k
int KAMOBoundsDeck::_reserveIndices(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBoundsDeck, "Un")
  self->ReserveIndices(state.GetU32(2, 0));
  return 0;
}

// setBounds(box = 1, xMin, yMin, zMin, xMax, yMax, zMax): a box number
// outside the reserved ones is ignored
int KAMOBoundsDeck::_setBounds(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBoundsDeck, "Unnnnnnn")
  RKBox box;
  box.min.Init(state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f));
  box.max.Init(state.GetFloat(6, 0.0f), state.GetFloat(7, 0.0f), state.GetFloat(8, 0.0f));
  self->SetBounds(state.GetU32(2, 1) - 1u, box);
  return 0;
}

// setIndex(item = 1, box = 1): an item outside the reserved entries is ignored
int KAMOBoundsDeck::_setIndex(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBoundsDeck, "Unn")
  self->SetIndex(state.GetU32(2, 1) - 1u, state.GetU32(3, 1) - 1u);
  return 0;
}
