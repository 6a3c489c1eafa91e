// The brush decks' setters and the script functions the sprite and the tile
// deck share.
#include "deck/KAMOBrushDeck.h"

void kamo_get_quad_args(KAMOLuaState& state, int index, RKMetaVec2D<float> (&points)[4]) {
  for (int i = 0; i < 4; ++i) {
    points[i].Init(state.GetFloat(index + i * 2, 0.0f), state.GetFloat(index + i * 2 + 1, 0.0f));
  }
}

RKBox kamo_flat_box(const RKMetaRect<float>& rect) {
  RKBox box;
  box.min.Init(rect.xMin, rect.yMin, 0.0f);
  box.max.Init(rect.xMax, rect.yMax, 0.0f);
  return box;
}

const RKBox& KAMOBrushDeck::GetBrushBounds() {
  if (brushBoundsStale_) {
    RKMetaRect<float> rect;
    brush_.GetBounds(rect);
    brushBounds_ = kamo_flat_box(rect);
    brushBoundsStale_ = false;
  }
  return brushBounds_;
}

void KAMOBrushDeck::SetQuad(const RKMetaVec2D<float> (&points)[4]) {
  brush_.SetQuad(points);
  brushBoundsStale_ = true;
  SetBoundsDirty();
}

void KAMOBrushDeck::SetRect(const RKMetaRect<float>& rect) {
  brush_.SetRect(rect.xMin, rect.yMin, rect.xMax, rect.yMax);
  brushBoundsStale_ = true;
  SetBoundsDirty();
}

void KAMOBrushDeck::SetUVQuad(const RKMetaVec2D<float> (&points)[4]) { brush_.SetUVQuad(points); }

void KAMOBrushDeck::SetUVRect(const RKMetaRect<float>& rect) {
  brush_.SetUVRect(rect.xMin, rect.yMin, rect.xMax, rect.yMax);
}

void KAMOBrushDeck::TransformVerts(const RKAffine3x4& m) {
  brush_.TransformVerts(m);
  brushBoundsStale_ = true;
  SetBoundsDirty();
}

void KAMOBrushDeck::TransformUVs(const RKAffine3x4& m) { brush_.TransformUVs(m); }

template <bool Strict>
void KAMOBrushDeck::RegisterBrushMethods(KAMOLuaState& state) {
  static const luaL_Reg methods[] = {
      {"setQuad", &_setQuad<Strict>},
      {"setRect", &_setRect<Strict>},
      {"setUVQuad", &_setUVQuad<Strict>},
      {"setUVRect", &_setUVRect<Strict>},
      {"transform", &_transform},
      {"transformUV", &_transformUV},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

template void KAMOBrushDeck::RegisterBrushMethods<true>(KAMOLuaState& state);
template void KAMOBrushDeck::RegisterBrushMethods<false>(KAMOLuaState& state);

// setQuad(x0, y0, x1, y1, x2, y2, x3, y3): every item's corners
template <bool Strict>
int KAMOBrushDeck::_setQuad(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBrushDeck, Strict ? "UNNNNNNNN" : "Unnnnnnnn")
  RKMetaVec2D<float> points[4];
  kamo_get_quad_args(state, 2, points);
  self->SetQuad(points);
  return 0;
}

// setRect(x0, y0, x1, y1): every item's rectangle, stored as given
template <bool Strict>
int KAMOBrushDeck::_setRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBrushDeck, Strict ? "UNNNN" : "Unnnn")
  self->SetRect(state.GetRectArgs(2));
  return 0;
}

// setUVQuad(u0, v0, u1, v1, u2, v2, u3, v3): the part of the texture (of each
// tile, the tile being the square -0.5..0.5) shown
template <bool Strict>
int KAMOBrushDeck::_setUVQuad(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBrushDeck, Strict ? "UNNNNNNNN" : "Unnnnnnnn")
  RKMetaVec2D<float> points[4];
  kamo_get_quad_args(state, 2, points);
  self->SetUVQuad(points);
  return 0;
}

// setUVRect(uA, vA, uB, vB): the same as a rectangle; (0, 1, 1, 0) shows the
// texture upright
template <bool Strict>
int KAMOBrushDeck::_setUVRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBrushDeck, Strict ? "UNNNN" : "Unnnn")
  self->SetUVRect(state.GetRectArgs(2));
  return 0;
}

// transform(transform): every item's corners through its local-to-world matrix
int KAMOBrushDeck::_transform(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBrushDeck, "UU")
  RKAffine3x4 m;
  if (ReadTransform(state, 2, m)) self->TransformVerts(m);
  return 0;
}

// transformUV(transform): the texture coordinates the same way
int KAMOBrushDeck::_transformUV(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBrushDeck, "UU")
  RKAffine3x4 m;
  if (ReadTransform(state, 2, m)) self->TransformUVs(m);
  return 0;
}
