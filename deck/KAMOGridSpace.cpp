#include "deck/KAMOGridSpace.h"

#include <cmath>

#include "script/KAMOLogMgr.h"

namespace {

constexpr double kMaxSide = 2147483647.0;
// 2 * sqrt(3) as a single-precision float: a hexagon of radius r is sqrt(3) * r tall.
constexpr float kTwoRootThree = 3.464101552963257f;

int32_t saturate(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A floored float as a cell index; a location that is not a number (a cell
// size of 0 makes 0 / 0) is in cell 0.
int64_t floorToCell(float value) {
  float floored = std::floor(value);
  if (floored != floored) return 0;
  if (floored >= 2147483648.0f) return INT32_MAX;
  if (floored <= -2147483648.0f) return INT32_MIN;
  return static_cast<int64_t>(floored);
}

KAMOCellCoord makeCoord(int64_t x, int64_t y) { return KAMOCellCoord{saturate(x), saturate(y)}; }

// value modulo count, made non-negative; 0 on an axis with no cells.
int64_t wrapAxis(int64_t value, int64_t count) {
  if (count <= 0) return 0;
  int64_t rest = value % count;
  return rest < 0 ? rest + count : rest;
}

int64_t floorDiv(int64_t value, int64_t count) {
  int64_t quotient = value / count;
  return (value % count != 0 && value < 0) ? quotient - 1 : quotient;
}

// Clamps a range on one axis to the cells 0..count-1, lower end first.
int32_t clampToAxis(int32_t value, int32_t count) {
  if (value > count - 1) return count - 1;
  if (value < 0) return 0;
  return value;
}

void widenForStagger(RKMetaRect<float>& rect, float cellWidth, float cellHeight) {
  rect.xMax += cellWidth * 0.5f;
  rect.yMin -= cellHeight * 0.5f;
  rect.yMax += cellHeight * 0.5f;
}

}  // namespace

void KAMOGridSpace::RegisterGridConstants(KAMOLuaState& state) {
  state.SetFields({
      {"TILE_X_FLIP", TILE_X_FLIP},
      {"TILE_Y_FLIP", TILE_Y_FLIP},
      {"TILE_XY_FLIP", TILE_XY_FLIP},
      {"TILE_HIDE", TILE_HIDE},
      {"TILE_LEFT_TOP", TILE_LEFT_TOP},
      {"TILE_RIGHT_TOP", TILE_RIGHT_TOP},
      {"TILE_LEFT_BOTTOM", TILE_LEFT_BOTTOM},
      {"TILE_RIGHT_BOTTOM", TILE_RIGHT_BOTTOM},
      {"TILE_LEFT_CENTER", TILE_LEFT_CENTER},
      {"TILE_RIGHT_CENTER", TILE_RIGHT_CENTER},
      {"TILE_TOP_CENTER", TILE_TOP_CENTER},
      {"TILE_BOTTOM_CENTER", TILE_BOTTOM_CENTER},
      {"TILE_CENTER", TILE_CENTER},
      {"RECT_SHAPE", RECT_SHAPE},
      {"DIAMOND_SHAPE", DIAMOND_SHAPE},
      {"OBLIQUE_SHAPE", OBLIQUE_SHAPE},
      {"HEX_SHAPE", HEX_SHAPE},
  });
}

void KAMOGridSpace::RegisterClassTable(KAMOLuaState& state) { RegisterGridConstants(state); }

void KAMOGridSpace::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"cellAddrToCoord", &_cellAddrToCoord},
      {"getCellAddr", &_getCellAddr},
      {"getCellSize", &_getCellSize},
      {"getOffset", &_getOffset},
      {"getSize", &_getSize},
      {"getTileLoc", &_getTileLoc},
      {"getTileSize", &_getTileSize},
      {"initDiamondGrid", &_initDiamondGrid},
      {"initHexGrid", &_initHexGrid},
      {"initObliqueGrid", &_initObliqueGrid},
      {"initRectGrid", &_initRectGrid},
      {"locToCellAddr", &_locToCellAddr},
      {"locToCoord", &_locToCoord},
      {"setRepeat", &_setRepeat},
      {"setShape", &_setShape},
      {"setSize", &_setSize},
      {"wrapCoord", &_wrapCoord},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

bool KAMOGridSpace::CheckSize(double width, double height) const {
  width = std::trunc(width);
  height = std::trunc(height);
  double limit = GetCellLimit();
  if (width >= 0.0 && height >= 0.0 && width <= kMaxSide && height <= kMaxSide && width * height <= limit) {
    return true;
  }
  kamo_log(nullptr, KAMOGridSpace_SizeRefused_FFF, width, height, limit);
  return false;
}

bool KAMOGridSpace::SetGeometry(uint32_t width, uint32_t height, uint32_t shape, float cellWidth, float cellHeight,
                                float xOff, float yOff, float tileWidth, float tileHeight) {
  if (!CheckSize(width, height)) return false;
  mWidth = static_cast<int32_t>(width);
  mHeight = static_cast<int32_t>(height);
  mShape = shape;
  mCellWidth = cellWidth;
  mCellHeight = cellHeight;
  mXOff = xOff;
  mYOff = yOff;
  mTileWidth = tileWidth;
  mTileHeight = tileHeight;
  OnResize();
  return true;
}

// Sets every size and offset; the shape stays.
bool KAMOGridSpace::SetSize(uint32_t width, uint32_t height, float cellWidth, float cellHeight, float xOff, float yOff,
                            float tileWidth, float tileHeight) {
  return SetGeometry(width, height, mShape, cellWidth, cellHeight, xOff, yOff, tileWidth, tileHeight);
}

bool KAMOGridSpace::InitRectGrid(uint32_t width, uint32_t height, float tileWidth, float tileHeight, float xGutter,
                                 float yGutter) {
  return SetGeometry(width, height, RECT_SHAPE, tileWidth, tileHeight, xGutter * 0.5f, yGutter * 0.5f,
                     tileWidth - xGutter, tileHeight - yGutter);
}

// Each tile reaches across two columns along the shear.
bool KAMOGridSpace::InitObliqueGrid(uint32_t width, uint32_t height, float tileWidth, float tileHeight, float xGutter,
                                    float yGutter) {
  return SetGeometry(width, height, OBLIQUE_SHAPE, tileWidth, tileHeight, xGutter * 0.5f, yGutter * 0.5f,
                     2.0f * tileWidth - xGutter, tileHeight - yGutter);
}

// Each diamond is two rows tall and starts half a row above its row.
bool KAMOGridSpace::InitDiamondGrid(uint32_t width, uint32_t height, float tileWidth, float tileHeight, float xGutter,
                                    float yGutter) {
  return SetGeometry(width, height, DIAMOND_SHAPE, tileWidth, tileHeight * 0.5f, xGutter * 0.5f,
                     yGutter * 0.5f - tileHeight * 0.25f, tileWidth - xGutter, tileHeight - yGutter);
}

// Flat-topped hexagons of circumradius r: 2r wide and sqrt(3) r tall; the
// columns of a row lie 3r apart and odd rows sit 1.5r to the right.
bool KAMOGridSpace::InitHexGrid(uint32_t width, uint32_t height, float radius, float xGutter, float yGutter) {
  float q = radius * 0.5f;
  float h = kTwoRootThree * q;
  return SetGeometry(width, height, HEX_SHAPE, 6.0f * q, h * 0.5f, xGutter * 0.5f + q, yGutter * 0.5f - h * 0.25f,
                     4.0f * q - xGutter, h - yGutter);
}

KAMOCellCoord KAMOGridSpace::WrapCellCoord(int64_t x, int64_t y) const {
  return makeCoord(wrapAxis(x, mWidth), wrapAxis(y, mHeight));
}

uint32_t KAMOGridSpace::GetCellAddr(int64_t x, int64_t y) const {
  if (mWidth == 0 || mHeight == 0) return 0;
  KAMOCellCoord wrapped = WrapCellCoord(x, y);
  return static_cast<uint32_t>(wrapped.x) + static_cast<uint32_t>(mWidth) * static_cast<uint32_t>(wrapped.y);
}

KAMOCellCoord KAMOGridSpace::CellAddrToCoord(int64_t addr) const {
  if (mWidth == 0 || mHeight == 0) return KAMOCellCoord{0, 0};
  return makeCoord(wrapAxis(addr, mWidth), wrapAxis(floorDiv(addr, mWidth), mHeight));
}

float KAMOGridSpace::RowShift(int32_t y) const { return (IsStaggered() && (y & 1) != 0) ? mCellWidth * 0.5f : 0.0f; }

KAMOCellCoord KAMOGridSpace::GetCellCoord(float x, float y) const {
  switch (mShape) {
    case RECT_SHAPE:
      return makeCoord(floorToCell(x / mCellWidth), floorToCell(y / mCellHeight));
    case OBLIQUE_SHAPE: {
      // The cell border runs along the diagonal: a location left of it lies
      // in the previous column.
      float fx = x / mCellWidth;
      float fy = y / mCellHeight;
      float floorX = std::floor(fx);
      float floorY = std::floor(fy);
      int64_t cx = floorToCell(fx);
      if ((fx - floorX) < (fy - floorY)) --cx;
      return makeCoord(cx, floorToCell(fy));
    }
    case DIAMOND_SHAPE:
      return GetStaggeredCellCoord(x, y, 0.0f, 4.0f);
    case HEX_SHAPE:
      return GetStaggeredCellCoord(x, y, 2.0f, 10.0f);
    default:
      return KAMOCellCoord{0, 0};
  }
}

// In (s, t) units a cell's tile has its left and right corners at s = a and
// s = b on the middle line t = 0, with slanted edges of slope 1; a location
// beyond a slanted edge belongs to the shifted row above or below.
KAMOCellCoord KAMOGridSpace::GetStaggeredCellCoord(float x, float y, float a, float b) const {
  float fy = y / mCellHeight;
  float floorY = std::floor(fy);
  int64_t cy = floorToCell(fy);
  bool oddRow = (cy & 1) != 0;
  float fx = x / mCellWidth;
  if (oddRow) fx = fx - 0.5f;
  float floorX = std::floor(fx);
  int64_t cx = floorToCell(fx);

  float s = (fx - floorX) * (a + b);
  float t = 2.0f * (fy - floorY) - 1.0f;
  int64_t left = oddRow ? 0 : -1;
  int64_t right = oddRow ? 1 : 0;
  if (s < a + 1.0f) {
    if (t < 0.0f && t < a - s) return makeCoord(cx + left, cy - 1);
    if (t >= 0.0f && t > s - a) return makeCoord(cx + left, cy + 1);
  } else if (s > b - 1.0f) {
    if (t < 0.0f && t < s - b) return makeCoord(cx + right, cy - 1);
    if (t >= 0.0f && t > b - s) return makeCoord(cx + right, cy + 1);
  }
  return makeCoord(cx, cy);
}

RKMetaRect<float> KAMOGridSpace::GetCellRect(int32_t x, int32_t y) const {
  RKMetaRect<float> rect;
  rect.xMin = mCellWidth * static_cast<float>(x) + RowShift(y);
  rect.xMax = rect.xMin + mCellWidth;
  rect.yMin = mCellHeight * static_cast<float>(y);
  rect.yMax = rect.yMin + mCellHeight;
  return rect;
}

RKMetaRect<float> KAMOGridSpace::GetTileRect(int32_t x, int32_t y) const {
  RKMetaRect<float> rect;
  rect.xMin = mCellWidth * static_cast<float>(x) + mXOff + RowShift(y);
  rect.xMax = rect.xMin + mTileWidth;
  rect.yMin = mCellHeight * static_cast<float>(y) + mYOff;
  rect.yMax = rect.yMin + mTileHeight;
  return rect;
}

RKMetaVec2D<float> KAMOGridSpace::GetTileLoc(int32_t x, int32_t y, uint32_t anchor) const {
  RKMetaRect<float> rect = GetTileRect(x, y);
  return GetAnchorLoc(rect.xMin, rect.yMin, mTileWidth, mTileHeight, anchor);
}

RKMetaVec2D<float> KAMOGridSpace::GetCellLoc(int32_t x, int32_t y, uint32_t anchor) const {
  float left = mCellWidth * static_cast<float>(x) + RowShift(y);
  float top = mCellHeight * static_cast<float>(y) - mCellHeight * 0.5f;
  return GetAnchorLoc(left, top, mCellWidth, 2.0f * mCellHeight, anchor);
}

RKMetaVec2D<float> KAMOGridSpace::GetAnchorLoc(float x, float y, float width, float height, uint32_t anchor) {
  switch (anchor) {
    case TILE_LEFT_TOP:
      return {x, y};
    case TILE_RIGHT_TOP:
      return {x + width, y};
    case TILE_LEFT_BOTTOM:
      return {x, y + height};
    case TILE_RIGHT_BOTTOM:
      return {x + width, y + height};
    case TILE_LEFT_CENTER:
      return {x, y + height * 0.5f};
    case TILE_RIGHT_CENTER:
      return {x + width, y + height * 0.5f};
    case TILE_TOP_CENTER:
      return {x + width * 0.5f, y};
    case TILE_BOTTOM_CENTER:
      return {x + width * 0.5f, y + height};
    default:
      return {x + width * 0.5f, y + height * 0.5f};
  }
}

RKMetaRect<float> KAMOGridSpace::GetFrame() const {
  RKMetaRect<float> frame;
  frame.xMin = 0.0f;
  frame.xMax = static_cast<float>(mWidth) * mCellWidth;
  frame.yMin = 0.0f;
  frame.yMax = static_cast<float>(mHeight) * mCellHeight;
  if (IsStaggered()) widenForStagger(frame, mCellWidth, mCellHeight);
  return frame;
}

RKMetaRect<float> KAMOGridSpace::GetCellRangeRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
  RKMetaRect<float> rect = GetCellRect(x0, y0);
  rect.GrowRect(GetCellRect(x1, y1));
  if (IsStaggered()) widenForStagger(rect, mCellWidth, mCellHeight);
  return rect;
}

