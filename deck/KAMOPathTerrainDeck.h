#pragma once

#include <cstdint>

#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaObject.h"
#include "util/RKLeanArray.h"

// The terrain of each tile for the path finder: per deck index (1-based, as
// grid tiles name deck items) a 32-bit mask, AND-ed with the finder's mask to
// decide whether the tile can be entered, and a vector of floats that the
// finder weighs into the cost of a move. It draws nothing.
class KAMOPathTerrainDeck : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOPathTerrainDeck)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Discards the contents and reserves deckSize entries, every mask all ones
  // and every component 0. Sizes whose floats do not fit in 32-bit byte
  // counts (or memory) are refused with a message and leave the deck empty.
  bool Reserve(uint32_t deckSize, uint32_t vectorSize);

  uint32_t GetDeckSize() const { return deckSize_; }
  uint32_t GetVectorSize() const { return vectorSize_; }
  bool HasIndex(uint32_t index) const { return index - 1u < deckSize_; }
  // The lookups take a deck index without flag bits; an index outside
  // 1..deck size has mask 0 and no vector (null).
  uint32_t GetMask(uint32_t index) const { return HasIndex(index) ? masks_[index - 1u] : 0u; }
  const float* GetTerrainVec(uint32_t index) const;
  // False (nothing stored) for an index outside 1..deck size.
  bool SetMask(uint32_t index, uint32_t mask);
  // Sets the first min(count, vector size) components; false outside.
  bool SetTerrainVec(uint32_t index, const float* values, uint32_t count);

 private:
  static int _getMask(lua_State* L);
  static int _getTerrainVec(lua_State* L);
  static int _setMask(lua_State* L);
  static int _setTerrainVec(lua_State* L);
  static int _reserve(lua_State* L);

  RKLeanArray<uint32_t> masks_;
  RKLeanArray<float> vectors_;
  uint32_t deckSize_ = 0;
  uint32_t vectorSize_ = 0;
};
