#pragma once

#include "deck/KAMODeck.h"
#include "deck/KAMOGridSpace.h"
#include "deck/KAMOQuadBrush.h"

// Equal tiles cut out of the deck's texture, such as the frames of a sprite
// sheet: its grid space is laid over the texture in UV units, and item n
// shows the tile of cell address n - 1 (wrapping past the last cell), tiles
// numbered left to right, then row by row from the texture's top. One brush,
// the unit square about the origin until scripts change it, draws every
// item, the tile's top row at the brush's greater y.
class KAMOTileDeck2D : public KAMODeck, public KAMOGridSpace {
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

  KAMOQuadBrush& GetBrush() { return brush_; }

 private:
  static int _setQuad(lua_State* L);
  static int _setRect(lua_State* L);
  static int _setSize(lua_State* L);
  static int _setUVQuad(lua_State* L);
  static int _setUVRect(lua_State* L);
  static int _transform(lua_State* L);
  static int _transformUV(lua_State* L);

  KAMOQuadBrush brush_;
};