// Items that fit a unit square centred on their cell add nothing; every
// further half unit an item reaches adds one cell on that side.
void KAMOGridSpace::GetCellRange(RKMetaRect<float> rect, KAMOCellCoord& c0, KAMOCellCoord& c1,
                                 RKMetaRect<float> pad) const {
  rect.Normalize();
  pad.Normalize();
  int64_t x0 = floorToCell(rect.xMin / mCellWidth - (2.0f * pad.xMax - 1.0f));
  int64_t y0 = floorToCell(rect.yMin / mCellHeight - (2.0f * pad.yMax - 1.0f));
  int64_t x1 = floorToCell(rect.xMax / mCellWidth - 2.0f * pad.xMin - 1.0f);
  int64_t y1 = floorToCell(rect.yMax / mCellHeight - 2.0f * pad.yMin - 1.0f);
  if (IsStaggered()) {
    --x0;
    --y0;
    ++y1;
  }
  if (mShape == OBLIQUE_SHAPE) --x0;
  c0 = makeCoord(x0, y0);
  c1 = makeCoord(x1, y1);

  // An axis with no cells has nothing to visit, repeating or not.
  if (mWidth == 0) {
    c0.x = 0;
    c1.x = -1;
  } else if ((mRepeat & REPEAT_X) == 0) {
    c0.x = clampToAxis(c0.x, mWidth);
    c1.x = clampToAxis(c1.x, mWidth);
  }
  if (mHeight == 0) {
    c0.y = 0;
    c1.y = -1;
  } else if ((mRepeat & REPEAT_Y) == 0) {
    c0.y = clampToAxis(c0.y, mHeight);
    c1.y = clampToAxis(c1.y, mHeight);
  }
}

