// The quad list deck: items made of runs of pairs of quads and UV quads.
#include "deck/KAMOGfxQuadListDeck2D.h"

#include "deck/KAMODeckRemapper.h"
#include "deck/KAMOGfxQuad2D.h"
#include "deck/KAMOQuadBrush.h"
#include "script/KAMOLogMgr.h"

namespace {

RKMetaRect<float> quadRect(const RKQuad& quad) {
  RKMetaRect<float> rect;
  rect.Init(quad.p[0].x, quad.p[0].y, quad.p[0].x, quad.p[0].y);
  for (int i = 1; i < 4; ++i) {
    RKMetaRect<float> point;
    point.Init(quad.p[i].x, quad.p[i].y, quad.p[i].x, quad.p[i].y);
    rect.GrowRect(point);
  }
  return rect;
}

// A 1-based number as a position in an array of count elements, or false
// (logged).
bool checkedPosition(uint32_t number, uint32_t count, KAMOLuaState* state, uint32_t& position) {
  position = number - 1u;
  return kamo_check_index(position, count, state);
}

// Eight numbers from index on.
RKQuad quadArgs(KAMOLuaState& state, int index) {
  RKQuad quad;
  kamo_get_quad_args(state, index, quad.p);
  return quad;
}

// (uA, vB), (uB, vB), (uB, vA), (uA, vA): the corner order of the brush.
RKQuad rectArgs(KAMOLuaState& state, int index) {
  RKQuad quad;
  quad.Init(state.GetRectArgs(index));
  return quad;
}

}  // namespace

template <typename Fn>
void KAMOGfxQuadListDeck2D::ForEachPair(uint32_t item, Fn fn) const {
  if (lists_.Size() == 0 || pairs_.Size() == 0) return;
  const List& list = lists_[ElementOf(item, lists_.Size())];
  for (uint32_t i = 0; i < list.pairCount; ++i) {
    const Pair& pair = pairs_[(list.firstPair + i) % pairs_.Size()];
    if (pair.uvQuad >= uvQuads_.Size() || pair.quad >= quads_.Size()) continue;
    fn(uvQuads_[pair.uvQuad], quads_[pair.quad]);
  }
}

RKBox KAMOGfxQuadListDeck2D::CalcOverallBounds() {
  RKMetaRect<float> all;
  all.Init(0.0f, 0.0f, 0.0f, 0.0f);
  for (const RKQuad& quad : quads_) all.GrowRect(quadRect(quad));
  return kamo_flat_box(all);
}

void KAMOGfxQuadListDeck2D::DrawItem(uint32_t item, float xOff, float yOff, float zOff, float xScale, float yScale,
                                     float) {
  if (lists_.Size() == 0) return;
  KAMOQuadBrush::PrepareDevice();
  ForEachPair(item, [&](const RKQuad& uvQuad, const RKQuad& quad) {
    KAMOQuadBrush brush;
    brush.SetUVQuad(uvQuad);
    brush.SetQuad(quad);
    brush.Draw(xOff, yOff, zOff, xScale, yScale);
  });
}

RKBox KAMOGfxQuadListDeck2D::GetItemBounds(uint32_t item) {
  RKMetaRect<float> rect;
  rect.Init(0.0f, 0.0f, 0.0f, 0.0f);
  bool first = true;
  ForEachPair(item, [&](const RKQuad&, const RKQuad& quad) {
    if (first) {
      rect = quadRect(quad);
      first = false;
    } else {
      rect.GrowRect(quadRect(quad));
    }
  });
  return kamo_flat_box(rect);
}

bool KAMOGfxQuadListDeck2D::Inside(uint32_t index, KAMODeckRemapper* remapper, const RKMetaVec3D<float>& point) {
  if (remapper) index = remapper->Remap(index);
  bool inside = false;
  ForEachPair(index & ITEM_MASK, [&](const RKQuad&, const RKQuad& quad) {
    if (quad.Contains(point.x, point.y)) inside = true;
  });
  return inside;
}

void KAMOGfxQuadListDeck2D::ReserveQuads(uint32_t count) {
  reserveZeroed(quads_, count);
  SetBoundsDirty();
}

void KAMOGfxQuadListDeck2D::SetList(uint32_t list, uint32_t firstPair, uint32_t pairCount) {
  if (lists_.Size() == 0 || pairs_.Size() == 0) return;
  List& target = lists_[ElementOf(list, lists_.Size())];
  target.firstPair = ElementOf(firstPair, pairs_.Size());
  target.pairCount = pairCount;
}

bool KAMOGfxQuadListDeck2D::SetPair(uint32_t pair, uint32_t uvQuad, uint32_t quad, KAMOLuaState* state) {
  uint32_t pairAt, uvQuadAt, quadAt;
  if (!checkedPosition(pair, pairs_.Size(), state, pairAt)) return false;
  if (!checkedPosition(uvQuad, uvQuads_.Size(), state, uvQuadAt)) return false;
  if (!checkedPosition(quad, quads_.Size(), state, quadAt)) return false;
  pairs_[pairAt].uvQuad = uvQuadAt;
  pairs_[pairAt].quad = quadAt;
  return true;
}

