/*
 * KAMOGridFancy extends the tile grid with a palette index, an alpha and a scale for every cell.
 * These live in three arrays sized to the grid's cell count, beside a palette of colours that
 * starts as one white entry. Resizing or deserializing lets the base grid rebuild its tiles first,
 * then ResetCells rebuilds the palette and the three arrays with their defaults. Draw visits the
 * same cells as the base grid, but it tints the device pen and scales the tile for each cell, and
 * restores the pen at the end.
 */
#include "deck/KAMOGridFancy.h"

#include <algorithm>

#include "deck/KAMODeck.h"
#include "gfx/KAMOGfxDevice.h"
#include "script/KAMOLogMgr.h"

namespace {

// Opaque white is the default palette entry, the fill for grown entries, and the colour of index 0
// cells and of lookups past the palette.
RKColorVec white() {
  RKColorVec color;
  color.Set(1.0f, 1.0f, 1.0f, 1.0f);
  return color;
}

}  // namespace

KAMOGridFancy::KAMOGridFancy() { ResetPalette(); }

void KAMOGridFancy::ResetPalette() {
  palette_.Init(1);
  // Init replaces the palette; if it could not be allocated, the palette stays empty and
  // GetPaletteColor answers white for every index.
  if (palette_.Size() == 1) palette_[0] = white();
}

void KAMOGridFancy::OnResize() {
  // The base call runs first so that ResetCells sizes the cell arrays from the grid's final cell
  // count; the palette is reset as well.
  KAMOGrid::OnResize();
  ResetCells();
}

void KAMOGridFancy::DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) {
  KAMOGrid::DeserializeState(state, deserializer);
  // The base restores only the geometry and tiles, so every cell's colour, alpha and scale and the
  // whole palette go back to their defaults here.
  ResetCells();
}

void KAMOGridFancy::ResetCells() {
  ResetPalette();
  // The grid may have refused its tiles for want of memory: the cell values
  // follow its size.
  const uint32_t cells = GetTotalCells();
  colors_.Init(cells);
  alphas_.Init(cells);
  scales_.Init(cells);
  // If any allocation fell short, all three are emptied so they keep one length; the fills below
  // then touch nothing.
  if (colors_.Size() != cells || alphas_.Size() != cells || scales_.Size() != cells) {
    colors_.Clear();
    alphas_.Clear();
    scales_.Clear();
  }
  // Index 0, alpha 1 and scale 1 make a fresh cell draw like the plain grid: white, fully opaque,
  // at tile size.
  FillColor(0);
  FillAlpha(1.0f);
  FillScale(1.0f);
}

void KAMOGridFancy::FillColor(uint32_t index) { std::fill(colors_.begin(), colors_.end(), index); }
void KAMOGridFancy::FillAlpha(float alpha) { std::fill(alphas_.begin(), alphas_.end(), alpha); }
void KAMOGridFancy::FillScale(float scale) { std::fill(scales_.begin(), scales_.end(), scale); }

RKColorVec KAMOGridFancy::GetPaletteColor(uint32_t index) const {
  return index < palette_.Size() ? palette_[index] : white();
}

bool KAMOGridFancy::SetPaletteColor(uint32_t index, const RKColorVec& color) {
  if (index >= MAX_PALETTE) {
    kamo_log(nullptr, KAMOGridFancy_PaletteRefused_F, static_cast<double>(index));
    return false;
  }
  // Growing example: with one entry, index 4 resizes to 5, whites entries 1 to 4, then writes
  // entry 4. A failed resize falls back to a single white entry and loses all earlier colours.
  const uint32_t oldSize = palette_.Size();
  if (index >= oldSize) {
    palette_.Resize(index + 1);
    if (palette_.Size() != index + 1) {
      ResetPalette();
      return false;
    }
    std::fill(palette_.begin() + oldSize, palette_.end(), white());
  }
  palette_[index] = color;
  return true;
}

void KAMOGridFancy::Draw(KAMODeck* deck, KAMODeckRemapper* remapper, KAMOCellCoord c0, KAMOCellCoord c1) {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!deck || !device) return;
  // Every cell's pen is the saved pen times the cell's colour, never the
  // previous cell's pen.
  const RKColorVec pen = device->GetPenColor();
  VisitTiles(c0, c1, [&](const TileSpot& spot) {
    const uint32_t index = GetColor(spot.cell.x, spot.cell.y);
    const float alpha = GetAlpha(spot.cell.x, spot.cell.y);
    const float scale = GetScale(spot.cell.x, spot.cell.y);
    // Index 0 skips the palette and draws white. An alpha of 0.5 halves the palette colour's alpha
    // before it is combined with the saved pen.
    RKColorVec color = index != 0 ? GetPaletteColor(index) : white();
    color.a *= alpha;
    color.Modulate(pen);
    device->SetPenColor(color);
    // Only the size is scaled, and the location stays the cell centre. For example, 16 by 16 tiles
    // at scale 0.5 are drawn 8 by 8.
    deck->DrawAt(spot.tile, remapper, spot.loc.x, spot.loc.y, 0.0f, GetTileWidth() * scale, GetTileHeight() * scale,
                 1.0f);
  });
  // Restoring the pen keeps later drawing from taking the last cell's tint.
  device->SetPenColor(pen);
}

// --- Script methods ---

