/*
 * Tests the geometry helpers: ray against box and slab, box against plane, point distances, quad
 * area, segment crossing of z = 0, view frustums built from inverted projection matrices, and
 * point-in-quad tests. The helpers in the anonymous namespace build vectors, boxes and planes, and
 * they build the two projection matrices with the translation in m[12..14]. A frustum's Init takes
 * the inverse of a projection. The tests then read back its box, corners, planes and volume and
 * use it to cull boxes and cut the z = 0 plane. Most cases are tables whose expected values are
 * traced below.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "util/RKFrustum.h"
#include "util/RKGeometry.h"
#include "util/RKQuad.h"

namespace {

RKMetaVec3D<float> vec3(float x, float y, float z) {
  RKMetaVec3D<float> v;
  v.Init(x, y, z);
  return v;
}

RKBox box(float x0, float y0, float z0, float x1, float y1, float z1) {
  RKBox b;
  b.min.Init(x0, y0, z0);
  b.max.Init(x1, y1, z1);
  return b;
}

// The plane keeps normal·p + d = 0, so the plane z = height needs d = -height. With height 1, the
// point z = -2 is at 1 × (-2) - 1 = -3, which is the distance the distance test expects.
RKPlane planeZ(float height) {  // z = height, normal +z
  RKPlane p;
  p.normal.Init(0, 0, 1);
  p.d = -height;
  return p;
}

// A singular matrix fails the test here, but inv is still returned so the caller can go on.
RKMatrix4 inverseOf(const RKMatrix4& m) {
  RKMatrix4 inv;
  EXPECT_TRUE(inv.Inverse(m));
  return inv;
}

// Projections as the graphics device builds them, looking down -z.
RKMatrix4 ortho(float l, float r, float b, float t, float n, float f) {
  RKMatrix4 m;
  m.Ident();
  m.m[0] = 2 / (r - l);
  m.m[5] = 2 / (t - b);
  m.m[10] = -2 / (f - n);
  m.m[12] = -(r + l) / (r - l);
  m.m[13] = -(t + b) / (t - b);
  m.m[14] = -(f + n) / (f - n);
  return m;
}

// m[0] and m[5] stay 1 from the identity, and m[11] = -1 makes w = -z. So at distance d the view
// reaches ±d, which is a 90-degree field. At near 2 the face is 4 wide; at far 10 it is 20 wide.
RKMatrix4 perspective90(float n, float f) {
  RKMatrix4 m;
  m.Ident();
  m.m[10] = (f + n) / (n - f);
  m.m[11] = -1;
  m.m[14] = 2 * f * n / (n - f);
  m.m[15] = 0;
  return m;
}

}  // namespace

// A result of 0 is a hit and 1 a miss. t is the entry distance, and it is 0 when the origin is
// already inside. For "from outside", x = -2 moving +1 reaches x = 0 at t = 2. For "diagonal",
// (-1, -1) moving (1, 1) reaches the corner (0, 0) at t = 1.
TEST(RKGeometry, RayBoxSlabTest) {
  const RKBox unit = box(0, 0, 0, 1, 1, 1);
  struct Case {
    const char* name;
    RKMetaVec3D<float> origin, direction;
    int result;
    float t;
  } cases[] = {
      {"inside", vec3(0.5f, 0.5f, 0.5f), vec3(1, 0, 0), 0, 0},
      {"from outside", vec3(-2, 0.5f, 0.5f), vec3(1, 0, 0), 0, 2},
      {"diagonal", vec3(-1, -1, 0.5f), vec3(1, 1, 0), 0, 1},
      {"pointing away", vec3(-2, 0.5f, 0.5f), vec3(-1, 0, 0), 1, 0},
      {"parallel inside slab", vec3(-2, 1, 0.5f), vec3(1, 0.000009f, 0), 0, 2},  // boundary included
      {"parallel outside slab", vec3(-2, 1.01f, 0.5f), vec3(1, 0, 0), 1, 0},
      {"grazing an edge", vec3(-1, 1, 0.5f), vec3(1, -1, 0), 0, 1},  // tNear == tFar
      {"passing by", vec3(-1, 0.5f, 0.5f), vec3(1, 5, 0), 1, 0},
  };
  for (const Case& c : cases) {
    // t starts at -99 and is checked only on hits, so a miss may leave it in any state.
    float t = -99;
    EXPECT_EQ(rk_ray_box_intersect(unit, c.origin, c.direction, t), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_FLOAT_EQ(t, c.t) << c.name;
    }
  }
}

// A miss must return false without touching the interval. A slab that fully contains the interval
// leaves it alone. A narrower slab only shrinks it.
TEST(RKGeometry, SlabClipLeavesTheIntervalOnAMiss) {
  float tNear = 2, tFar = 3;
  EXPECT_FALSE(rk_ray_slab_clip(0, 1, 0, 1, tNear, tFar));  // slab spans t 0..1
  EXPECT_EQ(tNear, 2.0f);
  EXPECT_EQ(tFar, 3.0f);
  // The slab gives t 1..6, which already contains [2, 3], so nothing changes.
  EXPECT_TRUE(rk_ray_slab_clip(0, 10, 12, -2, tNear, tFar));  // t 1..6, reversed direction
  EXPECT_EQ(tNear, 2.0f);
  EXPECT_EQ(tFar, 3.0f);
  // The slab gives t 0..2.5, which cuts tFar from 3 to 2.5. tNear stays 2.
  EXPECT_TRUE(rk_ray_slab_clip(0, 5, 0, 2, tNear, tFar));  // t 0..2.5
  EXPECT_EQ(tFar, 2.5f);
}

// 1 means wholly on the normal's side, -1 wholly behind, and 0 straddling. A face lying in the
// plane counts as 0, not as one side.
TEST(RKGeometry, BoxPlaneClassification) {
  struct Case {
    RKBox box;
    int expected;
  } cases[] = {
      {box(0, 0, 1, 1, 1, 2), 1},  {box(0, 0, -2, 1, 1, -1), -1},
      {box(0, 0, -1, 1, 1, 1), 0}, {box(0, 0, 0, 1, 1, 1), 0},  // a face in the plane
      {box(0, 0, -1, 1, 1, 0), 0},                              // the other face in the plane
      {box(5, 5, 3, 5, 5, 3), 1},                               // a point box
  };
  for (const Case& c : cases) EXPECT_EQ(rk_box_plane_test(c.box, planeZ(0)), c.expected) << c.box.min.z;

  RKPlane tilted;
  // The distance is (x + y)/√2 - 3. For the unit box, its farthest corner (1, 1) gives about
  // -1.59, so the box is behind. For the box from (3, 3), its nearest corner gives about +1.24, so
  // it is in front. For the box from (1, 1) to (3, 3), it gets -1.59 and +1.24, so it straddles.
  tilted.normal.Init(std::sqrt(0.5f), std::sqrt(0.5f), 0);
  tilted.d = -3;
  EXPECT_EQ(rk_box_plane_test(box(0, 0, 0, 1, 1, 1), tilted), -1);
  EXPECT_EQ(rk_box_plane_test(box(3, 3, 0, 4, 4, 1), tilted), 1);
  EXPECT_EQ(rk_box_plane_test(box(1, 1, 0, 3, 3, 1), tilted), 0);
}

// Distances smaller than some limit between 5e-7 and 2e-6 come back as exactly 0.
TEST(RKGeometry, DistancesSnapTinyValuesToZero) {
  // A 3-4-5 triangle in the xy plane gives 5.
  EXPECT_FLOAT_EQ(rk_dist_vec_vec(vec3(1, 2, 3), vec3(4, 6, 3)), 5.0f);
  EXPECT_EQ(rk_dist_vec_vec(vec3(0, 0, 0), vec3(0.0000005f, 0, 0)), 0.0f);
  EXPECT_GT(rk_dist_vec_vec(vec3(0, 0, 0), vec3(0.000002f, 0, 0)), 0.0f);
  // The sign is kept: a point below the plane z = 1 is at -3.
  EXPECT_FLOAT_EQ(rk_dist_vec_plane(vec3(7, 7, -2), planeZ(1)), -3.0f);
  EXPECT_EQ(rk_dist_vec_plane(vec3(0, 0, 1.0000001f), planeZ(1)), 0.0f);
}

TEST(RKGeometry, QuadAreaAndSegmentCrossing) {
  // The square gives 1. The 2 × 3 rectangle, wound the other way, still gives a positive 6. The
  // trapezoid gives (4 + 2) / 2 × 2 = 6.
  EXPECT_FLOAT_EQ(rk_quad_area(vec3(0, 0, 0), vec3(1, 0, 0), vec3(1, 1, 0), vec3(0, 1, 0)), 1.0f);
  EXPECT_NEAR(rk_quad_area(vec3(0, 0, 5), vec3(0, 3, 5), vec3(2, 3, 5), vec3(2, 0, 5)), 6.0f, 1e-5f);
  EXPECT_NEAR(rk_quad_area(vec3(0, 0, 0), vec3(4, 0, 0), vec3(3, 2, 0), vec3(1, 2, 0)), 6.0f, 1e-4f);  // trapezoid
  // A collapsed face has no area; rounding must not turn it into NaN.
  const float s = 0.37f * 3;
  // Four collinear points, spaced 1.11 apart on the x axis.
  EXPECT_EQ(rk_quad_area(vec3(0, 0, 0), vec3(s, 0, 0), vec3(2 * s, 0, 0), vec3(3 * s, 0, 0)), 0.0f);

  RKMetaVec2D<float> p{-1, -1};
  // The segment goes from z = 1 to z = -1, so it crosses halfway, at (1, 2).
  EXPECT_TRUE(rk_segment_cross_z0(vec3(2, 4, 1), vec3(0, 0, -1), p));
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
  EXPECT_TRUE(rk_segment_cross_z0(vec3(3, 3, 0), vec3(0, 0, -1), p));  // a on the plane counts
  EXPECT_FLOAT_EQ(p.x, 3.0f);
  EXPECT_FALSE(rk_segment_cross_z0(vec3(3, 3, 1), vec3(0, 0, 0), p));  // b on the plane does not
  EXPECT_FALSE(rk_segment_cross_z0(vec3(3, 3, 1), vec3(0, 0, 1), p));  // parallel
  EXPECT_FALSE(rk_segment_cross_z0(vec3(3, 3, 1), vec3(0, 0, 2), p));  // both above
}

// The orthographic frustum is an axis-aligned box, so usePlanes is off and Cull tests against the
// box. The box spans x -10..10, y -5..5 and z -11..-1, so its volume is 20 × 10 × 10 = 2000.
TEST(RKFrustum, OrthographicViewCullsByItsBox) {
  RKFrustum f;
  f.Init(inverseOf(ortho(-10, 10, -5, 5, 1, 11)));
  EXPECT_FALSE(f.usePlanes);
  EXPECT_NEAR(f.box.min.x, -10, 1e-4f);
  EXPECT_NEAR(f.box.max.y, 5, 1e-4f);
  EXPECT_NEAR(f.box.min.z, -11, 1e-4f);
  EXPECT_NEAR(f.box.max.z, -1, 1e-4f);
  EXPECT_NEAR(f.corners[0].x, -10, 1e-4f);  // near top left
  EXPECT_NEAR(f.corners[0].y, 5, 1e-4f);
  EXPECT_NEAR(f.corners[0].z, -1, 1e-4f);
  EXPECT_NEAR(f.GetVolume(), 2000.0f, 0.1f);

  EXPECT_FALSE(f.Cull(box(-1, -1, -5, 1, 1, -4)));
  EXPECT_FALSE(f.Cull(box(9, 4, -5, 12, 7, -4)));  // straddles a side
  // Touching only at a corner still counts as visible.
  EXPECT_FALSE(f.Cull(box(10, 5, -1, 12, 7, 0)));  // touches a corner
  EXPECT_TRUE(f.Cull(box(10.5f, 0, -5, 12, 1, -4)));
  // z 0..1 lies between the camera and the near plane at z = -1, so the box is culled.
  EXPECT_TRUE(f.Cull(box(0, 0, 0, 1, 1, 1)));  // in front of the near plane
}

TEST(RKFrustum, PerspectiveViewCullsByItsPlanes) {
  // 90-degree view, near 2, far 10: the near face is 4 wide, the far face 20.
  RKFrustum f;
  f.Init(inverseOf(perspective90(2, 10)));
  EXPECT_TRUE(f.usePlanes);
  // A truncated pyramid: h/3 × (A1 + A2 + √(A1 × A2)) with h = 8, A1 = 16, A2 = 400 and √ = 80,
  // which is about 1322.7.
  EXPECT_NEAR(f.GetVolume(), 8.0f / 3.0f * (16 + 400 + 80), 0.05f);
  // The axis point at z = -5 is inside, so a negative distance to every plane shows that all
  // planes face outward.
  for (const RKPlane& plane : f.planes) EXPECT_LT(rk_dist_vec_plane(vec3(0, 0, -5), plane), 0.0f);

  struct Case {
    const char* name;
    RKBox box;
    bool culled;
  } cases[] = {
      {"in view", box(-0.5f, -0.5f, -5.5f, 0.5f, 0.5f, -4.5f), false},
      {"across the right plane", box(2.5f, 0, -3.2f, 3.5f, 0.5f, -3), false},
      {"in the box, right of the view", box(7.5f, -0.5f, -3, 8.5f, 0.5f, -2.5f), true},
      {"in the box, above the view", box(-0.5f, 7.5f, -3, 0.5f, 8.5f, -2.5f), true},
      {"behind the camera", box(0, 0, 1, 1, 1, 2), true},
      {"beyond the far plane", box(0, 0, -12, 1, 1, -11), true},
      {"enclosing the view", box(-50, -50, -50, 50, 50, 50), false},
  };
  // The two "in the box" cases lie inside the frustum's bounding box (x and y up to ±10) but
  // outside its side planes. Culling them shows that the planes, not the box, decide for a
  // perspective view.
  for (const Case& c : cases) EXPECT_EQ(f.Cull(c.box), c.culled) << c.name;
}

TEST(RKFrustum, CrossSectionWithTheGroundPlane) {
  RKFrustum f;
  f.Init(inverseOf(ortho(-10, 10, -5, 5, 1, 11)));  // z from -11 to -1
  RKMetaRect<float> out;
  out.Init(1, 2, 3, 4);
  RKAffine3x4 m;
  m.Ident();
  // The view box spans z -11..-1 and never reaches z = 0.
  EXPECT_FALSE(f.GetXYPlaneRect(m, out));  // wholly below z = 0
  // In these cases m[11] moves the view along z and m[9] along x. With m[11] = 20 the z range
  // becomes 9..19, which is above the plane.
  m.m[11] = 20;
  EXPECT_FALSE(f.GetXYPlaneRect(m, out));  // wholly above
  // A failed call leaves the output rectangle as it was.
  EXPECT_EQ(out.xMin, 1.0f);               // untouched
  EXPECT_EQ(out.yMax, 4.0f);

  m.m[9] = 3;
  m.m[11] = 5;
  // With z moved by 5, the range -6..4 contains 0. Moving x by 3 turns -10..10 into -7..13.
  ASSERT_TRUE(f.GetXYPlaneRect(m, out));
  EXPECT_NEAR(out.xMin, -7, 1e-4f);
  EXPECT_NEAR(out.xMax, 13, 1e-4f);
  EXPECT_NEAR(out.yMin, -5, 1e-4f);
  EXPECT_NEAR(out.yMax, 5, 1e-4f);

  RKFrustum p;
  p.Init(inverseOf(perspective90(2, 10)));
  m.Ident();
  m.m[11] = 6;  // z = 0 is 6 units in front of the camera
  // At distance 6 the 90-degree view reaches ±6.
  ASSERT_TRUE(p.GetXYPlaneRect(m, out));
  EXPECT_NEAR(out.xMin, -6, 1e-4f);
  EXPECT_NEAR(out.yMax, 6, 1e-4f);
}

TEST(RKQuad, ContainsPointsInsideAndOnEdges) {
  RKMetaRect<float> r;
  r.Init(0, 0, 10, 10);
  RKQuad q;
  q.Init(r);
  struct Case {
    float x, y;
    bool inside;
  } cases[] = {
      {5, 5, true}, {0, 5, true}, {10, 10, true}, {11, 5, false}, {5, -0.001f, false}, {-1, -1, false},
  };
  // Points on the edges and corners count as inside. A point just below y = 0 does not.
  for (const Case& c : cases) EXPECT_EQ(q.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;

  // Counter-clockwise points give positive products and also count.
  RKQuad ccw;
  ccw.p[0] = {0, 0};
  ccw.p[1] = {4, 0};
  ccw.p[2] = {4, 4};
  ccw.p[3] = {0, 4};
  EXPECT_TRUE(ccw.Contains(1, 1));
  EXPECT_FALSE(ccw.Contains(5, 1));

  RKAffine3x4 rotate;
  // Rotating by π/4 about z stands the square on its corner. (0, 7) is then inside and (9, 1)
  // outside.
  rotate.ScRoTr(1, 1, 1, 0, 0, 3.14159265f / 4, 0, 0, 0);
  q.Transform(rotate);  // a diamond around the origin's diagonal
  EXPECT_TRUE(q.Contains(0, 7));
  EXPECT_FALSE(q.Contains(9, 1));
}