// Writes the geometry when the top of the stack holds a table (or userdata).
void KAMOGridSpace::SerializeState(KAMOLuaState& state, KAMOSerializer&) {
  if (!state.HoldsTableOrUserdata(-1)) return;
  state.SetFields({
      {"mXOff", mXOff},
      {"mYOff", mYOff},
      {"mCellWidth", mCellWidth},
      {"mCellHeight", mCellHeight},
      {"mTileWidth", mTileWidth},
      {"mTileHeight", mTileHeight},
      {"mWidth", mWidth},
      {"mHeight", mHeight},
      {"mShape", mShape},
      {"mRepeat", mRepeat},
  });
}

// A key that is absent or no number keeps its field; a size that does not fit
// is refused whole. OnResize is not called.
void KAMOGridSpace::DeserializeState(KAMOLuaState& state, KAMODeserializer&) {
  if (!state.HoldsTableOrUserdata(-1)) return;
  auto readFloat = [&state](const char* key, float& field) {
    field = static_cast<float>(state.GetFieldDouble(-1, key, field));
  };
  readFloat("mXOff", mXOff);
  readFloat("mYOff", mYOff);
  readFloat("mCellWidth", mCellWidth);
  readFloat("mCellHeight", mCellHeight);
  readFloat("mTileWidth", mTileWidth);
  readFloat("mTileHeight", mTileHeight);
  double width = state.GetFieldDouble(-1, "mWidth", mWidth);
  double height = state.GetFieldDouble(-1, "mHeight", mHeight);
  if (CheckSize(width, height)) {
    mWidth = static_cast<int32_t>(width);
    mHeight = static_cast<int32_t>(height);
  }
  mShape = state.GetFieldU32(-1, "mShape", mShape);
  mRepeat = state.GetFieldU32(-1, "mRepeat", mRepeat);
}