void KAMOGridFancy::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOGrid::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"fillAlpha", &_fillAlpha},     {"fillColor", &_fillColor},     {"fillScale", &_fillScale},
      {"getAlpha", &_getAlpha},       {"getColor", &_getColor},       {"getPalette", &_getPalette},
      {"getScale", &_getScale},       {"setAlpha", &_setAlpha},       {"setColor", &_setColor},
      {"setPalette", &_setPalette},   {"setRowAlpha", &_setRowAlpha}, {"setRowColor", &_setRowColor},
      {"setRowScale", &_setRowScale}, {"setScale", &_setScale},       {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

namespace {

// The values from argument 3 on (0 for a non-number) into row (argument 2),
// columns 1, 2, ...; values past the row's end are dropped.
template <typename Set>
void setRow(KAMOLuaState& state, const KAMOGridFancy& grid, Set set) {
  const int64_t row = kamo_grid_coord_arg(state, 2);
  const int top = state.StackTop();
  // For example, a width of 4 and six values give four columns. The extra values are never read.
  const int64_t count = top > 2 ? std::min<int64_t>(top - 2, grid.GetWidth()) : 0;
  // x is the 0-based column; the value for column x sits at argument 3 + x.
  for (int64_t x = 0; x < count; ++x) set(x, row, 3 + static_cast<int>(x));
}

}  // namespace

// fillAlpha(alpha = 1): every cell
int KAMOGridFancy::_fillAlpha(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridFancy, "Un")
  self->FillAlpha(state.GetFloat(2, 1.0f));
  return 0;
}

// fillColor(index = 1): every cell
int KAMOGridFancy::_fillColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridFancy, "Un")
  self->FillColor(state.GetU32(2, 1));
  return 0;
}

// fillScale(scale = 1): every cell
int KAMOGridFancy::_fillScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridFancy, "Un")
  self->FillScale(state.GetFloat(2, 1.0f));
  return 0;
}

// getAlpha(x = 1, y = 1) -> alpha (0 outside the grid)
int KAMOGridFancy::_getAlpha(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridFancy, "Unn")
  state.PushFloat(self->GetAlpha(kamo_grid_coord_arg(state, 2), kamo_grid_coord_arg(state, 3)));
  return 1;
}

// getColor(x = 1, y = 1) -> palette index (0 outside the grid)
int KAMOGridFancy::_getColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridFancy, "Unn")
  state.PushU32(self->GetColor(kamo_grid_coord_arg(state, 2), kamo_grid_coord_arg(state, 3)));
  return 1;
}

// getPalette(index = 1) -> r, g, b, a (white beyond the palette); palette
// indices are not shifted
int KAMOGridFancy::_getPalette(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridFancy, "Un")
  RKColorVec color = self->GetPaletteColor(state.GetU32(2, 1));
  state.PushFloat(color.r);
  state.PushFloat(color.g);
  state.PushFloat(color.b);
  state.PushFloat(color.a);
  return 4;
}

// getScale(x = 1, y = 1) -> scale (0 outside the grid)
int KAMOGridFancy::_getScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridFancy, "Unn")
  state.PushFloat(self->GetScale(kamo_grid_coord_arg(state, 2), kamo_grid_coord_arg(state, 3)));
  return 1;
}

// setAlpha(x = 1, y = 1, alpha = 0)
int KAMOGridFancy::_setAlpha(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridFancy, "Unnn")
  self->SetAlpha(kamo_grid_coord_arg(state, 2), kamo_grid_coord_arg(state, 3), state.GetFloat(4, 0.0f));
  return 0;
}

// setColor(x = 1, y = 1, index = 0)
int KAMOGridFancy::_setColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridFancy, "Unnn")
  self->SetColor(kamo_grid_coord_arg(state, 2), kamo_grid_coord_arg(state, 3), state.GetU32(4, 0));
  return 0;
}

// setPalette(index = 1, r = 1, g = 1, b = 1, a = 1): the palette grows to
// hold index
int KAMOGridFancy::_setPalette(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridFancy, "Unnnnn")
  self->SetPaletteColor(state.GetU32(2, 1), state.GetColorArgs(3, 1.0f, 1.0f, 1.0f, 1.0f));
  return 0;
}

// setRowAlpha(row = 1, ...): one alpha per column
int KAMOGridFancy::_setRowAlpha(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridFancy, "Un")
  setRow(state, *self, [&](int64_t x, int64_t y, int arg) { self->SetAlpha(x, y, state.GetFloat(arg, 0.0f)); });
  return 0;
}

// setRowColor(row = 1, ...): one palette index per column
int KAMOGridFancy::_setRowColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridFancy, "Un")
  setRow(state, *self, [&](int64_t x, int64_t y, int arg) { self->SetColor(x, y, state.GetU32(arg, 0)); });
  return 0;
}

// setRowScale(row = 1, ...): one scale per column
int KAMOGridFancy::_setRowScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridFancy, "Un")
  setRow(state, *self, [&](int64_t x, int64_t y, int arg) { self->SetScale(x, y, state.GetFloat(arg, 0.0f)); });
  return 0;
}

// setScale(x = 1, y = 1, scale = 0)
int KAMOGridFancy::_setScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridFancy, "Unnn")
  self->SetScale(kamo_grid_coord_arg(state, 2), kamo_grid_coord_arg(state, 3), state.GetFloat(4, 0.0f));
  return 0;
}
