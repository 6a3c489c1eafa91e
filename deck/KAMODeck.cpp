#include "deck/KAMODeck.h"

#include "deck/KAMODeckRemapper.h"
#include "gfx/KAMOShader.h"
#include "gfx/KAMOShaderMgr.h"
#include "gfx/KAMOTexture.h"

namespace {

// Mirrors the box on the flipped axes, keeping min <= max.
void flipBox(RKBox& box, uint32_t index) {
  RKMetaVec3D<float> scale;
  scale.x = (index & KAMODeck::FLIP_X_BIT) ? -1.0f : 1.0f;
  scale.y = (index & KAMODeck::FLIP_Y_BIT) ? -1.0f : 1.0f;
  scale.z = 1.0f;
  box.Scale(scale);
  box.Normalize();
}

void pushBox(KAMOLuaState& state, const RKBox& box) {
  for (float value : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}) state.PushFloat(value);
}

}  // namespace

KAMODeck::~KAMODeck() {
  shader_.Set(*this, nullptr);
  texture_.Set(*this, nullptr);
  boundsDeck_.Set(*this, nullptr);
}

void KAMODeck::SetShader(KAMOShader* shader) { shader_.Set(*this, shader); }

void KAMODeck::SetTexture(KAMOGfxState* texture) { texture_.Set(*this, texture); }

bool KAMODeck::ReadTransform(KAMOLuaState& state, int index, RKAffine3x4& out) {
  return transformReader_ && transformReader_(state, index, out);
}

uint32_t KAMODeck::Resolve(uint32_t index, KAMODeckRemapper* remapper) {
  if (remapper) index = remapper->Remap(index);
  // Hidden (bit 31) or item 0: nothing.
  if (static_cast<int32_t>(index) <= 0) return 0;
  return index;
}

void KAMODeck::Draw(uint32_t index, KAMODeckRemapper* remapper) { DrawAt(index, remapper, 0, 0, 0, 1, 1, 1); }

void KAMODeck::DrawAt(uint32_t index, KAMODeckRemapper* remapper, float xOff, float yOff, float zOff, float xScale,
                      float yScale, float zScale) {
  index = Resolve(index, remapper);
  if (index == 0) return;
  if (index & FLIP_X_BIT) xScale = -xScale;
  if (index & FLIP_Y_BIT) yScale = -yScale;
  DrawItem(index & ITEM_MASK, xOff, yOff, zOff, xScale, yScale, zScale);
}

RKBox KAMODeck::GetBounds(uint32_t index, KAMODeckRemapper* remapper) {
  // A hidden item still has bounds.
  if (remapper) index = remapper->Remap(index);
  uint32_t item = index & ITEM_MASK;
  RKBox box = boundsDeck_ ? boundsDeck_->GetItemBounds(item) : GetItemBounds(item);
  if (index & FLIP_BITS) flipBox(box, index);
  return box;
}

const RKBox& KAMODeck::GetOverallBounds() {
  if (boundsDirty_) {
    RKBox box = CalcOverallBounds();
    RKBox mirror = box;
    mirror.Scale(-1.0f);
    mirror.Normalize();
    box.Normalize();
    box.Grow(mirror);
    overallBounds_ = box;
    boundsDirty_ = false;
  }
  return overallBounds_;
}

void KAMODeck::DrawItem(uint32_t, float, float, float, float, float, float) {}

bool KAMODeck::Inside(uint32_t index, KAMODeckRemapper* remapper, const RKMetaVec3D<float>& point) {
  RKBox box = GetBounds(index, remapper);
  return box.min.x <= point.x && point.x <= box.max.x && box.min.y <= point.y && point.y <= box.max.y;
}

void KAMODeck::GetDrawState(KAMODeckGfxState& state) {
  KAMOGfxState* shader = shader_.Get();
  if (!shader) {
    KAMOShaderMgr* manager = KAMOShaderMgr::Get();
    if (manager) shader = manager->GetShader(defaultShaderId_);
  }
  state.SetShader(shader);
  state.SetTexture(texture_.Get());
}

// --- Script methods every deck has ---

void KAMODeck::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getOverallBounds", &_getOverallBounds},
      {"inside", &_inside},
      {"setBoundsDeck", &_setBoundsDeck},
      {"setShader", &_setShader},
      {"setTexture", &_setTexture},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getOverallBounds() -> xMin, yMin, zMin, xMax, yMax, zMax of every item in
// every flip
int KAMODeck::_getOverallBounds(lua_State* L) {
  KAMO_LUA_SETUP(KAMODeck, "U")
  pushBox(state, self->GetOverallBounds());
  return 6;
}

// inside(index, x, y) -> whether the model point lies on the item, by the
// deck's own hit test (a list of quads misses between its quads)
int KAMODeck::_inside(lua_State* L) {
  KAMO_LUA_SETUP(KAMODeck, "UNNN")
  state.PushBoolean(
      self->Inside(state.GetU32(2, 1), nullptr, {state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), 0.0f}));
  return 1;
}

// setBoundsDeck(boundsDeck or nil): the boxes of its items stand for this
// deck's item bounds; anything else clears it (a deck of another kind with
// the bad-cast message)
int KAMODeck::_setBoundsDeck(lua_State* L) {
  KAMO_LUA_SETUP(KAMODeck, "U")
  KAMODeck* deck = state.GetObject<KAMODeck>(2, false);
  if (deck && !deck->IsBoundsSupplier()) {
    state.ReportBadCast(2, deck->ClassName());
    deck = nullptr;
  } else if (!deck && lua_type(L, 2) == LUA_TUSERDATA) {
    state.GetObject<KAMODeck>(2, true);  // reports the foreign object
  }
  self->SetBoundsDeck(deck);
  return 0;
}

// setShader(shader): a foreign object clears it
int KAMODeck::_setShader(lua_State* L) {
  KAMO_LUA_SETUP(KAMODeck, "UU")
  self->SetShader(state.GetObject<KAMOShader>(2, true));
  return 0;
}

// setTexture(texture, multi-texture, or what a texture loads from) ->
// the texture set, or nothing (then the texture is cleared)
int KAMODeck::_setTexture(lua_State* L) {
  KAMO_LUA_SETUP(KAMODeck, "U")
  KAMOGfxState* texture = KAMOTexture::AffirmTexture(state, 2);
  self->SetTexture(texture);
  if (!texture) return 0;
  state.PushObjectOrNil(texture);
  return 1;
}
