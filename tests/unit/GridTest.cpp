// Grid geometry that only native users reach (cell and tile rectangles, the
// frame, cell ranges, cell anchors), the tile byte format over streams, the
// saved tile text, and the cells a grid visits when it is drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "deck/KAMOGrid.h"
#include "deck/KAMOGridTileData.h"
#include "util/RKByteStream.h"
#include "util/RKMemStream.h"

namespace {

RKMetaRect<float> rect(float xMin, float xMax, float yMin, float yMax) {
  RKMetaRect<float> r;
  r.xMin = xMin;
  r.xMax = xMax;
  r.yMin = yMin;
  r.yMax = yMax;
  return r;
}

void expectRect(const RKMetaRect<float>& r, float xMin, float xMax, float yMin, float yMax, const char* what) {
  EXPECT_FLOAT_EQ(r.xMin, xMin) << what;
  EXPECT_FLOAT_EQ(r.xMax, xMax) << what;
  EXPECT_FLOAT_EQ(r.yMin, yMin) << what;
  EXPECT_FLOAT_EQ(r.yMax, yMax) << what;
}

std::string range(const KAMOCellCoord& c0, const KAMOCellCoord& c1) {
  return std::to_string(c0.x) + "," + std::to_string(c0.y) + " .. " + std::to_string(c1.x) + "," + std::to_string(c1.y);
}

// A grid of width x height cells of unit size, tiles 1, 2, 3, ... in address order.
void numbered(KAMOGrid& grid, uint32_t width, uint32_t height) {
  ASSERT_TRUE(grid.InitRectGrid(width, height, 1, 1, 0, 0));
  for (uint32_t i = 0; i < grid.GetTileCount(); ++i) {
    KAMOCellCoord cell = grid.CellAddrToCoord(i);
    grid.SetTile(cell.x, cell.y, i + 1);
  }
}

std::vector<uint32_t> tilesOf(const KAMOGrid& grid) {
  return std::vector<uint32_t>(grid.GetTiles(), grid.GetTiles() + grid.GetTileCount());
}

}  // namespace

TEST(KAMOGridSpace, CellRectanglesAndTheFrame) {
  KAMOGridSpace grid;
  ASSERT_TRUE(grid.SetSize(4, 4, 1, 1, 0.25f, 0.5f, 2, 3));
  expectRect(grid.GetCellRect(2, 1), 2, 3, 1, 2, "rect cell");
  expectRect(grid.GetTileRect(2, 1), 2.25f, 4.25f, 1.5f, 4.5f, "rect tile: offset and tile size");
  expectRect(grid.GetFrame(), 0, 4, 0, 4, "rect frame: offsets not added");
  expectRect(grid.GetCellRangeRect(3, 2, 1, 0), 1, 4, 0, 3, "range rect, corners in any order");

  grid.SetShape(KAMOGridSpace::HEX_SHAPE);
  expectRect(grid.GetCellRect(0, 1), 0.5f, 1.5f, 1, 2, "odd row: shifted, full width");
  expectRect(grid.GetCellRect(0, 2), 0, 1, 2, 3, "even row");
  expectRect(grid.GetCellRect(0, -1), 0.5f, 1.5f, -1, 0, "row -1 is odd");
  expectRect(grid.GetFrame(), 0, 4.5f, -0.5f, 4.5f, "staggered frame");
  expectRect(grid.GetCellRangeRect(0, 0, 1, 1), 0, 3, -0.5f, 2.5f, "staggered range rect");

  // A cell's anchor band is two rows tall about the cell's centre.
  RKMetaVec2D<float> centre = grid.GetCellLoc(1, 1, KAMOGridSpace::TILE_CENTER);
  EXPECT_FLOAT_EQ(centre.x, 2.0f);
  EXPECT_FLOAT_EQ(centre.y, 1.5f);
  RKMetaVec2D<float> top = grid.GetCellLoc(1, 2, KAMOGridSpace::TILE_LEFT_TOP);
  EXPECT_FLOAT_EQ(top.x, 1.0f);
  EXPECT_FLOAT_EQ(top.y, 1.5f);
}

