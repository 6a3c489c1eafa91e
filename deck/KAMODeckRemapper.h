#pragma once

#include <cstdint>

#include "sim/KAMONode.h"
#include "util/RKLeanArray.h"

// A table between an index and a deck: item k + 1 shows the index in slot k,
// so one table change swaps what every prop or grid cell using it shows.
// The first base items are never remapped. The slots are node attributes
// (id n is slot n - 1), so curves and links can drive them.
class KAMODeckRemapper : public virtual KAMONode {
  KAMO_LUA_FACTORY_CLASS(KAMODeckRemapper)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) override;

  // The index's flips toggle the slot's, its hidden bit is added, bit 28 is
  // dropped; an index outside the remapped slots is returned unchanged.
  uint32_t Remap(uint32_t index) const;
  // Every slot holding its own item number.
  void Reserve(uint32_t count);
  void SetBase(uint32_t base) { base_ = base; }
  // Ignored for an item beyond the table.
  void SetRemap(uint32_t item, uint32_t index);
  uint32_t GetCount() const { return table_.Size(); }

 private:
  static int _reserve(lua_State* L);
  static int _setBase(lua_State* L);
  static int _setRemap(lua_State* L);

  uint32_t base_ = 0;
  RKLeanArray<uint32_t> table_;
};