int64_t kamo_grid_coord_arg(KAMOLuaState& state, int index) {
  int64_t value = state.GetInt64(index, 1);
  return value == INT64_MIN ? value : value - 1;
}

int32_t kamo_grid_coord_arg32(KAMOLuaState& state, int index) { return saturate(kamo_grid_coord_arg(state, index)); }

void kamo_grid_push_coord(KAMOLuaState& state, const KAMOCellCoord& coord) {
  state.PushDouble(static_cast<double>(coord.x) + 1.0);
  state.PushDouble(static_cast<double>(coord.y) + 1.0);
}

namespace {

// Width and height arguments: read whole, so a size beyond 32 bits is
// refused rather than cut down to its low bits.
bool readSize(KAMOLuaState& state, const KAMOGridSpace& grid, int index, uint32_t& width, uint32_t& height) {
  double w = state.GetDouble(index, 0.0);
  double h = state.GetDouble(index + 1, 0.0);
  if (!grid.CheckSize(w, h)) return false;
  width = static_cast<uint32_t>(w);
  height = static_cast<uint32_t>(h);
  return true;
}

}  // namespace

// cellAddrToCoord(address = 1) -> x, y
int KAMOGridSpace::_cellAddrToCoord(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "Un")
  kamo_grid_push_coord(state, self->CellAddrToCoord(kamo_grid_coord_arg(state, 2)));
  return 2;
}

