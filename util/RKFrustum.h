#pragma once

#include "util/RKAffine3x4.h"
#include "util/RKBox.h"
#include "util/RKMatrix4.h"
#include "util/RKMetaRect.h"
#include "util/RKMetaVec.h"
#include "util/RKPlane.h"

// A view frustum for culling, built from an inverse view-projection.
class RKFrustum {
 public:
  enum { LEFT_PLANE, RIGHT_PLANE, TOP_PLANE, BOTTOM_PLANE, NEAR_PLANE, FAR_PLANE, TOTAL_PLANES };

  // The bounding box of the corners.
  RKBox box;
  // The clip cube's corners carried through the transform: 0-3 the near face,
  // 4-7 the far face, each top left, top right, bottom right, bottom left.
  RKMetaVec3D<float> corners[8];
  // Inside lies on each plane's negative side.
  RKPlane planes[TOTAL_PLANES];
  // False when the frustum nearly fills its box: culling then uses the box alone.
  bool usePlanes;

  void Init(const RKMatrix4& inverseViewProj);
  // True when the box is certainly outside.
  bool Cull(const RKBox& box) const;
  float GetVolume() const;
  // The bounding rectangle of the cross-section with z = 0 after the corners
  // are carried through m; false (out untouched) when there is none.
  bool GetXYPlaneRect(const RKAffine3x4& m, RKMetaRect<float>& out) const;
};
