#pragma once

#include <cstdint>

#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaObject.h"
#include "util/RKMetaRect.h"
#include "util/RKMetaVec.h"

// A cell coordinate, 0-based inside the engine; (-1, -1) names no cell.
struct KAMOCellCoord {
  int32_t x = -1;
  int32_t y = -1;
};

// The geometry of a grid of cells, with no data per cell: how many columns
// and rows, the cell pitch, the size and offset of the tile drawn on a cell,
// the cell shape and whether the grid repeats along x or y. It converts
// between model locations, cell coordinates and cell addresses (x + width * y)
// and finds the cells that cover a model rectangle. Column x starts at
// x * cell width, row y at y * cell height; staggered shapes (bit 31 of the
// shape) shift odd rows right by half a cell. All geometry is computed in
// single-precision floats.
//
// Scripts pass and get 1-based coordinates and addresses; the native
// operations below are 0-based.
class KAMOGridSpace : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOGridSpace)

 public:
  enum Shape : uint32_t {
    RECT_SHAPE = 0,
    DIAMOND_SHAPE = 0x80000001u,
    OBLIQUE_SHAPE = 2,
    HEX_SHAPE = 0x80000003u,
  };
  static constexpr uint32_t STAGGER_MASK = 0x80000000u;
  enum Repeat : uint32_t { REPEAT_X = 1, REPEAT_Y = 2 };
  // The deck index bits that a grid keeps in its tile values.
  enum TileFlag : uint32_t {
    TILE_X_FLIP = 0x20000000u,
    TILE_Y_FLIP = 0x40000000u,
    TILE_XY_FLIP = 0x60000000u,
    TILE_HIDE = 0x80000000u,
  };
  // Points of a rectangle; any value above 7 (read unsigned) is the centre.
  enum Anchor : uint32_t {
    TILE_LEFT_TOP = 0,
    TILE_RIGHT_TOP = 1,
    TILE_LEFT_BOTTOM = 2,
    TILE_RIGHT_BOTTOM = 3,
    TILE_LEFT_CENTER = 4,
    TILE_RIGHT_CENTER = 5,
    TILE_TOP_CENTER = 6,
    TILE_BOTTOM_CENTER = 7,
    TILE_CENTER = 8,
  };

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  void SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) override;
  void DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) override;
  // The tile constants, anchors and shapes, for every class that offers them.
  static void RegisterGridConstants(KAMOLuaState& state);

  // Called after the init functions and SetSize have set the dimensions.
  virtual void OnResize() {}

  // Geometry setters. Each refuses (logs, changes nothing and answers false)
  // a size whose sides do not fit a signed 32-bit count or whose cells number
  // more than GetCellLimit(); otherwise it sets the geometry, keeps the
  // repeat flags and calls OnResize.
  bool SetSize(uint32_t width, uint32_t height, float cellWidth, float cellHeight, float xOff, float yOff,
               float tileWidth, float tileHeight);
  bool InitRectGrid(uint32_t width, uint32_t height, float tileWidth, float tileHeight, float xGutter, float yGutter);
  bool InitObliqueGrid(uint32_t width, uint32_t height, float tileWidth, float tileHeight, float xGutter,
                       float yGutter);
  bool InitDiamondGrid(uint32_t width, uint32_t height, float tileWidth, float tileHeight, float xGutter,
                       float yGutter);
  bool InitHexGrid(uint32_t width, uint32_t height, float radius, float xGutter, float yGutter);
  // The most cells this kind of grid can hold.
  virtual uint32_t GetCellLimit() const { return UINT32_MAX; }
  // Whether a size fits the limits above (logs when it does not).
  bool CheckSize(double width, double height) const;

  void SetShape(uint32_t shape) { mShape = shape; }
  void SetRepeat(bool repeatX, bool repeatY) { mRepeat = (repeatY ? REPEAT_Y : 0u) | (repeatX ? REPEAT_X : 0u); }

  int32_t GetWidth() const { return mWidth; }
  int32_t GetHeight() const { return mHeight; }
  float GetCellWidth() const { return mCellWidth; }
  float GetCellHeight() const { return mCellHeight; }
  float GetTileWidth() const { return mTileWidth; }
  float GetTileHeight() const { return mTileHeight; }
  float GetXOff() const { return mXOff; }
  float GetYOff() const { return mYOff; }
  uint32_t GetShape() const { return mShape; }
  uint32_t GetRepeat() const { return mRepeat; }
  bool IsStaggered() const { return (mShape & STAGGER_MASK) != 0; }

  uint32_t GetTotalCells() const { return static_cast<uint32_t>(mWidth) * static_cast<uint32_t>(mHeight); }
  bool IsValidCoord(int64_t x, int64_t y) const { return x >= 0 && x < mWidth && y >= 0 && y < mHeight; }
  // Each coordinate modulo its side, made non-negative; an axis with no
  // cells wraps to 0.
  KAMOCellCoord WrapCellCoord(int64_t x, int64_t y) const;
  // The address of the wrapped coordinate; 0 for a grid with no cells.
  uint32_t GetCellAddr(int64_t x, int64_t y) const;
  // The coordinate of an address, wrapped as coordinates are (so address -1
  // is the last cell); (0, 0) for a grid with no cells.
  KAMOCellCoord CellAddrToCoord(int64_t addr) const;
  // The cell that contains a model location (offsets not subtracted).
  KAMOCellCoord GetCellCoord(float x, float y) const;

  RKMetaRect<float> GetCellRect(int32_t x, int32_t y) const;
  RKMetaRect<float> GetTileRect(int32_t x, int32_t y) const;
  RKMetaVec2D<float> GetTileLoc(int32_t x, int32_t y, uint32_t anchor) const;
  // An anchor of the band two rows tall around a cell; TILE_CENTER gives the
  // cell's centre.
  RKMetaVec2D<float> GetCellLoc(int32_t x, int32_t y, uint32_t anchor) const;
  static RKMetaVec2D<float> GetAnchorLoc(float x, float y, float width, float height, uint32_t anchor);
  // The model bounds of the whole grid (offsets not added).
  RKMetaRect<float> GetFrame() const;
  // The union of two cells' rectangles, widened as the frame is.
  RKMetaRect<float> GetCellRangeRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
  // The inclusive range c0..c1 of cells to visit to cover a model rectangle
  // when items within pad (the deck's bounds, in unit space about a cell's
  // centre) are drawn on them. Clamped to the grid on axes that do not
  // repeat; empty (c0 > c1) on an axis with no cells.
  void GetCellRange(RKMetaRect<float> rect, KAMOCellCoord& c0, KAMOCellCoord& c1, RKMetaRect<float> pad) const;

 protected:
  float mXOff = 0.0f;
  float mYOff = 0.0f;
  float mCellWidth = 1.0f;
  float mCellHeight = 1.0f;
  float mTileWidth = 0.0f;
  float mTileHeight = 0.0f;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  uint32_t mShape = RECT_SHAPE;
  uint32_t mRepeat = 0;

 private:
  bool SetGeometry(uint32_t width, uint32_t height, uint32_t shape, float cellWidth, float cellHeight, float xOff,
                   float yOff, float tileWidth, float tileHeight);
  // The stagger shift of row y.
  float RowShift(int32_t y) const;
  KAMOCellCoord GetStaggeredCellCoord(float x, float y, float a, float b) const;

  static int _cellAddrToCoord(lua_State* L);
  static int _getCellAddr(lua_State* L);
  static int _getCellSize(lua_State* L);
  static int _getOffset(lua_State* L);
  static int _getSize(lua_State* L);
  static int _getTileLoc(lua_State* L);
  static int _getTileSize(lua_State* L);
  static int _initDiamondGrid(lua_State* L);
  static int _initHexGrid(lua_State* L);
  static int _initObliqueGrid(lua_State* L);
  static int _initRectGrid(lua_State* L);
  static int _locToCellAddr(lua_State* L);
  static int _locToCoord(lua_State* L);
  static int _setRepeat(lua_State* L);
  static int _setShape(lua_State* L);
  static int _setSize(lua_State* L);
  static int _wrapCoord(lua_State* L);
};

// Script coordinates and addresses are 1-based: the argument at index (1 when
// it is not a number) less 1; the second form saturated into 32 bits.
int64_t kamo_grid_coord_arg(KAMOLuaState& state, int index);
int32_t kamo_grid_coord_arg32(KAMOLuaState& state, int index);
// Pushes a 0-based coordinate 1-based.
void kamo_grid_push_coord(KAMOLuaState& state, const KAMOCellCoord& coord);
