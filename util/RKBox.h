#pragma once

#include <cmath>
#include <cstdint>

#include "util/RKMetaRect.h"
#include "util/RKMetaVec.h"

class RKAffine3x4;
class RKOrientedBox;

// An axis-aligned box, min then max; y points up (the top edge is max.y).
class RKBox {
 public:
  // Projection planes of GetRect (the partition's script constants).
  enum { PLANE_XY = 0, PLANE_XZ = 1, PLANE_YZ = 2 };

  RKMetaVec3D<float> min;
  RKMetaVec3D<float> max;

  // Stored as given, without reordering (see Normalize).
  void Init(float left, float top, float right, float bottom, float back, float front);
  void Init(const RKMetaVec3D<float>& point);
  // The bounding box of the parallelepiped.
  void Init(const RKOrientedBox& box);

  void Normalize();
  void Grow(const RKBox& box);
  void Grow(const RKMetaVec3D<float>& point);
  void Pad(float amount);
  void Offset(const RKMetaVec3D<float>& offset);
  void Scale(float s);
  void Scale(const RKMetaVec3D<float>& s);
  // Replaces the box by the bounding box of its transformed corners.
  void Transform(const RKAffine3x4& m);

  // Boundaries included.
  bool Contains(const RKMetaVec3D<float>& point) const;
  // Touching counts as overlap.
  bool Overlap(const RKBox& other) const;
  void GetCenter(RKMetaVec3D<float>& center) const;
  float GetVolume() const;
  bool IsPoint() const { return min.x == max.x && min.y == max.y && min.z == max.z; }
  float GetMaxAbsCoord() const;
  // PLANE_XZ: x range and z range; PLANE_YZ: z range as x, y range as y;
  // any other value: PLANE_XY.
  void GetRect(RKMetaRect<float>& rect, uint32_t plane) const;
  // The larger side of that rect, without building it (partitions ask at
  // every update of a moved prop).
  float GetProjectedSize(uint32_t plane) const {
    float u = plane == PLANE_YZ ? max.z - min.z : max.x - min.x;
    float v = plane == PLANE_XZ ? max.z - min.z : max.y - min.y;
    return std::fmax(std::fabs(u), std::fabs(v));
  }
};
