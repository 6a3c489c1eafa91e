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

RKBox KAMOTileDeck2D::GetItemBounds(uint32_t) {
  RKMetaRect<float> rect;
  brush_.GetBounds(rect);
  return kamo_flat_box(rect);
}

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
  static const luaL_Reg methods[] = {
      {"setQuad", &_setQuad},         {"setRect", &_setRect},     {"setSize", &_setSize},
      {"setUVQuad", &_setUVQuad},     {"setUVRect", &_setUVRect}, {"transform", &_transform},
      {"transformUV", &_transformUV}, {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// setQuad(x0, y0, x1, y1, x2, y2, x3, y3): every item's corners
int KAMOTileDeck2D::_setQuad(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTileDeck2D, "Unnnnnnnn")
  RKMetaVec2D<float> points[4];
  kamo_get_quad_args(state, 2, points);
  self->brush_.SetQuad(points);
  self->SetBoundsDirty();
  return 0;
}

// setRect(x0, y0, x1, y1): every item's rectangle, stored as given
int KAMOTileDeck2D::_setRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTileDeck2D, "Unnnn")
  self->brush_.SetRect(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f),
                       state.GetFloat(5, 0.0f));
  self->SetBoundsDirty();
  return 0;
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

// setUVQuad(u0, v0, u1, v1, u2, v2, u3, v3): the part of each tile shown,
// the tile being the square -0.5..0.5
int KAMOTileDeck2D::_setUVQuad(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTileDeck2D, "Unnnnnnnn")
  RKMetaVec2D<float> points[4];
  kamo_get_quad_args(state, 2, points);
  self->brush_.SetUVQuad(points);
  return 0;
}

// setUVRect(x0, y0, x1, y1): the same as a rectangle
int KAMOTileDeck2D::_setUVRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTileDeck2D, "Unnnn")
  self->brush_.SetUVRect(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f),
                         state.GetFloat(5, 0.0f));
  return 0;
}

// transform(transform): every item's corners through its local-to-world matrix
int KAMOTileDeck2D::_transform(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTileDeck2D, "UU")
  RKAffine3x4 m;
  if (!ReadTransform(state, 2, m)) return 0;
  self->brush_.TransformVerts(m);
  self->SetBoundsDirty();
  return 0;
}

// transformUV(transform): the part of each tile shown, the same way
int KAMOTileDeck2D::_transformUV(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTileDeck2D, "UU")
  RKAffine3x4 m;
  if (!ReadTransform(state, 2, m)) return 0;
  self->brush_.TransformUVs(m);
  return 0;
}
