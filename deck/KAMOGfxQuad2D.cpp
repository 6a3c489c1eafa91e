// The sprite deck: one quad, its brush methods those of every brush deck.
#include "deck/KAMOGfxQuad2D.h"

KAMOGfxQuad2D::KAMOGfxQuad2D() {
  SetQueryMask(1);
  brush_.SetRect(-0.5f, -0.5f, 0.5f, 0.5f);
  brush_.SetUVRect(0.0f, 1.0f, 1.0f, 0.0f);
}

void KAMOGfxQuad2D::DrawItem(uint32_t, float xOff, float yOff, float zOff, float xScale, float yScale, float) {
  KAMOQuadBrush::PrepareDevice();
  brush_.Draw(xOff, yOff, zOff, xScale, yScale);
}

RKBox KAMOGfxQuad2D::GetItemBounds(uint32_t) { return GetBrushBounds(); }

// --- Script methods ---

void KAMOGfxQuad2D::RegisterClassTable(KAMOLuaState& state) {
  state.SetFields({{"FILTER_POINT", FILTER_POINT}, {"FILTER_BILERP", FILTER_BILERP}});
}

void KAMOGfxQuad2D::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMODeck::RegisterInstanceMethods(state);
  RegisterBrushMethods<true>(state);
}
