/*
 * Builds a quad's four corners from a rectangle, moves them by an affine transform, and tests
 * points against the cross products of the corner offsets.
 */
#include "util/RKQuad.h"

#include "util/RKAffine3x4.h"

void RKQuad::Init(const RKMetaRect<float>& r) {
  p[0].Init(r.xMin, r.yMax);
  p[1].Init(r.xMax, r.yMax);
  p[2].Init(r.xMax, r.yMin);
  p[3].Init(r.xMin, r.yMin);
}

void RKQuad::Transform(const RKAffine3x4& m) {
  for (RKMetaVec2D<float>& point : p) m.Transform(point);
}

bool RKQuad::Contains(float x, float y) const {
  RKMetaVec2D<float> rel[4];
  for (int i = 0; i < 4; ++i) rel[i].Init(p[i].x - x, p[i].y - y);
  float c01 = rel[0].Cross(rel[1]);
  float c12 = rel[1].Cross(rel[2]);
  float c23 = rel[2].Cross(rel[3]);
  float c30 = rel[3].Cross(rel[0]);
  if (c01 > 0.0f && c12 > 0.0f && c23 > 0.0f && c30 > 0.0f) return true;
  // A point on an edge yields a zero cross product, which only this second test accepts.
  return c01 <= 0.0f && c12 <= 0.0f && c23 <= 0.0f && c30 <= 0.0f;
}
