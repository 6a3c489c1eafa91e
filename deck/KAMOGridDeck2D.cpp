#include "deck/KAMOGridDeck2D.h"

#include <algorithm>

#include "gfx/KAMOShader.h"
#include "script/KAMOLogMgr.h"

KAMOGridDeck2D::~KAMOGridDeck2D() {
  grid_.Set(*this, nullptr);
  deck_.Set(*this, nullptr);
  remapper_.Set(*this, nullptr);
}

void KAMOGridDeck2D::ReserveBrushes(uint32_t count) {
  brushes_.Init(count);
  std::fill(brushes_.begin(), brushes_.end(), KAMOGridDeckBrush{});
}

void KAMOGridDeck2D::SetBrush(uint32_t index, const KAMOGridDeckBrush& brush) {
  if (index >= brushes_.Size()) return;
  brushes_[index] = brush;
  SetBoundsDirty();
}

void KAMOGridDeck2D::SetGrid(KAMOGrid* grid) {
  grid_.Set(*this, grid);
  SetBoundsDirty();
}

bool KAMOGridDeck2D::IsDrawnBy(const KAMODeck* deck) const {
  // Every chain set here is free of cycles, so the walk ends.
  while (deck) {
    if (deck == this) return true;
    auto* gridDeck = RTTIBase::CastTo<KAMOGridDeck2D>(const_cast<KAMODeck*>(deck));
    deck = gridDeck ? gridDeck->GetSourceDeck() : nullptr;
  }
  return false;
}

bool KAMOGridDeck2D::SetSourceDeck(KAMODeck* deck) {
  if (IsDrawnBy(deck)) {
    kamo_log(nullptr, KAMOGridDeck2D_CycleRefused);
    return false;
  }
  deck_.Set(*this, deck);
  SetBoundsDirty();
  return true;
}

void KAMOGridDeck2D::DrawItem(uint32_t item, float xOff, float yOff, float zOff, float xScale, float yScale, float) {
  KAMOGrid* grid = grid_.Get();
  KAMODeck* deck = deck_.Get();
  if (brushes_.Size() == 0 || !grid || !deck) return;
  const KAMOGridDeckBrush& brush = GetItemBrush(item);
  const float tileWidth = grid->GetTileWidth() * xScale;
  const float tileHeight = grid->GetTileHeight() * yScale;
  // The brush's first cell goes where its tile centre lies from a grid
  // origin moved by x0 tiles and y0 tiles.
  const float baseX = xOff - static_cast<float>(brush.x0) * tileWidth + brush.xOff;
  const float baseY = yOff - static_cast<float>(brush.y0) * tileHeight + brush.yOff;
  KAMOCellCoord c0, c1;
  c0.x = brush.x0;
  c0.y = brush.y0;
  c1.x = brush.x1;
  c1.y = brush.y1;
  KAMODeckRemapper* remapper = remapper_.Get();
  grid->VisitTiles(c0, c1, [&](const KAMOGrid::TileSpot& spot) {
    deck->DrawAt(spot.tile, remapper, spot.loc.x * xScale + baseX, spot.loc.y * yScale + baseY, zOff, tileWidth,
                 tileHeight, 1.0f);
  });
}

RKBox KAMOGridDeck2D::GetItemBounds(uint32_t item) {
  RKBox box;
  box.min.Init(0.0f, 0.0f, 0.0f);
  box.max.Init(0.0f, 0.0f, 0.0f);
  KAMOGrid* grid = grid_.Get();
  if (!grid || brushes_.Size() == 0) return box;
  const KAMOGridDeckBrush& brush = GetItemBrush(item);
  RKMetaRect<float> rect = grid->GetCellRangeRect(brush.x0, brush.y0, brush.x1, brush.y1);
  box.min.Init(brush.xOff, brush.yOff, 0.0f);
  box.max.Init(brush.xOff + (rect.xMax - rect.xMin), brush.yOff + (rect.yMax - rect.yMin), 0.0f);
  return box;
}

RKBox KAMOGridDeck2D::CalcOverallBounds() {
  RKBox box = GetItemBounds(1);
  for (uint32_t item = 2; item <= brushes_.Size(); ++item) box.Grow(GetItemBounds(item));
  return box;
}

void KAMOGridDeck2D::GetDrawState(KAMODeckGfxState& state) {
  if (KAMODeck* deck = deck_.Get()) deck->GetDrawState(state);
  state.SetShader(GetShader());
  state.SetTexture(GetTexture());
}

// --- Script methods ---

void KAMOGridDeck2D::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMODeck::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"reserveBrushes", &_reserveBrushes}, {"setBrush", &_setBrush}, {"setDeck", &_setDeck}, {"setGrid", &_setGrid},
      {"setRemapper", &_setRemapper},       {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// reserveBrushes(count = 0): count brushes of the single cell (1, 1)
int KAMOGridDeck2D::_reserveBrushes(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridDeck2D, "Un")
  self->ReserveBrushes(state.GetU32(2, 0));
  return 0;
}

namespace {

int32_t clampToInt32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

// setBrush(index = 1, x = 1, y = 1, width = 0, height = 0, xOff = 0, yOff = 0):
// width x height cells from cell (x, y); ignored outside the brushes
int KAMOGridDeck2D::_setBrush(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridDeck2D, "Unnnnnnn")
  KAMOGridDeckBrush brush;
  const int64_t x0 = kamo_grid_coord_arg32(state, 3);
  const int64_t y0 = kamo_grid_coord_arg32(state, 4);
  brush.x0 = static_cast<int32_t>(x0);
  brush.y0 = static_cast<int32_t>(y0);
  brush.x1 = clampToInt32(x0 + state.GetU32(5, 0) - 1);
  brush.y1 = clampToInt32(y0 + state.GetU32(6, 0) - 1);
  brush.xOff = state.GetFloat(7, 0.0f);
  brush.yOff = state.GetFloat(8, 0.0f);
  self->SetBrush(state.GetU32(2, 1) - 1u, brush);
  return 0;
}

// setDeck(deck or nil): the deck that draws each cell's tile; another
// object clears it (bad-cast message), a deck drawing through this one is
// refused
int KAMOGridDeck2D::_setDeck(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridDeck2D, "Uu")
  self->SetSourceDeck(state.GetObject<KAMODeck>(2, true));
  return 0;
}

// setGrid(grid or nil): the tile map; another object clears it
int KAMOGridDeck2D::_setGrid(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridDeck2D, "Uu")
  self->SetGrid(state.GetObject<KAMOGrid>(2, true));
  return 0;
}

// setRemapper(remapper or nil): remaps the tiles before the source deck
// draws them; another object clears it
int KAMOGridDeck2D::_setRemapper(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridDeck2D, "Uu")
  self->SetRemapper(state.GetObject<KAMODeckRemapper>(2, true));
  return 0;
}
