/*
 * Holds lists of 2-D edges, each with a rectangle that SetSurface grows edge by edge, and answers
 * the deck's bounds queries from those rectangles alone. The script methods turn Lua's 1-based
 * list and edge numbers into 0-based positions and leave the range checks to the methods they
 * call, so numbers outside the reserved ones do nothing.
 */
#include "deck/KAMOSurfaceDeck2D.h"

#include "deck/KAMOGfxQuad2D.h"

RKBox KAMOSurfaceDeck2D::CalcOverallBounds() {
  // Starting from the zero rectangle keeps the origin in the union even when every list lies away
  // from it.
  RKMetaRect<float> all{0.0f, 0.0f, 0.0f, 0.0f};
  for (const KAMOSurfaceBrush2D& list : lists_) all.GrowRect(list.bounds);
  return kamo_flat_box(all);
}

RKBox KAMOSurfaceDeck2D::GetItemBounds(uint32_t item) {
  // Item 0 wraps to 4294967295 here and so fails the size check like any item past the last list;
  // item 1 is list 0.
  uint32_t position = item - 1u;
  if (position >= lists_.Size()) return kamo_flat_box(RKMetaRect<float>{0.0f, 0.0f, 0.0f, 0.0f});
  return kamo_flat_box(lists_[position].bounds);
}

void KAMOSurfaceDeck2D::ReserveSurfaceLists(uint32_t count) { lists_.Init(count); }

void KAMOSurfaceDeck2D::ReserveSurfaces(uint32_t list, uint32_t count) {
  if (list >= lists_.Size()) return;
  lists_[list].edges.Init(count);
  // Each slot is reset after sizing, so the new edges read as default edges whatever Init leaves
  // in them.
  for (RKEdge2D& edge : lists_[list].edges) edge = RKEdge2D{};
}

bool KAMOSurfaceDeck2D::SetSurface(uint32_t list, uint32_t surface, const RKEdge2D& edge) {
  if (list >= lists_.Size()) return false;
  // Whatever the edge number, the list was addressed: the bounds go stale.
  SetBoundsDirty();
  KAMOSurfaceBrush2D& brush = lists_[list];
  if (surface >= brush.edges.Size()) return false;
  brush.edges[surface] = edge;
  // Edge (2, 3)-(5, 1) at surface 0 gives the rectangle x 2..5, y 1..3; later edges only grow it,
  // so overwriting one never shrinks the rectangle until surface 0 is set again.
  if (surface == 0) {
    brush.bounds.Init(edge.x0, edge.y0, edge.x0, edge.y0);
  } else {
    brush.bounds.Grow(RKMetaVec2D<float>{edge.x0, edge.y0});
  }
  brush.bounds.Grow(RKMetaVec2D<float>{edge.x1, edge.y1});
  return true;
}

// --- Script methods ---

void KAMOSurfaceDeck2D::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMODeck::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"reserveSurfaceLists", &_reserveSurfaceLists},
      {"reserveSurfaces", &_reserveSurfaces},
      {"setSurface", &_setSurface},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// reserveSurfaceLists(count = 0): count empty lists in place of the old ones
int KAMOSurfaceDeck2D::_reserveSurfaceLists(lua_State* L) {
  KAMO_LUA_SETUP(KAMOSurfaceDeck2D, "Un")
  self->ReserveSurfaceLists(state.GetU32(2, 0));
  return 0;
}

// reserveSurfaces(list = 1, count = 0): a list outside the reserved ones is
// ignored
int KAMOSurfaceDeck2D::_reserveSurfaces(lua_State* L) {
  KAMO_LUA_SETUP(KAMOSurfaceDeck2D, "Unn")
  self->ReserveSurfaces(state.GetU32(2, 1) - 1u, state.GetU32(3, 0));
  return 0;
}

// setSurface(list = 1, surface = 1, x0 = 0, y0 = 0, x1 = 0, y1 = 0): numbers
// outside the reserved ones are ignored
int KAMOSurfaceDeck2D::_setSurface(lua_State* L) {
  KAMO_LUA_SETUP(KAMOSurfaceDeck2D, "Unnnnnn")
  RKEdge2D edge{state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f), state.GetFloat(6, 0.0f), state.GetFloat(7, 0.0f)};
  self->SetSurface(state.GetU32(2, 1) - 1u, state.GetU32(3, 1) - 1u, edge);
  return 0;
}
