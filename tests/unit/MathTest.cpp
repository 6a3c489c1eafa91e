/*
 * Tests for the math helpers: rectangles, axis-aligned and oriented boxes, planes, quads,
 * quaternions, 4x4 and 3x4 affine matrices, and float clamping and truncation. The builders in the
 * anonymous namespace create values inline, and the expect helpers compare them field by field
 * with a tolerance. Each test checks hand-worked numbers. They pin down argument orders, memory
 * layouts and which operand of a matrix product is applied first. They also pin down the results
 * on degenerate input such as singular matrices, empty rectangles, zero scale and inverted bounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "util/RKAffine3x4.h"
#include "util/RKBox.h"
#include "util/RKFloat.h"
#include "util/RKMatrix4.h"
#include "util/RKMetaRect.h"
#include "util/RKOrientedBox.h"
#include "util/RKPlane.h"
#include "util/RKQuad.h"
#include "util/RKQuaternion.h"

namespace {

const float kPi = 3.14159265f;

RKMetaVec3D<float> vec3(float x, float y, float z) {
  RKMetaVec3D<float> v;
  v.Init(x, y, z);
  return v;
}

// Arguments follow Init's order xMin, yMin, xMax, yMax, but the fields are stored as xMin, xMax,
// yMin, yMax, so rect(0, 0, 10, 20) stores 0, 10, 0, 20.
RKMetaRect<float> rect(float xMin, float yMin, float xMax, float yMax) {
  RKMetaRect<float> r;
  r.Init(xMin, yMin, xMax, yMax);
  return r;
}

// Expected values come in stored field order (xMin, xMax, yMin, yMax), not in rect()'s argument
// order.
void expectRect(const RKMetaRect<float>& r, float xMin, float xMax, float yMin, float yMax) {
  EXPECT_FLOAT_EQ(r.xMin, xMin);
  EXPECT_FLOAT_EQ(r.xMax, xMax);
  EXPECT_FLOAT_EQ(r.yMin, yMin);
  EXPECT_FLOAT_EQ(r.yMax, yMax);
}

// The default 1e-5 absorbs trigonometric rounding; pass 0 to demand exact values.
void expectVec(const RKMetaVec3D<float>& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// expected holds min x, y, z followed by max x, y, z.
void expectBox(const RKBox& b, const float expected[6], float tolerance = 1e-5f) {
  expectVec(b.min, expected[0], expected[1], expected[2], tolerance);
  expectVec(b.max, expected[3], expected[4], expected[5], tolerance);
}

RKBox box(float x0, float y0, float z0, float x1, float y1, float z1) {
  RKBox b;
  b.min.Init(x0, y0, z0);
  b.max.Init(x1, y1, z1);
  return b;
}

// Copies the 16 floats raw into m, which the tests read as column-major: m[12], m[13] and m[14]
// hold the translation.
RKMatrix4 matrix(const float (&m)[16]) {
  RKMatrix4 out;
  std::memcpy(out.m, m, sizeof(out.m));
  return out;
}

// Copies 12 floats raw: three 3-float axis columns, then the translation, as RKMatrix4::Init from
// an affine shows further down.
RKAffine3x4 affine(const float (&m)[12]) {
  RKAffine3x4 out;
  std::memcpy(out.m, m, sizeof(out.m));
  return out;
}

}  // namespace

TEST(RKMetaRect, StoredMinMaxPerAxis) {
  RKMetaRect<float> r = rect(0, 0, 10, 20);  // script order
  // Reads the four floats by address from xMin, so this checks memory order; the sizeof check
  // rules out padding that would break the indexing.
  const float* fields = &r.xMin;
  EXPECT_EQ(fields[0], 0.0f);
  EXPECT_EQ(fields[1], 10.0f);
  EXPECT_EQ(fields[2], 0.0f);
  EXPECT_EQ(fields[3], 20.0f);
  EXPECT_EQ(sizeof(RKMetaRect<float>), 4 * sizeof(float));

  RKMetaRect<float> flipped = rect(5, 8, -1, 2);
  // Normalize swaps each axis whose min exceeds its max: x 5..-1 becomes -1..5 and y 8..2 becomes
  // 2..8.
  flipped.Normalize();
  expectRect(flipped, -1, 5, 2, 8);
}

TEST(RKMetaRect, GrowAndClip) {
  RKMetaRect<float> r = rect(0, 0, 10, 10);
  // Union per axis: x min(0, -5)..max(10, 4) gives -5..10, and y min(0, 2)..max(10, 30) gives
  // 0..30.
  r.GrowRect(rect(-5, 2, 4, 30));
  expectRect(r, -5, 10, 0, 30);

  RKMetaRect<float> p = rect(1, 1, 1, 1);
  RKMetaVec2D<float> points[] = {{-2, 3}, {4, -1}, {0, 0}};
  // Growing the point rectangle at (1, 1) over (-2, 3), (4, -1) and (0, 0) gives x -2..4 and y
  // -1..3; the start lies inside, so it adds nothing.
  for (const auto& point : points) p.Grow(point);
  expectRect(p, -2, 4, -1, 3);

  RKMetaRect<float> clipped = rect(-5, 3, 50, 8);
  // Clip trims its argument to the receiver: x -5..50 becomes 0..10 and y 3..8 becomes 3..5.
  rect(0, 0, 10, 5).Clip(clipped);
  expectRect(clipped, 0, 10, 3, 5);
}

TEST(RKBox, InitStoresArgumentsWithoutReordering) {
  RKBox b;
  // The six arguments map to min.x, max.y, max.x, min.y, min.z, max.z, so min is (-1, -1, -2) and
  // max is (1, 1, 2).
  b.Init(-1, 1, 1, -1, -2, 2);  // left, top, right, bottom, back, front
  const float expected[] = {-1, -1, -2, 1, 1, 2};
  expectBox(b, expected);

  b.Init(1, -1, -1, 1, 2, -2);  // inverted arguments stay inverted until Normalize
  // By that mapping, this call sets min.x to 1 and max.x to -1, and Init keeps them as given.
  EXPECT_EQ(b.min.x, 1.0f);
  b.Normalize();
  expectBox(b, expected);
}

TEST(RKBox, UnionsAndAdjustments) {
  RKBox b = box(0, 0, 0, 1, 1, 1);
  // The union takes the smaller min and the larger max per axis: x reaches -1 and y reaches 3,
  // while z stays 0..1.
  b.Grow(box(-1, 0.5f, 0.5f, 0.5f, 3, 0.5f));
  const float unioned[] = {-1, 0, 0, 1, 3, 1};
  expectBox(b, unioned);

  // The point extends y down to -2 and x up to 5; its z of 0.5 is already inside.
  b.Grow(vec3(5, -2, 0.5f));
  const float grown[] = {-1, -2, 0, 5, 3, 1};
  expectBox(b, grown);

  // Pad lowers every min by 1 and raises every max by 1.
  b.Pad(1);
  const float padded[] = {-2, -3, -1, 6, 4, 2};
  expectBox(b, padded);

  b.Offset(vec3(1, 1, 1));
  // Offset gives (-1, -2, 0)..(7, 5, 3), and Scale(2) doubles each coordinate about the origin.
  b.Scale(2);
  const float scaled[] = {-2, -4, 0, 14, 10, 6};
  expectBox(b, scaled);

  // Per-axis scaling does not reorder: z times -1 leaves min.z at 0 and max.z at -6, so the box is
  // inverted on z.
  b.Scale(vec3(0.5f, 1, -1));
  const float axisScaled[] = {-1, -4, 0, 7, 10, -6};
  expectBox(b, axisScaled);
}

TEST(RKBox, QueriesIncludeBoundaries) {
  RKBox b = box(-1, -2, -3, 1, 2, 3);
  // Points on a face count as contained, and boxes that share only a corner count as overlapping.
  EXPECT_TRUE(b.Contains(vec3(1, 2, 3)));
  EXPECT_TRUE(b.Contains(vec3(0, 0, 0)));
  EXPECT_FALSE(b.Contains(vec3(0, 2.001f, 0)));
  EXPECT_TRUE(b.Overlap(box(1, 2, 3, 4, 4, 4)));  // touching at a corner
  EXPECT_FALSE(b.Overlap(box(1.01f, 0, 0, 4, 1, 1)));
  // This box ends at z = -3.5, below b's min of -3, so the two are apart on z.
  EXPECT_FALSE(b.Overlap(box(0, 0, -9, 1, 1, -3.5f)));

  RKMetaVec3D<float> center;
  box(2, 4, 6, 4, 8, 7).GetCenter(center);
  expectVec(center, 3, 6, 6.5f);
  // Edge lengths 2, 4 and 6 multiply to 48.
  EXPECT_FLOAT_EQ(b.GetVolume(), 48.0f);
  EXPECT_FALSE(b.IsPoint());
  EXPECT_TRUE(box(1, 2, 3, 1, 2, 3).IsPoint());
  // Largest absolute value among the six coordinates: |-7| here.
  EXPECT_FLOAT_EQ(box(-7, 0, 1, 2, 6.5f, 1).GetMaxAbsCoord(), 7.0f);
  EXPECT_EQ(box(0, 0, 0, 0, 0, 0).GetMaxAbsCoord(), 0.0f);
}

TEST(RKBox, GetRectProjectsOntoEachPlane) {
  RKBox b = box(1, 2, 3, 4, 5, 6);
  struct Case {
    uint32_t plane;
    float xMin, xMax, yMin, yMax;
  } cases[] = {
      {RKBox::PLANE_XY, 1, 4, 2, 5},
      {RKBox::PLANE_XZ, 1, 4, 3, 6},
      {RKBox::PLANE_YZ, 3, 6, 2, 5},  // z range in the x fields
      {7, 1, 4, 2, 5},                // anything else: XY
  };
  for (const Case& c : cases) {
    RKMetaRect<float> r;
    // In the YZ plane the z range goes into the x fields and the y range into the y fields; any
    // unlisted plane value falls back to XY.
    b.GetRect(r, c.plane);
    SCOPED_TRACE(c.plane);
    expectRect(r, c.xMin, c.xMax, c.yMin, c.yMax);
  }
}

TEST(RKBox, TransformBoundsTheRotatedCorners) {
  RKAffine3x4 identity;
  identity.Ident();
  RKBox b = box(-1, -1, 0, 1, 1, 2);
  // The identity must leave the box exactly as it was, with tolerance 0.
  b.Transform(identity);
  const float same[] = {-1, -1, 0, 1, 1, 2};
  expectBox(b, same, 0);

  RKAffine3x4 rotate;
  // Turns 45 degrees about z, then moves 10 along x. Each corner (plus or minus 1, plus or minus
  // 1) lands on an axis at distance sqrt 2, so the bounds widen to x = 10 plus or minus sqrt 2 and
  // y plus or minus sqrt 2, while z keeps 0..2.
  rotate.ScRoTr(1, 1, 1, 0, 0, kPi / 4, 10, 0, 0);
  b.Transform(rotate);
  const float r2 = std::sqrt(2.0f);
  const float rotated[] = {10 - r2, -r2, 0, 10 + r2, r2, 2};
  expectBox(b, rotated);
}

TEST(RKOrientedBox, EdgesFromTheBoxAndTransformedAsDirections) {
  RKOrientedBox ob;
  // Init takes the box's min as the origin and its edge lengths as the axes: 4 - 1, 6 - 2 and 8 -
  // 3 give 3, 4 and 5.
  ob.Init(box(1, 2, 3, 4, 6, 8));
  expectVec(ob.origin, 1, 2, 3);
  expectVec(ob.xAxis, 3, 0, 0);
  expectVec(ob.yAxis, 0, 4, 0);
  expectVec(ob.zAxis, 0, 0, 5);

  RKAffine3x4 m;
  m.ScRoTr(2, 2, 2, 0, 0, 0, 100, 0, 0);
  // The origin is transformed as a point, (1, 2, 3) doubled plus (100, 0, 0). The axes are
  // transformed as directions: scaled but not moved.
  ob.Transform(m);
  expectVec(ob.origin, 102, 4, 6);
  expectVec(ob.xAxis, 6, 0, 0);  // no translation on edges
}

TEST(RKPlane, ThroughThreePointsAndFlipped) {
  RKPlane plane;
  // The normal is the normalised (p1 - p0) x (p2 - p0), and d makes normal . p + d zero, so the
  // plane z = 5 has d = -5.
  plane.Init(vec3(0, 0, 5), vec3(1, 0, 5), vec3(0, 1, 5));
  expectVec(plane.normal, 0, 0, 1);
  EXPECT_FLOAT_EQ(plane.d, -5.0f);
  // Flip negates both the normal and d, which describes the same plane facing the other way.
  plane.Flip();
  expectVec(plane.normal, 0, 0, -1);
  EXPECT_FLOAT_EQ(plane.d, 5.0f);

  // (0, 3, 0) x (3, 0, 0) is (0, 0, -9), so point order decides which way the normal faces.
  plane.Init(vec3(0, 0, 0), vec3(0, 3, 0), vec3(3, 0, 0));  // normal length 9 before normalising
  expectVec(plane.normal, 0, 0, -1);
}

TEST(RKQuad, FromRectClockwiseAndTransformed) {
  RKQuad q;
  // Corners run (xMin, yMax), (xMax, yMax), (xMax, yMin), (xMin, yMin).
  q.Init(rect(0, 0, 10, 20));
  const float expected[4][2] = {{0, 20}, {10, 20}, {10, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q.p[i].x, expected[i][0]) << i;
    EXPECT_EQ(q.p[i].y, expected[i][1]) << i;
  }
  RKAffine3x4 m;
  m.ScRoTr(2, 1, 1, 0, 0, 0, 1, -1, 50);  // z translation has no effect in 2-D
  // Corner 1 at (10, 20) scales to (20, 20) and then moves by (1, -1) to (21, 19).
  q.Transform(m);
  EXPECT_FLOAT_EQ(q.p[1].x, 21.0f);
  EXPECT_FLOAT_EQ(q.p[1].y, 19.0f);
}

TEST(RKQuaternion, EulerAnglesRoundTrip) {
  RKQuaternion q;
  // Zero angles must give the identity exactly.
  q.SetEuler(0, 0, 0);
  EXPECT_EQ(q.w, 1.0f);
  EXPECT_EQ(q.q1, 0.0f);
  EXPECT_EQ(q.q2, 0.0f);
  EXPECT_EQ(q.q3, 0.0f);

  // A single angle sets one vector component: az goes to q1, ax to q2, ay to q3.
  q.SetEuler(0, 0, 90);
  // Angles are in degrees: 90 about z is a 45 degree half-angle, so w and q1 both equal cos 45 =
  // sqrt 0.5.
  EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(q.q1, std::sqrt(0.5f), 1e-6f);

  const float angles[][3] = {{30, 45, 60}, {-20, 10, 170}, {0, -89, 0}, {135, 0, -45}, {5, 60, 0}};
  for (const auto& a : angles) {
    q.SetEuler(a[0], a[1], a[2]);
    // SetEuler must produce a unit quaternion, and GetEuler must return each angle within 2e-3.
    EXPECT_NEAR(q.w * q.w + q.q1 * q.q1 + q.q2 * q.q2 + q.q3 * q.q3, 1.0f, 1e-5f);
    float ax, ay, az;
    q.GetEuler(ax, ay, az);
    EXPECT_NEAR(ax, a[0], 2e-3f) << a[0] << " " << a[1] << " " << a[2];
    EXPECT_NEAR(ay, a[1], 2e-3f) << a[0] << " " << a[1] << " " << a[2];
    EXPECT_NEAR(az, a[2], 2e-3f) << a[0] << " " << a[1] << " " << a[2];
  }
}

TEST(RKQuaternion, ArithmeticAndSlerp) {
  RKQuaternion a, b, q;
  a.Set(1, 2, 3, 4);
  b.Set(0.5f, 0.5f, 0.5f, 0.5f);
  // (1, 2, 3, 4) - (0.5, 0.5, 0.5, 0.5) = (0.5, 1.5, 2.5, 3.5), which doubles to (1, 3, 5, 7).
  a.Sub(b);
  a.Scale(2);
  EXPECT_FLOAT_EQ(a.w, 1.0f);
  EXPECT_FLOAT_EQ(a.q3, 7.0f);

  a.Identity();
  b.SetEuler(0, 0, 90);
  q.Slerp(a, a, 0.7f);  // identical: the first, exactly
  EXPECT_EQ(q.w, 1.0f);
  q.Slerp(a, b, 0);
  EXPECT_NEAR(q.w, 1.0f, 1e-6f);
  EXPECT_NEAR(q.q1, 0.0f, 1e-6f);
  q.Slerp(a, b, 1);
  EXPECT_NEAR(q.w, b.w, 1e-6f);
  EXPECT_NEAR(q.q1, b.q1, 1e-6f);
  RKQuaternion half;
  half.SetEuler(0, 0, 45);
  // Halfway from the identity to 90 degrees about z must match SetEuler(0, 0, 45) to within 1e-6.
  q.Slerp(a, b, 0.5f);
  EXPECT_NEAR(q.w, half.w, 1e-6f);
  EXPECT_NEAR(q.q1, half.q1, 1e-6f);

  // A dot product rounded just below -1 still gives a number.
  b.Set(-1.0000001f, 0, 0, 0);
  q.Slerp(a, b, 0.25f);
  EXPECT_TRUE(std::isfinite(q.w));
}

TEST(RKMatrix4, MultiplyAppliesTheFirstOperandFirst) {
  RKMatrix4 t, s, out;
  t.Translate(1, 0, 0);
  s.Scale(2, 2, 2);
  // Multiply(out, t, s) applies t and then s: (1, 0, 0) moves to (2, 0, 0) and then scales to (4,
  // 0, 0).
  RKMatrix4::Multiply(out, t, s);
  RKMetaVec4D<float> p;
  p.Init(1, 0, 0, 1);
  out.Transform(p);
  EXPECT_FLOAT_EQ(p.x, 4.0f);
  EXPECT_FLOAT_EQ(p.y, 0.0f);
  EXPECT_FLOAT_EQ(p.w, 1.0f);

  // Column-major A and B; Multiply(out, A, B) is B x A.
  const float a[16] = {2, 1, 0, 1, 0, 1, 2, 0, 1, 0, 1, 0, 3, -1, 4, 1};
  const float b[16] = {1, 0, 3, 0, 2, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};
  // Worked for column 0: B times A's column (2, 1, 0, 1) is 2(1, 0, 3, 0) + (2, 1, 0, 0) + (0, 2,
  // 0, 1) = (4, 3, 6, 1).
  const float ba[16] = {4, 3, 6, 1, 2, 1, 2, 0, 1, 0, 4, 0, 1, 1, 13, 1};
  RKMatrix4::Multiply(out, matrix(a), matrix(b));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out.m[i], ba[i]) << i;

  // Append(b) must give the same B x A as Multiply(out, A, B), although it writes into its own
  // first operand.
  RKMatrix4 appended = matrix(a);
  appended.Append(matrix(b));  // aliasing the output
  for (int i = 0; i < 16; ++i) EXPECT_EQ(appended.m[i], ba[i]) << i;
}

TEST(RKMatrix4, InverseAndProject) {
  const float a[16] = {2, 1, 0, 1, 0, 1, 2, 0, 1, 0, 1, 0, 3, -1, 4, 1};
  const float inverse7[16] = {1, -2, 8, -1, 2, 3, 2, -2, -1, 2, -1, 1, 3, 1, -18, 4};  // times 1/7
  RKMatrix4 inv;
  ASSERT_TRUE(inv.Inverse(matrix(a)));
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(inv.m[i], inverse7[i] / 7.0f, 1e-6f) << i;

  RKMatrix4 product, identity;
  // A times its inverse must give the identity; the 1e-5 tolerance covers rounding in the
  // sevenths.
  RKMatrix4::Multiply(product, matrix(a), inv);
  identity.Ident();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], identity.m[i], 1e-5f) << i;

  // Column 1 is twice column 0, so the determinant is zero.
  const float singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 6, 7, 8};
  RKMatrix4 copy;
  EXPECT_FALSE(copy.Inverse(matrix(singular)));
  // A failed Inverse leaves the output equal to the source matrix.
  EXPECT_EQ(std::memcmp(copy.m, singular, sizeof(singular)), 0);

  RKMatrix4 m = matrix(a);
  // Project treats p as (x, y, z, 1): col0 + 2 col1 + 3 col2 + col3 gives (8, 2, 11, 2), which is
  // then divided by w.
  RKMetaVec3D<float> p = vec3(1, 2, 3);
  m.Project(p);  // (8, 2, 11, 2) / 2
  expectVec(p, 4, 1, 5.5f);
}

TEST(RKAffine3x4, ScRoTrScalesThenRotatesXYZThenTranslates) {
  struct Case {
    float k[3], r[3], t[3];
    float point[3], expected[3];
  } cases[] = {
      {{2, 3, 1}, {0, 0, kPi / 2}, {5, 6, 7}, {1, 1, 0}, {2, 8, 7}},
      {{1, 1, 1}, {kPi / 2, 0, 0}, {0, 0, 0}, {0, 1, 2}, {0, -2, 1}},
      {{1, 1, 1}, {0, kPi / 2, 0}, {0, 0, 0}, {1, 0, 2}, {2, 0, -1}},
      {{1, 1, 1}, {kPi / 2, kPi / 2, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},  // x first, then y
      {{1, 2, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 1}},
  };
  // First case: (1, 1, 0) scales to (2, 3, 0), turns 90 degrees about z to (-3, 2, 0) and moves by
  // (5, 6, 7) to (2, 8, 7). In the x-then-y case, (0, 1, 0) goes to (0, 0, 1) about x and then to
  // (1, 0, 0) about y; turning about y first would end at (0, 0, 1).
  for (const Case& c : cases) {
    RKAffine3x4 m;
    m.ScRoTr(c.k[0], c.k[1], c.k[2], c.r[0], c.r[1], c.r[2], c.t[0], c.t[1], c.t[2]);
    RKMetaVec3D<float> p = vec3(c.point[0], c.point[1], c.point[2]);
    m.Transform(p);
    expectVec(p, c.expected[0], c.expected[1], c.expected[2]);
    RKMetaVec3D<float> t;
    m.GetTranslation(t);
    // The translation comes back exactly, whatever the scale and rotation.
    expectVec(t, c.t[0], c.t[1], c.t[2], 0);
  }
}

TEST(RKAffine3x4, MultiplyAndInverse) {
  // Rotation-and-stretch M with translation (5, -3, 2); N translates (1, 2, 3).
  const float mm[12] = {0, 1, 0, -2, 0, 0, 0, 0, 4, 5, -3, 2};
  const float nn[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
  const float nThenM[12] = {0, 1, 0, -2, 0, 0, 0, 0, 4, 1, -2, 14};
  const float mThenN[12] = {0, 1, 0, -2, 0, 0, 0, 0, 4, 6, -1, 5};
  RKAffine3x4 out;
  // Multiply(a, b) applies a and then b. N moves the origin to (1, 2, 3), and M maps that to 1(0,
  // 1, 0) + 2(-2, 0, 0) + 3(0, 0, 4) + (5, -3, 2) = (1, -2, 14).
  out.Multiply(affine(nn), affine(mm));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(out.m[i], nThenM[i]) << i;
  // M then N only adds N's shift to M's translation, giving (6, -1, 5).
  out.Multiply(affine(mm), affine(nn));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(out.m[i], mThenN[i]) << i;

  // The inverted columns undo M's axes, and the translation is minus M-inverse applied to (5, -3,
  // 2), which gives (3, 2.5, -0.5).
  const float inverse[12] = {0, -0.5f, 0, 1, 0, 0, 0, 0, 0.25f, 3, 2.5f, -0.5f};
  ASSERT_TRUE(out.Inverse(affine(mm)));
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(out.m[i], inverse[i]) << i;
  out.Multiply(out, affine(mm));  // aliasing: inverse then M is the identity
  RKAffine3x4 identity;
  identity.Ident();
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(out.m[i], identity.m[i], 1e-6f) << i;

  // A zero z column makes the linear part singular.
  const float flat[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 7, 8, 9};
  EXPECT_FALSE(out.Inverse(affine(flat)));
  // As with RKMatrix4, a failed Inverse leaves the output equal to the source.
  EXPECT_EQ(std::memcmp(out.m, flat, sizeof(flat)), 0);
}

TEST(RKAffine3x4, TransformRectBoundsTheCorners) {
  RKAffine3x4 m;
  m.ScRoTr(1, 1, 1, 0, 0, kPi / 2, 100, 0, 0);
  RKMetaRect<float> r = rect(0, 0, 4, 2);
  // A 90 degree turn maps (x, y) to (-y, x), and the shift adds 100 to x: the 0..4 by 0..2 corners
  // span x 98..100 and y 0..4.
  m.TransformRect(r);
  EXPECT_NEAR(r.xMin, 98, 1e-5f);
  EXPECT_NEAR(r.xMax, 100, 1e-5f);
  EXPECT_NEAR(r.yMin, 0, 1e-5f);
  EXPECT_NEAR(r.yMax, 4, 1e-5f);
}

TEST(RKMatrix4, TransformRectUsesTheTwoDimensionalPart) {
  RKMatrix4 m;
  m.Ident();
  m.Scale(2, -3, 5);
  m.m[12] = 10;
  m.m[13] = 20;
  m.m[3] = 7;  // the w row plays no part
  RKMetaRect<float> r = rect(1, 1, 2, 4);
  // In x, 2x + 10 over 1..2 gives 12..14. In y, -3y + 20 over 1..4 runs from 17 down to 8 and
  // comes back as 8..17, so the result is the bounds of the mapped corners.
  m.TransformRect(r);
  EXPECT_EQ(r.xMin, 12);
  EXPECT_EQ(r.xMax, 14);
  EXPECT_EQ(r.yMin, 8);
  EXPECT_EQ(r.yMax, 17);
}

namespace {

// Rectangles as xMin, xMax, yMin, yMax in these cases.
struct RectCase {
  const char* what;
  // self is the receiver and r is the rectangle the method rewrites; both are in field order.
  float self[4];
  float r[4];
  float expected[4];
};

// Array overload of expectRect, looser at 1e-4 for the thirds in the FitOutside cases.
void expectRect(const RKMetaRect<float>& r, const float (&e)[4], const char* what) {
  EXPECT_NEAR(r.xMin, e[0], 1e-4f) << what;
  EXPECT_NEAR(r.xMax, e[1], 1e-4f) << what;
  EXPECT_NEAR(r.yMin, e[2], 1e-4f) << what;
  EXPECT_NEAR(r.yMax, e[3], 1e-4f) << what;
}

// Braced initialisation follows field order, so case arrays read xMin, xMax, yMin, yMax, unlike
// rect().
RKMetaRect<float> fromCase(const float (&v)[4]) { return RKMetaRect<float>{v[0], v[1], v[2], v[3]}; }

}  // namespace

TEST(RKMetaRect, ConstrainFitInsideFitOutside) {
  // Constrain shifts r inside the receiver on each axis separately. An axis longer than the
  // receiver is centred on it instead: 0..200 about centre 50 becomes -50..150.
  const RectCase constrain[] = {
      {"shifted to start inside", {0, 100, 0, 100}, {-5, 5, 0, 10}, {0, 10, 0, 10}},
      {"shifted to end inside", {0, 100, 0, 100}, {95, 105, 92, 102}, {90, 100, 90, 100}},
      {"longer: centred", {0, 100, 0, 100}, {0, 200, 0, 10}, {-50, 150, 0, 10}},
      {"inside: unchanged", {0, 100, 0, 100}, {10, 20, 30, 40}, {10, 20, 30, 40}},
  };
  for (const RectCase& c : constrain) {
    RKMetaRect<float> r = fromCase(c.r);
    fromCase(c.self).Constrain(r);
    expectRect(r, c.expected, c.what);
  }
  // FitInside scales r uniformly about its own centre until it fits, then shifts it inside. 100x30
  // becomes 50x15 about y 15, giving 7.5..22.5. The tall case scales 20x200 by 0.25 to 5x50 at x
  // -32.5..-27.5, then shifts it to 0..5. A receiver with no width yields all zeros.
  const RectCase inside[] = {
      {"wide: full width about its centre", {0, 50, 0, 50}, {0, 100, 0, 30}, {0, 50, 7.5f, 22.5f}},
      {"wide, then shifted up", {0, 50, 0, 50}, {0, 100, -30, 0}, {0, 50, 0, 15}},
      {"tall: full height, shifted right", {0, 50, 0, 50}, {-40, -20, 0, 200}, {0, 5, 0, 50}},
      {"fits: only shifted", {0, 50, 0, 50}, {45, 55, 0, 10}, {40, 50, 0, 10}},
      {"empty bounds", {0, 0, 0, 50}, {1, 2, 3, 4}, {0, 0, 0, 0}},
  };
  for (const RectCase& c : inside) {
    RKMetaRect<float> r = fromCase(c.r);
    fromCase(c.self).FitInside(r);
    expectRect(r, c.expected, c.what);
  }
  // FitOutside sizes r to its own aspect, just covering the receiver, and centres it there. A
  // 10x10 square at 4:3 needs width 40/3, giving x = 5 plus or minus 20/3. A receiver with no
  // width but height 6 gets width 8 about 5, giving 1..9. A point yields all zeros.
  const float third = 20.0f / 3.0f;
  const RectCase outside[] = {
      {"4:3 around a square", {0, 10, 0, 10}, {0, 4, 0, 3}, {5 - third, 5 + third, 0, 10}},
      {"4:3 around a wide box", {0, 40, 0, 10}, {0, 4, 0, 3}, {0, 40, -10, 20}},
      {"no width", {5, 5, 0, 6}, {0, 4, 0, 3}, {1, 9, 0, 6}},
      {"no height", {0, 8, 2, 2}, {0, 4, 0, 3}, {0, 8, -1, 5}},
      {"a point", {3, 3, 4, 4}, {0, 4, 0, 3}, {0, 0, 0, 0}},
  };
  for (const RectCase& c : outside) {
    RKMetaRect<float> r = fromCase(c.r);
    fromCase(c.self).FitOutside(r);
    expectRect(r, c.expected, c.what);
  }
  // Width over height: the inverted rectangle still gives 4/3, and zero height returns 0.
  EXPECT_EQ(rect(0, 0, 4, 3).GetAspect(), 4.0f / 3.0f);
  EXPECT_EQ(rect(4, 3, 0, 0).GetAspect(), 4.0f / 3.0f);
  EXPECT_EQ(rect(0, 0, 4, 0).GetAspect(), 0.0f);
}

TEST(RKFloat, ClampAndTruncate) {
  EXPECT_EQ(RKFloat::Clamp(5, 0, 1), 1.0f);
  EXPECT_EQ(RKFloat::Clamp(-5, 0, 1), 0.0f);
  EXPECT_EQ(RKFloat::Clamp(0.5f, 0, 1), 0.5f);
  EXPECT_EQ(RKFloat::Clamp(0.5f, 2, 1), 2.0f);  // min wins when the bounds cross

  struct Case {
    float value;
    uint32_t expected;
  } cases[] = {
      {3.9f, 3}, {-0.9f, 0}, {-1.0f, 0xFFFFFFFFu}, {4294967296.0f + 512.0f, 512}, {1e30f, 0}, {NAN, 0}, {-INFINITY, 0},
  };
  // Results match truncation followed by reduction modulo 2^32: -1 gives 2^32 - 1 and 2^32 + 512
  // gives 512. The float 1e30 is a multiple of 2^32 and gives 0, and NaN and the infinities give
  // 0.
  for (const Case& c : cases) EXPECT_EQ(RKFloat::TruncateToUInt(c.value), c.expected) << c.value;
}

TEST(RKAffine3x4, StretchAndHeadingFromTheAxisColumns) {
  RKAffine3x4 m;
  // Stretch is the length of each axis column, which the 90 degree turn does not change. Heading
  // is the x column normalised, turned from (1, 0, 0) to (0, 1, 0).
  m.ScRoTr(2, 3, 4, 0, 0, kPi / 2, 5, 6, 7);
  RKMetaVec3D<float> v;
  m.GetStretch(v);
  expectVec(v, 2, 3, 4);
  m.GetHeading(v);
  expectVec(v, 0, 1, 0);

  m.ScRoTr(0, 1, 1, 0, 0, 0, 0, 0, 0);  // no x axis: no heading, and no division by zero
  m.GetHeading(v);
  expectVec(v, 0, 0, 0, 0);
}

TEST(RKMatrix4, FromAffineAndRotationAboutZ) {
  RKAffine3x4 a = affine({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  RKMatrix4 m;
  // Each 3-float column gains a 0 in the w row, and the translation column gains a 1.
  m.Init(a);
  const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], expected[i]) << i;

  // RotateZ replaces the matrix contents: (1, 0, 5, 1) ends at (0, 1, 5), with no trace of the
  // affine's columns or translation.
  m.RotateZ(kPi / 2);
  RKMetaVec4D<float> p;
  p.Init(1, 0, 5, 1);
  m.Transform(p);
  EXPECT_NEAR(p.x, 0, 1e-6f);
  EXPECT_NEAR(p.y, 1, 1e-6f);
  // Rotation about z leaves z untouched, so it is compared exactly.
  EXPECT_EQ(p.z, 5);
}
