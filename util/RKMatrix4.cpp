/*
 * Implements the column-major 4x4 matrix: builders that start from the identity and set a few
 * entries, a product, point and vector transforms, a rectangle bound and a full inverse by
 * cofactors. Translate, Scale and RotateZ overwrite the whole matrix rather than composing; Append
 * composes with the transform already held.
 */
#include "util/RKMatrix4.h"

#include <cstring>

#include "util/RKAffine3x4.h"
#include "util/RKFloat.h"

void RKMatrix4::Ident() {
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::memcpy(m, identity, sizeof(m));
}

void RKMatrix4::Translate(float x, float y, float z) {
  Ident();
  // Column 3 holds the translation, so Translate(1, 2, 3) maps the point (0, 0, 0, 1) to (1, 2, 3,
  // 1).
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

void RKMatrix4::Scale(float x, float y, float z) {
  Ident();
  m[0] = x;
  m[5] = y;
  m[10] = z;
}

void RKMatrix4::Init(const RKMatrix4& src) { std::memcpy(m, src.m, sizeof(m)); }

void RKMatrix4::Init(const RKAffine3x4& src) {
  for (int c = 0; c < 4; ++c) {
    // The source is read as four columns of three rows; each column is padded to four with 0, and
    // with 1 for the translation column.
    for (int r = 0; r < 3; ++r) m[c * 4 + r] = src.m[c * 3 + r];
    m[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
  }
}

void RKMatrix4::RotateZ(float radians) {
  float c = rk_cos(radians);
  float s = rk_sin(radians);
  Ident();
  // Column 0 is (c, s) and column 1 is (-s, c): with c = 0 and s = 1 the x axis (1, 0) goes to (0,
  // 1).
  m[0] = c;
  m[1] = s;
  m[4] = -s;
  m[5] = c;
}

void RKMatrix4::Multiply(RKMatrix4& out, const RKMatrix4& a, const RKMatrix4& b) {
  // Writing out directly would overwrite inputs still needed when out aliases a or b, so the sums
  // go to a temporary first.
  float result[16];
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      // a[c * 4 + k] is a's row k, column c and b[k * 4 + r] is b's row r, column k, so the sum is
      // entry (r, c) of b x a.
      for (int k = 0; k < 4; ++k) sum = sum + a.m[c * 4 + k] * b.m[k * 4 + r];
      result[c * 4 + r] = sum;
    }
  }
  std::memcpy(out.m, result, sizeof(result));
}

void RKMatrix4::Append(const RKMatrix4& next) { Multiply(*this, *this, next); }

void RKMatrix4::Transform(RKMetaVec4D<float>& v) const {
  // The w column counts too, so a point (w = 1) picks up the translation and a direction (w = 0)
  // does not.
  float x = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w;
  float y = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w;
  float z = m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w;
  float w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w;
  v.Init(x, y, z, w);
}

void RKMatrix4::Project(RKMetaVec3D<float>& p) const {
  RKMetaVec4D<float> v;
  v.Init(p.x, p.y, p.z, 1.0f);
  Transform(v);
  p.Init(v.x / v.w, v.y / v.w, v.z / v.w);
}

void RKMatrix4::TransformRect(RKMetaRect<float>& r) const {
  RKMetaVec2D<float> corners[4];
  corners[0].Init(r.xMin, r.yMin);
  corners[1].Init(r.xMax, r.yMin);
  corners[2].Init(r.xMax, r.yMax);
  corners[3].Init(r.xMin, r.yMax);
  // Only rows 0 and 1 of columns 0, 1 and 3 are used: z is taken as 0 and w as 1.
  for (RKMetaVec2D<float>& c : corners) c.Init(m[0] * c.x + m[4] * c.y + m[12], m[1] * c.x + m[5] * c.y + m[13]);
  // The bounds restart at the first transformed corner, since the corners may now be rotated or
  // flipped; Grow then widens them with the other three.
  r.xMin = r.xMax = corners[0].x;
  r.yMin = r.yMax = corners[0].y;
  for (int i = 1; i < 4; ++i) r.Grow(corners[i]);
}

