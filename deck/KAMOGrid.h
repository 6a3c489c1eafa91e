#pragma once

#include <cstdint>

#include "deck/KAMOGridSpace.h"
#include "util/RKLeanArray.h"

class KAMODeck;
class KAMODeckRemapper;

class RKStream;

// A grid space with one 32-bit tile value per cell, in cell-address order.
// A tile value names a deck item (1-based code in the low 28 bits, 0 for an
// empty cell) and carries the flip and hide flags in bits 29 to 31, so a grid
// and a deck together draw a tile map. Cells outside the grid read 0 and take
// no writes: tile access never wraps.
class KAMOGrid : public KAMOGridSpace {
  KAMO_LUA_FACTORY_CLASS(KAMOGrid)

 public:
  static constexpr uint32_t TILE_CODE_MASK = 0x0FFFFFFFu;

  // One cell visited while drawing: its tile value (0 where there is none),
  // the wrapped cell it comes from and the centre of the tile rectangle of
  // the unwrapped cell, so a repeating grid tiles the plane.
  struct TileSpot {
    uint32_t tile;
    KAMOCellCoord cell;
    RKMetaVec2D<float> loc;
  };

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  void SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) override;
  void DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) override;

  // Every resize clears every tile to 0.
  void OnResize() override;
  // The tiles' bytes must be countable in 32 bits, as the streams count them.
  uint32_t GetCellLimit() const override { return UINT32_MAX / 4; }

  // 0 for a cell outside the grid.
  uint32_t GetTile(int64_t x, int64_t y) const;
  // False (and nothing written) for a cell outside the grid.
  bool SetTile(int64_t x, int64_t y, uint32_t value);
  // Writes values into row y from column 0 on; values past the row are dropped.
  void SetRow(int64_t y, const uint32_t* values, uint32_t count);
  void Fill(uint32_t value);
  uint32_t GetTileCount() const { return mTiles.Size(); }
  const uint32_t* GetTiles() const { return mTiles.Data(); }

  // The raw tile bytes (see KAMOGridTileData) through a stream; the results
  // are the byte counts the stream moved. A short stream leaves the tiles
  // past its end as they were.
  uint32_t StreamTilesOut(RKStream& stream) const;
  uint32_t StreamTilesIn(RKStream& stream);

  // Draws the cells of the inclusive range c0..c1 through the deck, each
  // tile's item at its cell's centre and scaled to the tile size (the deck
  // remaps the value, skips 0 and hidden tiles, and mirrors flipped ones).
  virtual void Draw(KAMODeck* deck, KAMODeckRemapper* remapper, KAMOCellCoord c0, KAMOCellCoord c1);

  // Visits the cells of the inclusive range c0..c1, rows outer and columns
  // inner, both ascending; the range may run outside the grid (each cell is
  // wrapped). Nothing is visited when c0.x > c1.x or c0.y > c1.y.
  template <typename Visit>
  void VisitTiles(KAMOCellCoord c0, KAMOCellCoord c1, Visit&& visit) const;

 private:
  // Allocates the tile array for the current size, every tile 0; on failure
  // logs and leaves the grid without cells.
  void AllocateTiles();

  static int _clearTileFlags(lua_State* L);
  static int _fill(lua_State* L);
  static int _getTile(lua_State* L);
  static int _getTileFlags(lua_State* L);
  static int _setRow(lua_State* L);
  static int _setTile(lua_State* L);
  static int _setTileFlags(lua_State* L);
  static int _streamTilesIn(lua_State* L);
  static int _streamTilesOut(lua_State* L);
  static int _toggleTileFlags(lua_State* L);

  RKLeanArray<uint32_t> mTiles;
};

template <typename Visit>
void KAMOGrid::VisitTiles(KAMOCellCoord c0, KAMOCellCoord c1, Visit&& visit) const {
  for (int64_t y = c0.y; y <= c1.y; ++y) {
    for (int64_t x = c0.x; x <= c1.x; ++x) {
      TileSpot spot;
      spot.cell = WrapCellCoord(x, y);
      spot.tile = GetTile(spot.cell.x, spot.cell.y);
      spot.loc = GetTileLoc(static_cast<int32_t>(x), static_cast<int32_t>(y), TILE_CENTER);
      visit(spot);
    }
  }
}
