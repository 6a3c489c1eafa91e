// The quad deck: numbered quads, each with its own corners and UVs.
#include "deck/KAMOGfxQuadDeck2D.h"

#include "deck/KAMOGfxQuad2D.h"
#include "script/KAMOLogMgr.h"

// The union of every quad's rectangle, flattened to a box; with no quads it is the degenerate box
// at the origin.
RKBox KAMOGfxQuadDeck2D::CalcOverallBounds() {
  // The origin is always inside.
  RKMetaRect<float> all;
  all.Init(0.0f, 0.0f, 0.0f, 0.0f);
  for (const KAMOQuadBrush& quad : quads_) {
    RKMetaRect<float> rect;
    quad.GetBounds(rect);
    all.GrowRect(rect);
  }
  return kamo_flat_box(all);
}

// PrepareDevice runs even when there is nothing to draw; the size check keeps ElementOf from being
// handed a count of zero.
void KAMOGfxQuadDeck2D::DrawItem(uint32_t item, float xOff, float yOff, float zOff, float xScale, float yScale, float) {
  KAMOQuadBrush::PrepareDevice();
  if (quads_.Size() == 0) return;
  quads_[ElementOf(item, quads_.Size())].Draw(xOff, yOff, zOff, xScale, yScale);
}

// An item of a deck with no quads gets the zero rectangle at the origin.
RKBox KAMOGfxQuadDeck2D::GetItemBounds(uint32_t item) {
  RKMetaRect<float> rect;
  rect.Init(0.0f, 0.0f, 0.0f, 0.0f);
  if (quads_.Size() != 0) quads_[ElementOf(item, quads_.Size())].GetBounds(rect);
  return kamo_flat_box(rect);
}

// Init replaces the whole array, and each quad is then given the same rectangle and flipped-v UVs
// as a new KAMOGfxQuad2D.
void KAMOGfxQuadDeck2D::Reserve(uint32_t count) {
  quads_.Init(count);
  for (KAMOQuadBrush& quad : quads_) {
    quad.SetRect(-0.5f, -0.5f, 0.5f, 0.5f);
    quad.SetUVRect(0.0f, 1.0f, 1.0f, 0.0f);
  }
}

// --- Script methods ---

void KAMOGfxQuadDeck2D::RegisterInstanceMethods(KAMOLuaState& state) {
  // The base deck's methods go in first, then these are added to the same table.
  KAMODeck::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"reserve", &_reserve},         {"setQuad", &_setQuad},     {"setRect", &_setRect},
      {"setUVQuad", &_setUVQuad},     {"setUVRect", &_setUVRect}, {"transform", &_transform},
      {"transformUV", &_transformUV}, {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// Script numbers are 1-based, so the default 1 gives position 0 and setRect(3, ...) gives position
// 2; a number 0 wraps to the largest uint32_t and fails the index check.
KAMOQuadBrush* KAMOGfxQuadDeck2D::QuadArg(KAMOLuaState& state, KAMOGfxQuadDeck2D& deck) {
  uint32_t position = state.GetU32(2, 1) - 1u;
  if (!kamo_check_index(position, deck.quads_.Size(), &state)) return nullptr;
  return &deck.quads_[position];
}

// Applies one transform to the corners or to the UVs of every quad, according to uvs.
void KAMOGfxQuadDeck2D::TransformAll(KAMOLuaState& state, KAMOGfxQuadDeck2D& deck, bool uvs) {
  RKAffine3x4 m;
  // A transform argument that cannot be read leaves every quad unchanged.
  if (!ReadTransform(state, 2, m)) return;
  for (KAMOQuadBrush& quad : deck.quads_) {
    if (uvs) {
      quad.TransformUVs(m);
    } else {
      quad.TransformVerts(m);
    }
  }
  // Only corner changes move the bounds, so a UV transform leaves them as they are.
  if (!uvs) deck.SetBoundsDirty();
}

// reserve(count = 0): count unit squares; every earlier quad is discarded
int KAMOGfxQuadDeck2D::_reserve(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadDeck2D, "UN")
  self->Reserve(state.GetU32(2, 0));
  return 0;
}

// setQuad(quad = 1, x0, y0, x1, y1, x2, y2, x3, y3)
int KAMOGfxQuadDeck2D::_setQuad(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadDeck2D, "UNNNNNNNNN")
  KAMOQuadBrush* quad = QuadArg(state, *self);
  if (!quad) return 0;
  RKMetaVec2D<float> points[4];
  // Eight numbers from argument 3 on, as four corner points.
  kamo_get_quad_args(state, 3, points);
  quad->SetQuad(points);
  // The corners changed, so the cached bounds must be recomputed.
  self->SetBoundsDirty();
  return 0;
}

// setRect(quad = 1, xMin, yMin, xMax, yMax)
int KAMOGfxQuadDeck2D::_setRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadDeck2D, "UNNNNN")
  KAMOQuadBrush* quad = QuadArg(state, *self);
  if (!quad) return 0;
  RKMetaRect<float> rect = state.GetRectArgs(3);
  quad->SetRect(rect.xMin, rect.yMin, rect.xMax, rect.yMax);
  self->SetBoundsDirty();
  return 0;
}

// setUVQuad(quad = 1, u0, v0, u1, v1, u2, v2, u3, v3)
int KAMOGfxQuadDeck2D::_setUVQuad(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadDeck2D, "UNNNNNNNNN")
  KAMOQuadBrush* quad = QuadArg(state, *self);
  if (!quad) return 0;
  RKMetaVec2D<float> points[4];
  kamo_get_quad_args(state, 3, points);
  // Only texture coordinates change here, so the bounds are not marked dirty.
  quad->SetUVQuad(points);
  return 0;
}

// setUVRect(quad = 1, uA, vA, uB, vB)
int KAMOGfxQuadDeck2D::_setUVRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadDeck2D, "UNNNNN")
  KAMOQuadBrush* quad = QuadArg(state, *self);
  if (!quad) return 0;
  // Missing UV arguments read as 0.
  quad->SetUVRect(state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f), state.GetFloat(6, 0.0f));
  return 0;
}

// transform(transform): every quad's corners through its local-to-world matrix
int KAMOGfxQuadDeck2D::_transform(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadDeck2D, "UU")
  TransformAll(state, *self, false);
  return 0;
}

// transformUV(transform): every quad's texture coordinates the same way
int KAMOGfxQuadDeck2D::_transformUV(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadDeck2D, "UU")
  TransformAll(state, *self, true);
  return 0;
}
