#pragma once

#include "deck/KAMODeck.h"
#include "util/RKLeanArray.h"

// Boxes and nothing to draw: given to another deck with setBoundsDeck, its
// boxes stand for that deck's item bounds. An index map lets many items share
// few boxes: item n uses box map[(n - 1) mod map count] mod box count.
class KAMOBoundsDeck : public KAMODeck {
  KAMO_LUA_FACTORY_CLASS(KAMOBoundsDeck)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  RKBox CalcOverallBounds() override;
  RKBox GetItemBounds(uint32_t item) override;
  bool IsBoundsSupplier() const override { return true; }

  // Count cubes from -0.5 to 0.5; the overall bounds are not marked stale.
  void ReserveBounds(uint32_t count);
  // Count entries, item k + 1 using box k + 1.
  void ReserveIndices(uint32_t count);
  // Box position counted from 0, each axis put in order; false (nothing
  // changed) when there is no such box.
  bool SetBounds(uint32_t position, const RKBox& box);
  // Entry position gets box position (both counted from 0); false when
  // there is no such entry.
  bool SetIndex(uint32_t position, uint32_t box);
  uint32_t GetBoundsCount() const { return boxes_.Size(); }
  uint32_t GetIndexCount() const { return indices_.Size(); }

 private:
  static int _reserveBounds(lua_State* L);
  static int _reserveIndices(lua_State* L);
  static int _setBounds(lua_State* L);
  static int _setIndex(lua_State* L);

  RKLeanArray<RKBox> boxes_;
  RKLeanArray<uint32_t> indices_;
};
