// The tile deck: the frames of a sprite sheet as items.
#pragma once

#include "deck/KAMOBrushDeck.h"
#include "deck/KAMOGridSpace.h"

// Equal tiles cut out of the deck's texture, such as the frames of a sprite
// sheet: its grid space is laid over the texture in UV units, and item n
// shows the tile of cell address n - 1 (wrapping past the last cell), tiles
// numbered left to right, then row by row from the texture's top. One brush,
// the unit square about the origin until scripts change it, draws every
// item, the tile's top row at the brush's greater y.
class KAMOTileDeck2D : public KAMOBrushDeck, public KAMOGridSpace {
  KAMO_LUA_FACTORY_CLASS(KAMOTileDeck2D)

 public:
  KAMOTileDeck2D();

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  // The grid-space layout and the texture; the brush is not kept.
  void SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) override;
  void DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) override;

  RKBox CalcOverallBounds() override { return GetItemBounds(0); }
  void DrawItem(uint32_t item, float xOff, float yOff, float zOff, float xScale, float yScale, float zScale) override;
  RKBox GetItemBounds(uint32_t item) override;

 private:
  static int _setSize(lua_State* L);
};
