#pragma once

#include "util/RKMetaVec.h"

// The signed distance of p is dot(normal, p) + d.
class RKPlane {
 public:
  RKMetaVec3D<float> normal;
  float d;

  // Through three points, normal along (p1 - p0) x (p2 - p0). Collinear
  // points give a non-finite normal (no test for a zero length).
  void Init(const RKMetaVec3D<float>& p0, const RKMetaVec3D<float>& p1, const RKMetaVec3D<float>& p2);
  void Flip();
};
