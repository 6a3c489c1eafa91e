#pragma once

#include "deck/KAMODeck.h"
#include "util/RKEdge2D.h"
#include "util/RKLeanArray.h"
#include "util/RKMetaRect.h"

// One list of surfaces: its edges and the rectangle that bounds them.
struct KAMOSurfaceBrush2D {
  RKLeanArray<RKEdge2D> edges;
  RKMetaRect<float> bounds{0.0f, 0.0f, 0.0f, 0.0f};
};

// A deck whose items are lists of two-dimensional edges (floors, walls)
// instead of pictures. It draws nothing; its items have the bounds of their
// edges, so props showing it can be culled and hit, and it can serve as
// another deck's bounds deck. Item n is list n.
class KAMOSurfaceDeck2D : public KAMODeck {
  KAMO_LUA_FACTORY_CLASS(KAMOSurfaceDeck2D)

 public:
  KAMOSurfaceDeck2D() { SetQueryMask(6); }

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // The union of every list's rectangle and the origin.
  RKBox CalcOverallBounds() override;
  // The list's rectangle; an empty box at the origin for an item without one.
  RKBox GetItemBounds(uint32_t item) override;
  bool IsBoundsSupplier() const override { return true; }

  // Count empty lists in place of the old ones.
  void ReserveSurfaceLists(uint32_t count);
  // Count zero edges in place of the list's; the list counts from 0 and
  // must exist. Its rectangle stays.
  void ReserveSurfaces(uint32_t list, uint32_t count);
  // Edge surface of list (both from 0): surface 0 restarts the rectangle,
  // the others grow it. false when the list or edge does not exist.
  bool SetSurface(uint32_t list, uint32_t surface, const RKEdge2D& edge);
  uint32_t GetListCount() const { return lists_.Size(); }
  uint32_t GetSurfaceCount(uint32_t list) const { return list < lists_.Size() ? lists_[list].edges.Size() : 0; }

 private:
  static int _reserveSurfaceLists(lua_State* L);
  static int _reserveSurfaces(lua_State* L);
  static int _setSurface(lua_State* L);

  RKLeanArray<KAMOSurfaceBrush2D> lists_;
};