bool RKMatrix4::Inverse(const RKMatrix4& src) {
  const float* s = src.m;
  // Cofactors go to a local array and m is written only at the end, so src may be this matrix.
  float inv[16];
  // Cofactors, transposed: inv is the adjugate of src.
  inv[0] = s[5] * s[10] * s[15] - s[5] * s[11] * s[14] - s[9] * s[6] * s[15] + s[9] * s[7] * s[14] +
           s[13] * s[6] * s[11] - s[13] * s[7] * s[10];
  inv[4] = -s[4] * s[10] * s[15] + s[4] * s[11] * s[14] + s[8] * s[6] * s[15] - s[8] * s[7] * s[14] -
           s[12] * s[6] * s[11] + s[12] * s[7] * s[10];
  inv[8] = s[4] * s[9] * s[15] - s[4] * s[11] * s[13] - s[8] * s[5] * s[15] + s[8] * s[7] * s[13] +
           s[12] * s[5] * s[11] - s[12] * s[7] * s[9];
  inv[12] = -s[4] * s[9] * s[14] + s[4] * s[10] * s[13] + s[8] * s[5] * s[14] - s[8] * s[6] * s[13] -
            s[12] * s[5] * s[10] + s[12] * s[6] * s[9];
  inv[1] = -s[1] * s[10] * s[15] + s[1] * s[11] * s[14] + s[9] * s[2] * s[15] - s[9] * s[3] * s[14] -
           s[13] * s[2] * s[11] + s[13] * s[3] * s[10];
  inv[5] = s[0] * s[10] * s[15] - s[0] * s[11] * s[14] - s[8] * s[2] * s[15] + s[8] * s[3] * s[14] +
           s[12] * s[2] * s[11] - s[12] * s[3] * s[10];
  inv[9] = -s[0] * s[9] * s[15] + s[0] * s[11] * s[13] + s[8] * s[1] * s[15] - s[8] * s[3] * s[13] -
           s[12] * s[1] * s[11] + s[12] * s[3] * s[9];
  inv[13] = s[0] * s[9] * s[14] - s[0] * s[10] * s[13] - s[8] * s[1] * s[14] + s[8] * s[2] * s[13] +
            s[12] * s[1] * s[10] - s[12] * s[2] * s[9];
  inv[2] = s[1] * s[6] * s[15] - s[1] * s[7] * s[14] - s[5] * s[2] * s[15] + s[5] * s[3] * s[14] + s[13] * s[2] * s[7] -
           s[13] * s[3] * s[6];
  inv[6] = -s[0] * s[6] * s[15] + s[0] * s[7] * s[14] + s[4] * s[2] * s[15] - s[4] * s[3] * s[14] -
           s[12] * s[2] * s[7] + s[12] * s[3] * s[6];
  inv[10] = s[0] * s[5] * s[15] - s[0] * s[7] * s[13] - s[4] * s[1] * s[15] + s[4] * s[3] * s[13] +
            s[12] * s[1] * s[7] - s[12] * s[3] * s[5];
  inv[14] = -s[0] * s[5] * s[14] + s[0] * s[6] * s[13] + s[4] * s[1] * s[14] - s[4] * s[2] * s[13] -
            s[12] * s[1] * s[6] + s[12] * s[2] * s[5];
  inv[3] = -s[1] * s[6] * s[11] + s[1] * s[7] * s[10] + s[5] * s[2] * s[11] - s[5] * s[3] * s[10] - s[9] * s[2] * s[7] +
           s[9] * s[3] * s[6];
  inv[7] = s[0] * s[6] * s[11] - s[0] * s[7] * s[10] - s[4] * s[2] * s[11] + s[4] * s[3] * s[10] + s[8] * s[2] * s[7] -
           s[8] * s[3] * s[6];
  inv[11] = -s[0] * s[5] * s[11] + s[0] * s[7] * s[9] + s[4] * s[1] * s[11] - s[4] * s[3] * s[9] - s[8] * s[1] * s[7] +
            s[8] * s[3] * s[5];
  inv[15] = s[0] * s[5] * s[10] - s[0] * s[6] * s[9] - s[4] * s[1] * s[10] + s[4] * s[2] * s[9] + s[8] * s[1] * s[6] -
            s[8] * s[2] * s[5];

  // Expansion along src's first column: s[r] is row r, column 0, and inv[r * 4] holds its
  // cofactor.
  float det = s[0] * inv[0] + s[1] * inv[4] + s[2] * inv[8] + s[3] * inv[12];
  // Only an exact zero is rejected; a near-singular matrix still gets divided.
  if (det == 0.0f) {
    Init(src);
    return false;
  }
  // Adjugate over determinant: for Scale(2, 4, 8), inv[0] = 4 * 8 * 1 = 32 and det = 2 * 32 = 64,
  // giving 0.5.
  for (int i = 0; i < 16; ++i) inv[i] = inv[i] / det;
  std::memcpy(m, inv, sizeof(m));
  return true;
}