bool KAMOGfxQuadListDeck2D::SetQuad(uint32_t quad, const RKQuad& points, KAMOLuaState* state) {
  uint32_t at;
  if (!checkedPosition(quad, quads_.Size(), state, at)) return false;
  quads_[at] = points;
  SetBoundsDirty();
  return true;
}

bool KAMOGfxQuadListDeck2D::SetUVQuad(uint32_t uvQuad, const RKQuad& points, KAMOLuaState* state) {
  uint32_t at;
  if (!checkedPosition(uvQuad, uvQuads_.Size(), state, at)) return false;
  uvQuads_[at] = points;
  return true;
}

void KAMOGfxQuadListDeck2D::Transform(const RKAffine3x4& m) {
  for (RKQuad& quad : quads_) quad.Transform(m);
  SetBoundsDirty();
}

void KAMOGfxQuadListDeck2D::TransformUV(const RKAffine3x4& m) {
  for (RKQuad& quad : uvQuads_) quad.Transform(m);
}

// --- Script methods ---

void KAMOGfxQuadListDeck2D::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMODeck::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"reserveLists", &_reserveLists},
      {"reservePairs", &_reservePairs},
      {"reserveQuads", &_reserveQuads},
      {"reserveUVQuads", &_reserveUVQuads},
      {"setList", &_setList},
      {"setPair", &_setPair},
      {"setQuad", &_setQuad},
      {"setRect", &_setRect},
      {"setUVQuad", &_setUVQuad},
      {"setUVRect", &_setUVRect},
      {"transform", &_transform},
      {"transformUV", &_transformUV},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// reserveLists(count = 0): count empty lists in place of the old ones
int KAMOGfxQuadListDeck2D::_reserveLists(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadListDeck2D, "UN")
  self->ReserveLists(state.GetU32(2, 0));
  return 0;
}

// reservePairs(count = 0): count pairs of UV quad 1 and quad 1
int KAMOGfxQuadListDeck2D::_reservePairs(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadListDeck2D, "UN")
  self->ReservePairs(state.GetU32(2, 0));
  return 0;
}

// reserveQuads(count = 0): count geometry quads, all points at the origin
int KAMOGfxQuadListDeck2D::_reserveQuads(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadListDeck2D, "UN")
  self->ReserveQuads(state.GetU32(2, 0));
  return 0;
}

// reserveUVQuads(count = 0): count UV quads, all points at the origin
int KAMOGfxQuadListDeck2D::_reserveUVQuads(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadListDeck2D, "UN")
  self->ReserveUVQuads(state.GetU32(2, 0));
  return 0;
}

// setList(list = 1, firstPair = 1, pairCount = 0): both numbers wrap around
// the counts; nothing without lists and pairs
int KAMOGfxQuadListDeck2D::_setList(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadListDeck2D, "UNNN")
  self->SetList(state.GetU32(2, 1), state.GetU32(3, 1), state.GetU32(4, 0));
  return 0;
}

// setPair(pair = 1, uvQuad = 1, quad = 1): each number checked in turn
int KAMOGfxQuadListDeck2D::_setPair(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadListDeck2D, "UNNN")
  self->SetPair(state.GetU32(2, 1), state.GetU32(3, 1), state.GetU32(4, 1), &state);
  return 0;
}

// setQuad(quad = 1, x0, y0, x1, y1, x2, y2, x3, y3)
int KAMOGfxQuadListDeck2D::_setQuad(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadListDeck2D, "UNNNNNNNNN")
  self->SetQuad(state.GetU32(2, 1), quadArgs(state, 3), &state);
  return 0;
}

// setRect(quad = 1, xMin, yMin, xMax, yMax)
int KAMOGfxQuadListDeck2D::_setRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadListDeck2D, "UNNNNN")
  self->SetQuad(state.GetU32(2, 1), rectArgs(state, 3), &state);
  return 0;
}

// setUVQuad(uvQuad = 1, u0, v0, u1, v1, u2, v2, u3, v3)
int KAMOGfxQuadListDeck2D::_setUVQuad(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadListDeck2D, "UNNNNNNNNN")
  self->SetUVQuad(state.GetU32(2, 1), quadArgs(state, 3), &state);
  return 0;
}

// setUVRect(uvQuad = 1, uA, vA, uB, vB)
int KAMOGfxQuadListDeck2D::_setUVRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadListDeck2D, "UNNNNN")
  self->SetUVQuad(state.GetU32(2, 1), rectArgs(state, 3), &state);
  return 0;
}

// transform(transform): every geometry quad through its local-to-world matrix
int KAMOGfxQuadListDeck2D::_transform(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadListDeck2D, "UU")
  RKAffine3x4 m;
  if (ReadTransform(state, 2, m)) self->Transform(m);
  return 0;
}

// transformUV(transform): every UV quad the same way
int KAMOGfxQuadListDeck2D::_transformUV(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxQuadListDeck2D, "UU")
  RKAffine3x4 m;
  if (ReadTransform(state, 2, m)) self->TransformUV(m);
  return 0;
}
