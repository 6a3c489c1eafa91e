#pragma once

#include "deck/KAMODeck.h"
#include "deck/KAMOQuadBrush.h"

// The deck of one textured quad: an ordinary sprite. Whatever item a prop
// shows, it draws its quad; a new one is the unit square about the origin
// showing the whole texture upright.
class KAMOGfxQuad2D : public KAMODeck {
  KAMO_LUA_FACTORY_CLASS(KAMOGfxQuad2D)

 public:
  static constexpr uint32_t FILTER_POINT = 125;
  static constexpr uint32_t FILTER_BILERP = 122;

  KAMOGfxQuad2D();

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  RKBox CalcOverallBounds() override { return GetItemBounds(0); }
  void DrawItem(uint32_t item, float xOff, float yOff, float zOff, float xScale, float yScale, float zScale) override;
  RKBox GetItemBounds(uint32_t item) override;

  KAMOQuadBrush& GetBrush() { return brush_; }

 private:
  static int _setQuad(lua_State* L);
  static int _setRect(lua_State* L);
  static int _setUVQuad(lua_State* L);
  static int _setUVRect(lua_State* L);
  static int _transform(lua_State* L);
  static int _transformUV(lua_State* L);

  KAMOQuadBrush brush_;
};

// Reads four points (eight numbers, 0 for any non-number) from index on.
void kamo_get_quad_args(KAMOLuaState& state, int index, RKMetaVec2D<float> (&points)[4]);
// A brush's rectangle as a flat box (z 0..0).
RKBox kamo_flat_box(const RKMetaRect<float>& rect);