TEST(KAMOGridSpace, CellRangeOfARectangle) {
  const RKMetaRect<float> unitPad = rect(-0.5f, 0.5f, -0.5f, 0.5f);
  const RKMetaRect<float> widePad = rect(-1, 1, -1, 1);
  struct Case {
    const char* what;
    uint32_t shape;
    uint32_t repeat;
    RKMetaRect<float> area;
    RKMetaRect<float> pad;
    const char* expected;
  } cases[] = {
      {"clamped", KAMOGridSpace::RECT_SHAPE, 0, rect(0, 10, 0, 10), unitPad, "0,0 .. 3,3"},
      {"inside", KAMOGridSpace::RECT_SHAPE, 0, rect(1.5f, 2.5f, 0.2f, 0.7f), unitPad, "1,0 .. 2,0"},
      {"corners swapped", KAMOGridSpace::RECT_SHAPE, 0, rect(2.5f, 1.5f, 0.7f, 0.2f), unitPad, "1,0 .. 2,0"},
      {"wide items, clamped", KAMOGridSpace::RECT_SHAPE, 0, rect(1.5f, 2.5f, 1.5f, 1.7f), widePad, "0,0 .. 3,2"},
      {"wide items, repeating", KAMOGridSpace::RECT_SHAPE, 3, rect(0, 10, 0, 10), widePad, "-1,-1 .. 11,11"},
      {"repeat x only", KAMOGridSpace::RECT_SHAPE, 1, rect(0, 10, 0, 10), widePad, "-1,0 .. 11,3"},
      {"pad in any order", KAMOGridSpace::RECT_SHAPE, 3, rect(0, 10, 0, 10), rect(1, -1, 1, -1), "-1,-1 .. 11,11"},
      {"staggered", KAMOGridSpace::DIAMOND_SHAPE, 3, rect(1, 2, 1, 2), unitPad, "0,0 .. 2,3"},
      {"oblique", KAMOGridSpace::OBLIQUE_SHAPE, 3, rect(1, 2, 1, 2), unitPad, "0,1 .. 2,2"},
      {"unknown shape", 5, 3, rect(1, 2, 1, 2), unitPad, "1,1 .. 2,2"},
      {"left of the grid", KAMOGridSpace::RECT_SHAPE, 0, rect(-9, -5, 1, 2), unitPad, "0,1 .. 0,2"},
  };
  for (const Case& c : cases) {
    KAMOGridSpace grid;
    ASSERT_TRUE(grid.SetSize(4, 4, 1, 1, 0, 0, 1, 1));
    grid.SetShape(c.shape);
    grid.SetRepeat(c.repeat & 1, c.repeat & 2);
    KAMOCellCoord c0, c1;
    grid.GetCellRange(c.area, c0, c1, c.pad);
    EXPECT_EQ(range(c0, c1), c.expected) << c.what;
  }

  // Cells of another size scale the rectangle; an axis with no cells has
  // nothing to visit, repeating or not.
  KAMOGridSpace big;
  ASSERT_TRUE(big.SetSize(10, 10, 32, 16, 0, 0, 32, 16));
  KAMOCellCoord c0, c1;
  big.GetCellRange(rect(40, 100, 20, 50), c0, c1, unitPad);
  EXPECT_EQ(range(c0, c1), "1,1 .. 3,3");
  for (uint32_t repeat : {0u, 3u}) {
    KAMOGridSpace empty;
    ASSERT_TRUE(empty.SetSize(0, 3, 1, 1, 0, 0, 1, 1));
    empty.SetRepeat(repeat & 1, repeat & 2);
    empty.GetCellRange(rect(0, 5, 0, 5), c0, c1, unitPad);
    EXPECT_GT(c0.x, c1.x) << "repeat " << repeat;
    EXPECT_LE(c0.y, c1.y) << "repeat " << repeat;
  }
}

TEST(KAMOGridSpace, SizesBeyondTheCellLimitAreRefused) {
  KAMOGridSpace space;
  ASSERT_TRUE(space.SetSize(3, 2, 1, 1, 0, 0, 1, 1));
  EXPECT_FALSE(space.SetSize(65536, 65536, 1, 1, 0, 0, 1, 1));
  EXPECT_FALSE(space.InitRectGrid(0x80000000u, 1, 1, 1, 0, 0));
  EXPECT_EQ(space.GetWidth(), 3);
  EXPECT_EQ(space.GetTotalCells(), 6u);
  EXPECT_TRUE(space.SetSize(65536, 65535, 1, 1, 0, 0, 1, 1));
  EXPECT_EQ(space.GetTotalCells(), 0xFFFF0000u);

  KAMOGrid grid;
  EXPECT_FALSE(grid.SetSize(32768, 32769, 1, 1, 0, 0, 1, 1)) << "tile bytes beyond 32 bits";
  EXPECT_EQ(grid.GetTileCount(), 0u);
}

// The byte format: 4 little-endian bytes per tile, row 0 first, no header.
TEST(KAMOGrid, TileStreams) {
  KAMOGrid grid;
  numbered(grid, 2, 2);
  grid.SetTile(0, 0, 0x80000007u);
  RKMemStream stream;
  EXPECT_EQ(grid.StreamTilesOut(stream), 16u);
  ASSERT_EQ(stream.GetLength(), 16u);
  uint8_t bytes[16];
  stream.SetCursor(0);
  stream.ReadBytes(bytes, 16);
  const uint8_t expected[16] = {7, 0, 0, 0x80, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);

  KAMOGrid copy;
  ASSERT_TRUE(copy.InitRectGrid(2, 2, 1, 1, 0, 0));
  stream.SetCursor(0);
  EXPECT_EQ(copy.StreamTilesIn(stream), 16u);
  EXPECT_EQ(tilesOf(copy), tilesOf(grid));

  // A short stream overwrites what it holds and leaves the rest.
  copy.Fill(0x09090909u);
  RKByteStream shortStream;
  shortStream.SetBuffer(bytes, sizeof bytes, 6);
  EXPECT_EQ(copy.StreamTilesIn(shortStream), 6u);
  EXPECT_EQ(tilesOf(copy), (std::vector<uint32_t>{0x80000007u, 0x09090002u, 0x09090909u, 0x09090909u}));

  // A grid without cells moves nothing.
  KAMOGrid none;
  EXPECT_EQ(none.StreamTilesOut(stream), 0u);
  EXPECT_EQ(none.StreamTilesIn(stream), 0u);
}

