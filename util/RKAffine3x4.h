#pragma once

#include "util/RKMetaRect.h"
#include "util/RKMetaVec.h"

// A 3-D affine transform: 3 rows by 4 columns, column-major (row r, column c
// at c * 3 + r). Columns 0-2 are the images of the axes, column 3 (elements
// 9-11) the translation.
class RKAffine3x4 {
 public:
  float m[12];

  void Ident();
  void Init(const RKAffine3x4& src);
  // this = the transform that applies a first, then b. Safe when this is a or b.
  void Multiply(const RKAffine3x4& a, const RKAffine3x4& b);
  // false, with a copy of src, when the determinant is exactly 0.
  bool Inverse(const RKAffine3x4& src);
  // Scale, then rotation about x, y and z (radians), then translation.
  void ScRoTr(float kx, float ky, float kz, float rx, float ry, float rz, float tx, float ty, float tz);
  void GetTranslation(RKMetaVec3D<float>& out) const;
  // The lengths of columns 0, 1 and 2: the scale along each model axis.
  void GetStretch(RKMetaVec3D<float>& out) const;
  // Column 0 as a unit vector; a zero column stays zero.
  void GetHeading(RKMetaVec3D<float>& out) const;

  // A point (with the translation) and a direction (without it).
  void Transform(RKMetaVec3D<float>& point) const;
  void TransformVec(RKMetaVec3D<float>& direction) const;
  // The 2-D form: x and y only.
  void Transform(RKMetaVec2D<float>& point) const;
  // Replaces r by the bounding rectangle of its four transformed corners.
  void TransformRect(RKMetaRect<float>& r) const;
};
