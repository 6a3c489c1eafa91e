/*
 * Builds a normalized plane through three points and reverses which side it faces.
 */
#include "util/RKPlane.h"

#include "util/RKFloat.h"

void RKPlane::Init(const RKMetaVec3D<float>& p0, const RKMetaVec3D<float>& p1, const RKMetaVec3D<float>& p2) {
  RKMetaVec3D<float> e1 = p1;
  e1.Sub(p0);
  RKMetaVec3D<float> e2 = p2;
  e2.Sub(p0);
  normal.Cross(e1, e2);
  float length = rk_sqrt(normal.Dot(normal));
  normal.Init(normal.x / length, normal.y / length, normal.z / length);
  // Makes p0's signed distance zero: p0=(0,0,5) with normal (0,0,1) gives d=-5.
  d = -normal.Dot(p0);
}

void RKPlane::Flip() {
  normal.Scale(-1.0f);
  d = -d;
}
