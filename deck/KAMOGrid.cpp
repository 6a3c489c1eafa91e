#include "deck/KAMOGrid.h"

#include <algorithm>
#include <string>

#include "data/KAMOStream.h"
#include "deck/KAMODeck.h"
#include "deck/KAMOGridTileData.h"
#include "script/KAMOLogMgr.h"

void KAMOGrid::RegisterClassTable(KAMOLuaState& state) { RegisterGridConstants(state); }

void KAMOGrid::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOGridSpace::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"clearTileFlags", &_clearTileFlags},
      {"fill", &_fill},
      {"getTile", &_getTile},
      {"getTileFlags", &_getTileFlags},
      {"setRow", &_setRow},
      {"setTile", &_setTile},
      {"setTileFlags", &_setTileFlags},
      {"streamTilesIn", &_streamTilesIn},
      {"streamTilesOut", &_streamTilesOut},
      {"toggleTileFlags", &_toggleTileFlags},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

void KAMOGrid::AllocateTiles() {
  uint32_t count = GetTotalCells();
  mTiles.Init(count);
  if (mTiles.Size() != count) {
    kamo_log(nullptr, KAMOGrid_NoMemory_F, static_cast<double>(count));
    mTiles.Clear();
    mWidth = 0;
    mHeight = 0;
    return;
  }
  std::fill(mTiles.begin(), mTiles.end(), 0u);
}

void KAMOGrid::OnResize() { AllocateTiles(); }

uint32_t KAMOGrid::GetTile(int64_t x, int64_t y) const {
  if (!IsValidCoord(x, y)) return 0;
  uint32_t addr = GetCellAddr(x, y);
  return addr < mTiles.Size() ? mTiles[addr] : 0;
}

bool KAMOGrid::SetTile(int64_t x, int64_t y, uint32_t value) {
  if (!IsValidCoord(x, y)) return false;
  uint32_t addr = GetCellAddr(x, y);
  if (addr >= mTiles.Size()) return false;
  mTiles[addr] = value;
  return true;
}

void KAMOGrid::SetRow(int64_t y, const uint32_t* values, uint32_t count) {
  int64_t columns = std::min<int64_t>(count, mWidth);
  for (int64_t x = 0; x < columns; ++x) SetTile(x, y, values[x]);
}

void KAMOGrid::Fill(uint32_t value) { std::fill(mTiles.begin(), mTiles.end(), value); }

void KAMOGrid::Draw(KAMODeck* deck, KAMODeckRemapper* remapper, KAMOCellCoord c0, KAMOCellCoord c1) {
  if (!deck) return;
  VisitTiles(c0, c1, [&](const TileSpot& spot) {
    deck->DrawAt(spot.tile, remapper, spot.loc.x, spot.loc.y, 0.0f, GetTileWidth(), GetTileHeight(), 1.0f);
  });
}

uint32_t KAMOGrid::StreamTilesOut(RKStream& stream) const {
  return KAMOGridTileData::Write(stream, mTiles.Data(), mTiles.Size());
}

uint32_t KAMOGrid::StreamTilesIn(RKStream& stream) {
  return KAMOGridTileData::Read(stream, mTiles.Data(), mTiles.Size());
}

// The geometry, then the tiles as "mData" text.
void KAMOGrid::SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) {
  if (!state.HoldsTableOrUserdata(-1)) return;
  KAMOGridSpace::SerializeState(state, serializer);
  state.PushString(KAMOGridTileData::Encode(mTiles.Data(), mTiles.Size()));
  lua_setfield(state, -2, "mData");
}

// The tiles start at 0 for the size read; "mData" that is missing leaves them
// so, and so does data that cannot be read, with a message.
void KAMOGrid::DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) {
  if (!state.HoldsTableOrUserdata(-1)) return;
  KAMOGridSpace::DeserializeState(state, deserializer);
  AllocateTiles();
  state.PushField(-1, "mData");
  const char* error = nullptr;
  if (lua_type(state, -1) == LUA_TSTRING) {
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    KAMOGridTileData::Decode(text, length, mTiles.Data(), mTiles.Size(), &error);
  } else if (!lua_isnil(state, -1)) {
    error = "not a string";
  }
  state.PopValues(1);
  if (error) kamo_log(nullptr, KAMOGrid_BadTileData_S, error);
}