// getCellAddr(x = 1, y = 1) -> address of the wrapped coordinate
int KAMOGridSpace::_getCellAddr(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "Unn")
  uint32_t addr = self->GetCellAddr(kamo_grid_coord_arg(state, 2), kamo_grid_coord_arg(state, 3));
  state.PushDouble(static_cast<double>(addr) + 1.0);
  return 1;
}

// getCellSize() -> cell width, cell height
int KAMOGridSpace::_getCellSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "U")
  state.PushFloat(self->GetCellWidth());
  state.PushFloat(self->GetCellHeight());
  return 2;
}

// getOffset() -> x offset, y offset
int KAMOGridSpace::_getOffset(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "U")
  state.PushFloat(self->GetXOff());
  state.PushFloat(self->GetYOff());
  return 2;
}

// getSize() -> columns, rows
int KAMOGridSpace::_getSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "U")
  state.PushInt(self->GetWidth());
  state.PushInt(self->GetHeight());
  return 2;
}

// getTileLoc(x = 1, y = 1, anchor = TILE_CENTER) -> x, y
int KAMOGridSpace::_getTileLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "Unnn")
  RKMetaVec2D<float> loc =
      self->GetTileLoc(kamo_grid_coord_arg32(state, 2), kamo_grid_coord_arg32(state, 3), state.GetU32(4, TILE_CENTER));
  state.PushFloat(loc.x);
  state.PushFloat(loc.y);
  return 2;
}

// getTileSize() -> tile width, tile height
int KAMOGridSpace::_getTileSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "U")
  state.PushFloat(self->GetTileWidth());
  state.PushFloat(self->GetTileHeight());
  return 2;
}

