#pragma once

#include "util/RKMetaRect.h"
#include "util/RKMetaVec.h"

class RKAffine3x4;

// A 4x4 matrix, column-major (row r, column c at c * 4 + r), transforming
// column vectors; the translation is at 12, 13 and 14.
class RKMatrix4 {
 public:
  float m[16];

  void Ident();
  void Translate(float x, float y, float z);
  void Scale(float x, float y, float z);
  void Init(const RKMatrix4& src);
  // The affine transform with the bottom row (0, 0, 0, 1).
  void Init(const RKAffine3x4& src);
  // A rotation about z by radians (sine and cosine from rk_sin and rk_cos).
  void RotateZ(float radians);
  // out = the transform that applies a first, then b (b x a in column-vector
  // terms). Safe when out is a or b.
  static void Multiply(RKMatrix4& out, const RKMatrix4& a, const RKMatrix4& b);
  // This transform followed by m.
  void Append(const RKMatrix4& m);
  void Transform(RKMetaVec4D<float>& v) const;
  // Transforms (p, 1) and divides by the resulting w (no test for w = 0).
  void Project(RKMetaVec3D<float>& p) const;
  // r becomes the smallest rectangle holding its four corners passed through
  // the matrix's two-dimensional part (no division by w).
  void TransformRect(RKMetaRect<float>& r) const;
  // false, with a copy of src, when the determinant is exactly 0.
  bool Inverse(const RKMatrix4& src);
};
