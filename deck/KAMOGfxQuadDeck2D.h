#pragma once

#include "deck/KAMODeck.h"
#include "deck/KAMOQuadBrush.h"
#include "util/RKLeanArray.h"

// A deck of independent textured quads sharing the deck's texture: item n
// is quad n (wrapping around the count). Sprite sheets and frame animations.
class KAMOGfxQuadDeck2D : public KAMODeck {
  KAMO_LUA_FACTORY_CLASS(KAMOGfxQuadDeck2D)

 public:
  KAMOGfxQuadDeck2D() { SetQueryMask(1); }

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  RKBox CalcOverallBounds() override;
  void DrawItem(uint32_t item, float xOff, float yOff, float zOff, float xScale, float yScale, float zScale) override;
  RKBox GetItemBounds(uint32_t item) override;

  // Count unit squares showing the whole texture; the overall bounds stay.
  void Reserve(uint32_t count);
  uint32_t GetCount() const { return quads_.Size(); }
  KAMOQuadBrush& GetQuad(uint32_t position) { return quads_[position]; }

 private:
  // The quad a 1-based script number names, or null (logged).
  static KAMOQuadBrush* QuadArg(KAMOLuaState& state, KAMOGfxQuadDeck2D& deck);
  static void TransformAll(KAMOLuaState& state, KAMOGfxQuadDeck2D& deck, bool uvs);

  static int _reserve(lua_State* L);
  static int _setQuad(lua_State* L);
  static int _setRect(lua_State* L);
  static int _setUVQuad(lua_State* L);
  static int _setUVRect(lua_State* L);
  static int _transform(lua_State* L);
  static int _transformUV(lua_State* L);

  RKLeanArray<KAMOQuadBrush> quads_;
};
