#pragma once

#include "util/RKMetaRect.h"
#include "util/RKMetaVec.h"

class RKAffine3x4;

// Four 2-D points.
class RKQuad {
 public:
  RKMetaVec2D<float> p[4];

  // Top left, top right, bottom right, bottom left: clockwise with y up.
  void Init(const RKMetaRect<float>& r);
  // Each point by the 2-D form of the transform.
  void Transform(const RKAffine3x4& m);
  // Inside when the four edge cross products relative to the point are all
  // positive, or all zero or negative (edges count as inside for clockwise
  // quads).
  bool Contains(float x, float y) const;
};
