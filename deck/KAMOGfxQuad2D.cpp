#include "deck/KAMOGfxQuad2D.h"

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

KAMOGfxQuad2D::KAMOGfxQuad2D() {
  SetQueryMask(1);
  brush_.SetRect(-0.5f, -0.5f, 0.5f, 0.5f);
  brush_.SetUVRect(0.0f, 1.0f, 1.0f, 0.0f);
}

void KAMOGfxQuad2D::DrawItem(uint32_t, float xOff, float yOff, float zOff, float xScale, float yScale, float) {
  KAMOQuadBrush::PrepareDevice();
  brush_.Draw(xOff, yOff, zOff, xScale, yScale);
}

RKBox KAMOGfxQuad2D::GetItemBounds(uint32_t) {
  RKMetaRect<float> rect;
  brush_.GetBounds(rect);
  return kamo_flat_box(rect);
}

// --- Script methods ---

void KAMOGfxQuad2D::RegisterClassTable(KAMOLuaState& state) {
  state.SetFields({{"FILTER_POINT", FILTER_POINT}, {"FILTER_BILERP", FILTER_BILERP}});
}

void KAMOGfxQuad2D::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMODeck::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"setQuad", &_setQuad},     {"setRect", &_setRect},     {"setUVQuad", &_setUVQuad},
      {"setUVRect", &_setUVRect}, {"transform", &_transform}, {"transformUV", &_transformUV},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// setQuad(x0, y0, x1, y1, x2, y2, x3, y3)
int KAMOGfxQuad2D::_setQuad(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuad2D, "UNNNNNNNN")
  RKMetaVec2D<float> points[4];
  kamo_get_quad_args(state, 2, points);
  self->brush_.SetQuad(points);
  self->SetBoundsDirty();
  return 0;
}

// setRect(xMin, yMin, xMax, yMax): stored as given
int KAMOGfxQuad2D::_setRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuad2D, "UNNNN")
  self->brush_.SetRect(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f),
                       state.GetFloat(5, 0.0f));
  self->SetBoundsDirty();
  return 0;
}

// setUVQuad(u0, v0, u1, v1, u2, v2, u3, v3)
int KAMOGfxQuad2D::_setUVQuad(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuad2D, "UNNNNNNNN")
  RKMetaVec2D<float> points[4];
  kamo_get_quad_args(state, 2, points);
  self->brush_.SetUVQuad(points);
  return 0;
}

// setUVRect(uA, vA, uB, vB): (0, 1, 1, 0) shows the texture upright
int KAMOGfxQuad2D::_setUVRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuad2D, "UNNNN")
  self->brush_.SetUVRect(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f),
                         state.GetFloat(5, 0.0f));
  return 0;
}

// transform(transform): the corners through its local-to-world matrix
int KAMOGfxQuad2D::_transform(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuad2D, "UU")
  RKAffine3x4 m;
  if (!ReadTransform(state, 2, m)) return 0;
  self->brush_.TransformVerts(m);
  self->SetBoundsDirty();
  return 0;
}

// transformUV(transform): the texture coordinates the same way
int KAMOGfxQuad2D::_transformUV(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuad2D, "UU")
  RKAffine3x4 m;
  if (!ReadTransform(state, 2, m)) return 0;
  self->brush_.TransformUVs(m);
  return 0;
}