// initDiamondGrid(width = 0, height = 0, tile width = 1, tile height = 1, x gutter = 0, y gutter = 0)
int KAMOGridSpace::_initDiamondGrid(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "Unnnnnn")
  uint32_t width, height;
  if (!readSize(state, *self, 2, width, height)) return 0;
  self->InitDiamondGrid(width, height, state.GetFloat(4, 1.0f), state.GetFloat(5, 1.0f), state.GetFloat(6, 0.0f),
                        state.GetFloat(7, 0.0f));
  return 0;
}

// initHexGrid(width = 0, height = 0, radius = 1, x gutter = 0, y gutter = 0)
int KAMOGridSpace::_initHexGrid(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "Unnnnn")
  uint32_t width, height;
  if (!readSize(state, *self, 2, width, height)) return 0;
  self->InitHexGrid(width, height, state.GetFloat(4, 1.0f), state.GetFloat(5, 0.0f), state.GetFloat(6, 0.0f));
  return 0;
}

// initObliqueGrid(width = 0, height = 0, tile width = 1, tile height = 1, x gutter = 0, y gutter = 0)
int KAMOGridSpace::_initObliqueGrid(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "Unnnnnn")
  uint32_t width, height;
  if (!readSize(state, *self, 2, width, height)) return 0;
  self->InitObliqueGrid(width, height, state.GetFloat(4, 1.0f), state.GetFloat(5, 1.0f), state.GetFloat(6, 0.0f),
                        state.GetFloat(7, 0.0f));
  return 0;
}

// initRectGrid(width = 0, height = 0, tile width = 1, tile height = 1, x gutter = 0, y gutter = 0)
int KAMOGridSpace::_initRectGrid(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "Unnnnnn")
  uint32_t width, height;
  if (!readSize(state, *self, 2, width, height)) return 0;
  self->InitRectGrid(width, height, state.GetFloat(4, 1.0f), state.GetFloat(5, 1.0f), state.GetFloat(6, 0.0f),
                     state.GetFloat(7, 0.0f));
  return 0;
}

// locToCellAddr(x = 0, y = 0) -> address of the cell holding the location
int KAMOGridSpace::_locToCellAddr(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "Unn")
  KAMOCellCoord cell = self->GetCellCoord(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f));
  state.PushDouble(static_cast<double>(self->GetCellAddr(cell.x, cell.y)) + 1.0);
  return 1;
}

// locToCoord(x = 0, y = 0) -> x, y of the cell holding the location
int KAMOGridSpace::_locToCoord(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "Unn")
  kamo_grid_push_coord(state, self->GetCellCoord(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f)));
  return 2;
}

// setRepeat(repeat x = true, repeat y = repeat x)
int KAMOGridSpace::_setRepeat(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "U")
  bool repeatX = state.GetBoolean(2, true);
  self->SetRepeat(repeatX, state.GetBoolean(3, repeatX));
  return 0;
}

// setShape(shape = RECT_SHAPE): the shape alone; the sizes stay.
int KAMOGridSpace::_setShape(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "Un")
  self->SetShape(state.GetU32(2, RECT_SHAPE));
  return 0;
}

// setSize(width = 0, height = 0, cell width = 1, cell height = 1, x offset = 0,
// y offset = 0, tile width = cell width, tile height = cell height)
int KAMOGridSpace::_setSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "Unnnnnnnn")
  uint32_t width, height;
  if (!readSize(state, *self, 2, width, height)) return 0;
  float cellWidth = state.GetFloat(4, 1.0f);
  float cellHeight = state.GetFloat(5, 1.0f);
  self->SetSize(width, height, cellWidth, cellHeight, state.GetFloat(6, 0.0f), state.GetFloat(7, 0.0f),
                state.GetFloat(8, cellWidth), state.GetFloat(9, cellHeight));
  return 0;
}

// wrapCoord(x = 1, y = 1) -> x, y wrapped into the grid
int KAMOGridSpace::_wrapCoord(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridSpace, "Unn")
  kamo_grid_push_coord(state, self->WrapCellCoord(kamo_grid_coord_arg(state, 2), kamo_grid_coord_arg(state, 3)));
  return 2;
}
