// The tile deck: equal tiles of a texture laid out by its grid space.
#include "deck/KAMOTileDeck2D.h"

#include "deck/KAMOGfxQuad2D.h"
#include "gfx/KAMOTextureBase.h"
#include "script/KAMODeserializer.h"
#include "script/KAMOSerializer.h"

KAMOTileDeck2D::KAMOTileDeck2D() {
  SetQueryMask(1);
  brush_.SetRect(-0.5f, -0.5f, 0.5f, 0.5f);
  brush_.SetUVRect(-0.5f, -0.5f, 0.5f, 0.5f);
}

void KAMOTileDeck2D::DrawItem(uint32_t item, float xOff, float yOff, float zOff, float xScale, float yScale, float) {
  KAMOQuadBrush::PrepareDevice();
  // A grid without cells answers cell (0, 0): no division by its size.
  KAMOCellCoord cell = CellAddrToCoord(static_cast<int64_t>(item) - 1);
  RKMetaRect<float> tile = GetTileRect(cell.x, cell.y);
  float w = tile.xMax - tile.xMin;
  float h = tile.yMax - tile.yMin;
  // The brush's UV square maps onto the tile, its greater y onto the tile's
  // top row (the smaller v).
  brush_.Draw(xOff, yOff, zOff, xScale, yScale, tile.xMin + w * 0.5f, tile.yMin + h * 0.5f, w, -h);
}

RKBox KAMOTileDeck2D::GetItemBounds(uint32_t) { return GetBrushBounds(); }

void KAMOTileDeck2D::SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) {
  if (!state.HoldsTableOrUserdata(-1)) return;
  KAMOGridSpace::SerializeState(state, serializer);
  // 0 names no texture.
  KAMOLuaObject* texture = GetTexture() ? GetTexture()->CastTo<KAMOLuaObject>() : nullptr;
  state.PushU32(serializer.AffirmObject(texture));
  lua_setfield(state, -2, "mTexture");
}

void KAMOTileDeck2D::DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) {
  if (!state.HoldsTableOrUserdata(-1)) return;
  KAMOGridSpace::DeserializeState(state, deserializer);
  KAMOLuaObject* object = deserializer.FindObjectById(state.GetFieldU32(-1, "mTexture", 0));
  SetTexture(object ? object->CastTo<KAMOTextureBase>() : nullptr);
}

// --- Script methods ---

void KAMOTileDeck2D::RegisterClassTable(KAMOLuaState& state) { RegisterGridConstants(state); }

// The deck's methods, the grid space's, then the tile deck's own (setSize
// replacing the grid space's).
void KAMOTileDeck2D::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMODeck::RegisterInstanceMethods(state);
  KAMOGridSpace::RegisterInstanceMethods(state);
  RegisterBrushMethods<false>(state);
  static const luaL_Reg methods[] = {
      {"setSize", &_setSize},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// setSize(width = 0, height = 0, cell width = 1 / width, cell height =
// 1 / height, x offset = 0, y offset = 0, tile width = cell width, tile
// height = cell height): the tiles in UV units; by default width x height
// tiles cover the texture
int KAMOTileDeck2D::_setSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTileDeck2D, "Unnnnnnnn")
  double w = state.GetDouble(2, 0.0);
  double h = state.GetDouble(3, 0.0);
  if (!self->CheckSize(w, h)) return 0;
  uint32_t width = static_cast<uint32_t>(w);
  uint32_t height = static_cast<uint32_t>(h);
  // A side without cells gets no cell size rather than an infinite one.
  float cellWidth = state.GetFloat(4, width != 0 ? static_cast<float>(1.0 / width) : 0.0f);
  float cellHeight = state.GetFloat(5, height != 0 ? static_cast<float>(1.0 / height) : 0.0f);
  self->SetSize(width, height, cellWidth, cellHeight, state.GetFloat(6, 0.0f), state.GetFloat(7, 0.0f),
                state.GetFloat(8, cellWidth), state.GetFloat(9, cellHeight));
  return 0;
}