TEST(KAMOGrid, SavedTileText) {
  const uint32_t pair[2] = {1, 2};
  EXPECT_EQ(KAMOGridTileData::Encode(pair, 2), "Y2RgYGACYgA=");
  EXPECT_EQ(KAMOGridTileData::Encode(nullptr, 0), "AwA=");

  // Deflated data longer than the tiles: one tile of noise.
  const uint32_t one = 0x9E3779B9u;
  std::string text = KAMOGridTileData::Encode(&one, 1);
  EXPECT_GT(text.size() / 4 * 3, 4u);
  uint32_t back = 0;
  const char* error = nullptr;
  EXPECT_TRUE(KAMOGridTileData::Decode(text.data(), text.size(), &back, 1, &error));
  EXPECT_EQ(back, one);

  // Data for more tiles gives the first ones; for fewer, leaves the rest.
  uint32_t three[3] = {7, 7, 7};
  std::string pairText = KAMOGridTileData::Encode(pair, 2);
  EXPECT_TRUE(KAMOGridTileData::Decode(pairText.data(), pairText.size(), three, 3, &error));
  EXPECT_EQ(std::vector<uint32_t>(three, three + 3), (std::vector<uint32_t>{1, 2, 7}));
  EXPECT_TRUE(KAMOGridTileData::Decode(pairText.data(), pairText.size(), &back, 1, &error));
  EXPECT_EQ(back, 1u);

  // Damaged text changes nothing.
  const char* damaged[] = {"", "Y2Rg", "Y2RgYGACYgA", "Y2Rg*GACYgA=", "Y2RgYA==", "=AAA", "////"};
  for (const char* bad : damaged) {
    uint32_t kept[2] = {5, 6};
    error = nullptr;
    EXPECT_FALSE(KAMOGridTileData::Decode(bad, std::strlen(bad), kept, 2, &error)) << bad;
    EXPECT_NE(error, nullptr) << bad;
    EXPECT_EQ(kept[0], 5u) << bad;
    EXPECT_EQ(kept[1], 6u) << bad;
  }
}

// A 2 x 2 grid repeating along x, drawn over columns -2..3 and rows 0..1:
// twelve cells, each showing the tile of its wrapped cell at its own place.
TEST(KAMOGrid, VisitedTilesOfARepeatingGrid) {
  KAMOGrid grid;
  numbered(grid, 2, 2);
  ASSERT_TRUE(grid.SetSize(2, 2, 10, 10, 0, 0, 10, 10));
  grid.SetRow(0, std::vector<uint32_t>{1, 2}.data(), 2);
  grid.SetRow(1, std::vector<uint32_t>{3, 4}.data(), 2);
  grid.SetRepeat(true, false);
  KAMOCellCoord c0, c1;
  grid.GetCellRange(rect(-20, 39, 0, 19), c0, c1, rect(-0.5f, 0.5f, -0.5f, 0.5f));
  ASSERT_EQ(range(c0, c1), "-2,0 .. 3,1");

  std::string seen;
  grid.VisitTiles(c0, c1, [&seen](const KAMOGrid::TileSpot& spot) {
    seen += std::to_string(spot.tile) + "@" + std::to_string(static_cast<int>(spot.loc.x)) + "," +
            std::to_string(static_cast<int>(spot.loc.y)) + " ";
  });
  EXPECT_EQ(seen,
            "1@-15,5 2@-5,5 1@5,5 2@15,5 1@25,5 2@35,5 "
            "3@-15,15 4@-5,15 3@5,15 4@15,15 3@25,15 4@35,15 ");

  // Every visited cell is wrapped, also on an axis that does not repeat
  // (clamped ranges never leave it); empty ranges show nothing.
  int count = 0;
  uint32_t sum = 0;
  grid.VisitTiles(KAMOCellCoord{0, 1}, KAMOCellCoord{0, 2}, [&](const KAMOGrid::TileSpot& spot) {
    ++count;
    sum += spot.tile;
  });
  EXPECT_EQ(count, 2);
  EXPECT_EQ(sum, 3u + 1u) << "row 2 wraps onto row 0";
  count = 0;
  grid.VisitTiles(KAMOCellCoord{1, 0}, KAMOCellCoord{0, 5}, [&](const KAMOGrid::TileSpot&) { ++count; });
  EXPECT_EQ(count, 0);
}
