/*
 * Checks the corner and texture layout a quad brush takes from rects, that its bounds come from
 * all four corners of an arbitrary quad, and that a transform moves its vertices while leaving
 * texture coordinates alone. A table-driven test then clips infinite lines, given by a point and a
 * direction, against a unit rect through KAMODraw::ClipLineToRect, checking the hit flag and both
 * exact end points.
 */
#include <gtest/gtest.h>

#include "deck/KAMODraw.h"
#include "deck/KAMOQuadBrush.h"

namespace {

// The vector is filled through Init, so this helper lets quad corners and cases be written inline.
RKMetaVec2D<float> point(float x, float y) {
  RKMetaVec2D<float> p;
  p.Init(x, y);
  return p;
}

}  // namespace

// Corner 0 takes (xMin, yMax), the top left, and corner 2 the bottom right; with the UV rect's v
// running from 1 down to 0, corner 0 gets uv (0, 0), the first image row.
TEST(QuadBrushTest, RectsPutCornerZeroTopLeftWithTheFirstImageRow) {
  KAMOQuadBrush brush;
  brush.SetRect(-0.5f, -0.5f, 0.5f, 0.5f);
  brush.SetUVRect(0.0f, 1.0f, 1.0f, 0.0f);
  EXPECT_EQ(brush.vtx[0].x, -0.5f);
  EXPECT_EQ(brush.vtx[0].y, 0.5f);
  EXPECT_EQ(brush.uv[0].x, 0.0f);
  EXPECT_EQ(brush.uv[0].y, 0.0f);
  EXPECT_EQ(brush.vtx[2].x, 0.5f);
  EXPECT_EQ(brush.vtx[2].y, -0.5f);
  EXPECT_EQ(brush.uv[2].x, 1.0f);
  EXPECT_EQ(brush.uv[2].y, 1.0f);
}

TEST(QuadBrushTest, BoundsSpanEveryCornerAndTranslationMovesOnlyVertices) {
  KAMOQuadBrush brush;
  // The bounds take the extremes over all four corners: x from -1 (corner 3) to 2 (corner 1), y
  // from 0 (corner 0) to 3 (corner 2).
  const RKMetaVec2D<float> quad[4] = {point(0, 0), point(2, 1), point(1, 3), point(-1, 1)};
  brush.SetQuad(quad);
  brush.SetUVRect(0.0f, 0.0f, 1.0f, 1.0f);
  RKMetaRect<float> rect;
  brush.GetBounds(rect);
  EXPECT_EQ(rect.xMin, -1.0f);
  EXPECT_EQ(rect.xMax, 2.0f);
  EXPECT_EQ(rect.yMin, 0.0f);
  EXPECT_EQ(rect.yMax, 3.0f);

  RKAffine3x4 shift;
  // Unit scale, no rotation and a shift of (3, 4): corner 1 at (2, 1) moves to (5, 5) while its uv
  // stays (1, 1).
  shift.ScRoTr(1, 1, 1, 0, 0, 0, 3, 4, 0);
  brush.TransformVerts(shift);
  EXPECT_EQ(brush.vtx[1].x, 5.0f);
  EXPECT_EQ(brush.vtx[1].y, 5.0f);
  EXPECT_EQ(brush.uv[1].x, 1.0f);
  EXPECT_EQ(brush.uv[1].y, 1.0f);
}

TEST(DrawClipTest, InfiniteLinesClipToTheRectOrMissIt) {
  RKMetaRect<float> unit;
  unit.Init(-1.0f, -1.0f, 1.0f, 1.0f);
  RKMetaVec2D<float> e0, e1;
  struct Case {
    RKMetaVec2D<float> p, d;
    bool hits;
    float x0, y0, x1, y1;
  };
  // Each case gives a point, a direction, whether the line meets the rect and the expected end
  // points; the corner case touches only (1, 1), so both ends are that point, and a zero direction
  // counts as a miss.
  const Case cases[] = {
      {point(0, 0.5f), point(1, 0), true, -1, 0.5f, 1, 0.5f},     // horizontal
      {point(0, 2), point(1, 0), false, 0, 0, 0, 0},              // above
      {point(0.25f, 0), point(0, 3), true, 0.25f, -1, 0.25f, 1},  // vertical
      {point(0, 0), point(1, 1), true, -1, -1, 1, 1},             // the diagonal
      {point(0, 2), point(1, -1), true, 1, 1, 1, 1},              // through a corner
      {point(5, 5), point(1, -1), false, 0, 0, 0, 0},             // misses
      {point(0, 0), point(0, 0), false, 0, 0, 0, 0},              // no direction
  };
  for (const Case& c : cases) {
    // ASSERT stops the loop at the first wrong hit flag, and end points are compared exactly, so
    // clipping must land on the rect's edges without rounding.
    ASSERT_EQ(KAMODraw::ClipLineToRect(unit, c.p, c.d, e0, e1), c.hits) << c.p.x << "," << c.p.y;
    if (!c.hits) continue;
    EXPECT_EQ(e0.x, c.x0);
    EXPECT_EQ(e0.y, c.y0);
    EXPECT_EQ(e1.x, c.x1);
    EXPECT_EQ(e1.y, c.y1);
  }
}
