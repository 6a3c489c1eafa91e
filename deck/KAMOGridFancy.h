#pragma once

#include <cstdint>

#include "deck/KAMOGrid.h"
#include "util/RKColorVec.h"
#include "util/RKLeanArray.h"

// A grid whose cells also carry a colour (an index into a palette), an alpha
// and a scale: each cell's tile is drawn with the pen colour times the
// cell's colour and alpha, and the tile size times the cell's scale. Palette
// entry 0 is never drawn: colour index 0 is plain white. Only the tiles are
// saved; every resize resets the palette and the cell values.
class KAMOGridFancy : public KAMOGrid {
  KAMO_LUA_FACTORY_CLASS(KAMOGridFancy)

 public:
  // The palette grows on demand up to this many colours.
  static constexpr uint32_t MAX_PALETTE = 65536;

  KAMOGridFancy();

  // The grid's constants.
  void RegisterClassTable(KAMOLuaState& state) override { KAMOGrid::RegisterClassTable(state); }
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void OnResize() override;
  // Reads a grid's state (the tiles); the cell values start over as after a
  // resize.
  void DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) override;
  void Draw(KAMODeck* deck, KAMODeckRemapper* remapper, KAMOCellCoord c0, KAMOCellCoord c1) override;

  // Cell values; 0 for a cell outside the grid (coordinates do not wrap).
  uint32_t GetColor(int64_t x, int64_t y) const { return Read(colors_, x, y, 0u); }
  float GetAlpha(int64_t x, int64_t y) const { return Read(alphas_, x, y, 0.0f); }
  float GetScale(int64_t x, int64_t y) const { return Read(scales_, x, y, 0.0f); }
  // Nothing is written outside the grid.
  void SetColor(int64_t x, int64_t y, uint32_t index) { Write(colors_, x, y, index); }
  void SetAlpha(int64_t x, int64_t y, float alpha) { Write(alphas_, x, y, alpha); }
  void SetScale(int64_t x, int64_t y, float scale) { Write(scales_, x, y, scale); }
  void FillColor(uint32_t index);
  void FillAlpha(float alpha);
  void FillScale(float scale);

  uint32_t GetPaletteSize() const { return palette_.Size(); }
  // Opaque white beyond the palette.
  RKColorVec GetPaletteColor(uint32_t index) const;
  // Grows the palette (new entries white) to hold index; an index of
  // MAX_PALETTE or more is refused with a message.
  bool SetPaletteColor(uint32_t index, const RKColorVec& color);

 private:
  template <typename T>
  T Read(const RKLeanArray<T>& values, int64_t x, int64_t y, T none) const;
  template <typename T>
  void Write(RKLeanArray<T>& values, int64_t x, int64_t y, T value);
  void ResetPalette();
  // The palette and every cell value as after a resize.
  void ResetCells();

  static int _fillAlpha(lua_State* L);
  static int _fillColor(lua_State* L);
  static int _fillScale(lua_State* L);
  static int _getAlpha(lua_State* L);
  static int _getColor(lua_State* L);
  static int _getPalette(lua_State* L);
  static int _getScale(lua_State* L);
  static int _setAlpha(lua_State* L);
  static int _setColor(lua_State* L);
  static int _setPalette(lua_State* L);
  static int _setRowAlpha(lua_State* L);
  static int _setRowColor(lua_State* L);
  static int _setRowScale(lua_State* L);
  static int _setScale(lua_State* L);

  RKLeanArray<uint32_t> colors_;
  RKLeanArray<RKColorVec> palette_;
  RKLeanArray<float> alphas_;
  RKLeanArray<float> scales_;
};

template <typename T>
T KAMOGridFancy::Read(const RKLeanArray<T>& values, int64_t x, int64_t y, T none) const {
  if (!IsValidCoord(x, y)) return none;
  uint32_t addr = GetCellAddr(x, y);
  return addr < values.Size() ? values[addr] : none;
}

template <typename T>
void KAMOGridFancy::Write(RKLeanArray<T>& values, int64_t x, int64_t y, T value) {
  if (!IsValidCoord(x, y)) return;
  uint32_t addr = GetCellAddr(x, y);
  if (addr < values.Size()) values[addr] = value;
}
