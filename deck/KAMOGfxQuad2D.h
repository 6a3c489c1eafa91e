// The sprite deck: one textured quad for every item.
#pragma once

#include "deck/KAMOBrushDeck.h"

// The deck of one textured quad: an ordinary sprite. Whatever item a prop
// shows, it draws its quad; a new one is the unit square about the origin
// showing the whole texture upright.
class KAMOGfxQuad2D : public KAMOBrushDeck {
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
  const KAMOQuadBrush* GetSoleQuad() override { return &brush_; }
};
