#pragma once

#include "util/RKMetaVec.h"

class RKAffine3x4;
class RKBox;

// A parallelepiped: an origin and three edge vectors.
class RKOrientedBox {
 public:
  RKMetaVec3D<float> origin;
  RKMetaVec3D<float> xAxis;
  RKMetaVec3D<float> yAxis;
  RKMetaVec3D<float> zAxis;

  void Init(const RKBox& box);
  // The origin as a point, the edges as directions.
  void Transform(const RKAffine3x4& m);
};
