/*
 * Implements the transform operations on the 12-float column-major array m. These build a
 * transform (Ident, ScRoTr), combine transforms (Multiply, Inverse), read parts back, and apply a
 * transform to points, directions and rectangles. Multiply and Inverse build the result in a local
 * array and copy it into m only at the end, so their inputs are read in full before m changes.
 */
#include "util/RKAffine3x4.h"

#include <cstring>

#include "util/RKFloat.h"

void RKAffine3x4::Ident() {
  static const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  std::memcpy(m, identity, sizeof(m));
}

void RKAffine3x4::Init(const RKAffine3x4& src) { std::memcpy(m, src.m, sizeof(m)); }

// Each column of a is passed through b's 3x3 part, and a's translation is passed through all of b.
// Example: a translates by (1,0,0) and b scales by 2, so out[9] = 2 * 1 = 2.
void RKAffine3x4::Multiply(const RKAffine3x4& a, const RKAffine3x4& b) {
  float out[12];
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      out[c * 3 + r] = b.m[r] * a.m[c * 3] + b.m[3 + r] * a.m[c * 3 + 1] + b.m[6 + r] * a.m[c * 3 + 2];
    }
  }
  for (int r = 0; r < 3; ++r) {
    out[9 + r] = b.m[r] * a.m[9] + b.m[3 + r] * a.m[10] + b.m[6 + r] * a.m[11] + b.m[9 + r];
  }
  std::memcpy(m, out, sizeof(m));
}

// Inverts the 3x3 part as its adjugate divided by the determinant, then sets the translation to
// minus the new 3x3 times the old translation. Example: uniform scale 2 with translation (4,0,0)
// gives det 8, a diagonal of 0.5 and a translation of -2. Only a determinant of exactly zero is
// refused.
bool RKAffine3x4::Inverse(const RKAffine3x4& src) {
  const float* s = src.m;
  // Cofactors of the 3x3 part; row r, column c of the inverse at c * 3 + r.
  float c0 = s[4] * s[8] - s[7] * s[5];
  float c1 = s[7] * s[2] - s[1] * s[8];
  float c2 = s[1] * s[5] - s[4] * s[2];
  float det = s[0] * c0 + s[3] * c1 + s[6] * c2;
  if (det == 0.0f) {
    Init(src);
    return false;
  }
  float inv[12];
  inv[0] = c0;
  inv[1] = c1;
  inv[2] = c2;
  inv[3] = s[6] * s[5] - s[3] * s[8];
  inv[4] = s[0] * s[8] - s[6] * s[2];
  inv[5] = s[3] * s[2] - s[0] * s[5];
  inv[6] = s[3] * s[7] - s[6] * s[4];
  inv[7] = s[6] * s[1] - s[0] * s[7];
  inv[8] = s[0] * s[4] - s[3] * s[1];
  for (int i = 0; i < 9; ++i) inv[i] = inv[i] / det;
  for (int r = 0; r < 3; ++r) {
    inv[9 + r] = -(inv[r] * s[9] + inv[3 + r] * s[10] + inv[6 + r] * s[11]);
  }
  std::memcpy(m, inv, sizeof(m));
  return true;
}

namespace {
// A 2D transform turns about z alone: the other angles are 0, whose sine
// (keeping the angle's sign) and cosine need no call.
void sinCos(float angle, float& s, float& c) {
  if (angle == 0.0f) {
    s = angle;
    c = 1.0f;
    return;
  }
  s = rk_sin(angle);
  c = rk_cos(angle);
}
}  // namespace

// Column 0 is kx times the rotated x axis (cz cy, sz cy, -sy), and likewise for the other columns.
// With rx and ry at 0 only the z terms remain, which gives a 2-D scale and turn.
void RKAffine3x4::ScRoTr(float kx, float ky, float kz, float rx, float ry, float rz, float tx, float ty, float tz) {
  float cx, sx, cy, sy, cz, sz;
  sinCos(rx, sx, cx);
  sinCos(ry, sy, cy);
  sinCos(rz, sz, cz);

  m[0] = kx * (cz * cy);
  m[1] = kx * (sz * cy);
  m[2] = kx * -sy;

  m[3] = ky * (sx * sy * cz - cx * sz);
  m[4] = ky * (sx * sy * sz + cx * cz);
  m[5] = ky * (sx * cy);

  m[6] = kz * (cx * sy * cz + sx * sz);
  m[7] = kz * (cx * sy * sz - sx * cz);
  m[8] = kz * (cx * cy);

  m[9] = tx;
  m[10] = ty;
  m[11] = tz;
}

void RKAffine3x4::GetTranslation(RKMetaVec3D<float>& out) const { out.Init(m[9], m[10], m[11]); }

namespace {
float columnLength(const float* column) {
  return rk_sqrt(column[0] * column[0] + column[1] * column[1] + column[2] * column[2]);
}
}  // namespace

// A negative scale comes back positive: kx = -2 reads as 2.
void RKAffine3x4::GetStretch(RKMetaVec3D<float>& out) const {
  out.Init(columnLength(&m[0]), columnLength(&m[3]), columnLength(&m[6]));
}

void RKAffine3x4::GetHeading(RKMetaVec3D<float>& out) const {
  out.Init(m[0], m[1], m[2]);
  float length = columnLength(&m[0]);
  if (length != 0.0f) out.Scale(1.0f / length);
}

void RKAffine3x4::Transform(RKMetaVec3D<float>& p) const {
  float x = m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9];
  float y = m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10];
  float z = m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11];
  p.Init(x, y, z);
}

void RKAffine3x4::TransformVec(RKMetaVec3D<float>& v) const {
  float x = m[0] * v.x + m[3] * v.y + m[6] * v.z;
  float y = m[1] * v.x + m[4] * v.y + m[7] * v.z;
  float z = m[2] * v.x + m[5] * v.y + m[8] * v.z;
  v.Init(x, y, z);
}

void RKAffine3x4::Transform(RKMetaVec2D<float>& p) const {
  float x = m[0] * p.x + m[3] * p.y + m[9];
  float y = m[1] * p.x + m[4] * p.y + m[10];
  p.Init(x, y);
}

// The result can be larger than r. Turning the unit square (0,0)-(1,1) by 45 degrees gives x from
// about -0.71 to 0.71 and y from 0 to 1.41.
void RKAffine3x4::TransformRect(RKMetaRect<float>& r) const {
  RKMetaVec2D<float> corners[4];
  corners[0].Init(r.xMin, r.yMin);
  corners[1].Init(r.xMax, r.yMin);
  corners[2].Init(r.xMax, r.yMax);
  corners[3].Init(r.xMin, r.yMax);
  for (RKMetaVec2D<float>& c : corners) Transform(c);
  r.xMin = r.xMax = corners[0].x;
  r.yMin = r.yMax = corners[0].y;
  for (int i = 1; i < 4; ++i) r.Grow(corners[i]);
}