namespace {

// The tile at the cell of arguments 2 and 3, combined with the mask at 4 and
// written back under the same test.
template <typename Combine>
void changeTileFlags(KAMOLuaState& state, KAMOGrid& grid, Combine combine) {
  int64_t x = kamo_grid_coord_arg(state, 2);
  int64_t y = kamo_grid_coord_arg(state, 3);
  grid.SetTile(x, y, combine(grid.GetTile(x, y), state.GetU32(4, 0)));
}

}  // namespace

// clearTileFlags(x = 1, y = 1, mask = 0): tile AND NOT mask
int KAMOGrid::_clearTileFlags(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGrid, "Unnn")
  changeTileFlags(state, *self, [](uint32_t tile, uint32_t mask) { return tile & ~mask; });
  return 0;
}

// fill(value = 1): every tile
int KAMOGrid::_fill(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGrid, "Un")
  self->Fill(state.GetU32(2, 1));
  return 0;
}

// getTile(x = 1, y = 1) -> tile value (0 outside the grid)
int KAMOGrid::_getTile(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGrid, "Unn")
  state.PushU32(self->GetTile(kamo_grid_coord_arg(state, 2), kamo_grid_coord_arg(state, 3)));
  return 1;
}

// getTileFlags(x = 1, y = 1, mask = 0) -> tile AND mask
int KAMOGrid::_getTileFlags(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGrid, "Unnn")
  uint32_t tile = self->GetTile(kamo_grid_coord_arg(state, 2), kamo_grid_coord_arg(state, 3));
  state.PushU32(tile & state.GetU32(4, 0));
  return 1;
}

// setRow(row = 1, ...): the values from argument 3 on into columns 1, 2, ...;
// a value that is no number is 0.
int KAMOGrid::_setRow(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGrid, "Un")
  int64_t row = kamo_grid_coord_arg(state, 2);
  int top = state.StackTop();
  uint32_t count = top > 2 ? static_cast<uint32_t>(std::min<int64_t>(top - 2, self->GetWidth())) : 0;
  for (uint32_t i = 0; i < count; ++i) self->SetTile(i, row, state.GetU32(3 + static_cast<int>(i), 0));
  return 0;
}

// setTile(x = 1, y = 1, value = 0)
int KAMOGrid::_setTile(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGrid, "Unnn")
  self->SetTile(kamo_grid_coord_arg(state, 2), kamo_grid_coord_arg(state, 3), state.GetU32(4, 0));
  return 0;
}

// setTileFlags(x = 1, y = 1, mask = 0): tile OR mask
int KAMOGrid::_setTileFlags(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGrid, "Unnn")
  changeTileFlags(state, *self, [](uint32_t tile, uint32_t mask) { return tile | mask; });
  return 0;
}

// streamTilesIn(stream) -> bytes read into the tiles (0 from a closed stream)
int KAMOGrid::_streamTilesIn(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGrid, "UU")
  KAMOStream* stream = state.GetObject<KAMOStream>(2, true);
  if (!stream) return 0;
  state.PushU32(stream->GetStream() ? self->StreamTilesIn(*stream->GetStream()) : 0);
  return 1;
}

// streamTilesOut(stream) -> bytes of the tiles written (0 to a closed stream)
int KAMOGrid::_streamTilesOut(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGrid, "UU")
  KAMOStream* stream = state.GetObject<KAMOStream>(2, true);
  if (!stream) return 0;
  state.PushU32(stream->GetStream() ? self->StreamTilesOut(*stream->GetStream()) : 0);
  return 1;
}

// toggleTileFlags(x = 1, y = 1, mask = 0): tile XOR mask
int KAMOGrid::_toggleTileFlags(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGrid, "Unnn")
  changeTileFlags(state, *self, [](uint32_t tile, uint32_t mask) { return tile ^ mask; });
  return 0;
}
