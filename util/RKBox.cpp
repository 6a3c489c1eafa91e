/*
 * Implements the axis-aligned box: edits that move, scale, pad or grow min and max; tests for
 * containment and overlap; measures such as centre, volume and projected rectangle; and bounding
 * of an oriented box. An oriented box is bounded by starting at its origin and adding each edge
 * vector's components, positive ones to max and negative ones to min. Transform reuses that path:
 * it builds an oriented box from this one, transforms it, then bounds it again. None of these
 * edits reorder min and max, so a negative scale leaves them inverted until Normalize is called.
 */
#include "util/RKBox.h"

#include <cmath>

#include "util/RKAffine3x4.h"
#include "util/RKOrientedBox.h"

namespace {

// A positive or zero edge component extends max, a negative one min.
void addEdge(float& lo, float& hi, float edge) {
  // Each edge adds on its own per axis from the origin corner, so this split gives the exact
  // bound: x edges 2 and -3 from origin 0 give min.x -3 and max.x 2.
  if (edge >= 0.0f) {
    hi = hi + edge;
  } else {
    lo = lo + edge;
  }
}

void growEdge(RKBox& box, const RKMetaVec3D<float>& edge) {
  addEdge(box.min.x, box.max.x, edge.x);
  addEdge(box.min.y, box.max.y, edge.y);
  addEdge(box.min.z, box.max.z, edge.z);
}

void orderAxis(float& lo, float& hi) {
  if (hi < lo) {
    float t = lo;
    lo = hi;
    hi = t;
  }
}

// Assumes lo <= hi on the axis; a value moves at most one side, so an inverted box is not repaired
// here.
void growAxis(float& lo, float& hi, float v) {
  if (v < lo) {
    lo = v;
  } else if (v > hi) {
    hi = v;
  }
}

}  // namespace

void RKBox::Init(float left, float top, float right, float bottom, float back, float front) {
  min.Init(left, bottom, back);
  max.Init(right, top, front);
}

void RKBox::Init(const RKMetaVec3D<float>& point) {
  min = point;
  max = point;
}

// The origin starts as a point box, so the result always contains it even when every edge points
// away in the same direction.
void RKBox::Init(const RKOrientedBox& box) {
  Init(box.origin);
  growEdge(*this, box.xAxis);
  growEdge(*this, box.yAxis);
  growEdge(*this, box.zAxis);
}

void RKBox::Normalize() {
  orderAxis(min.x, max.x);
  orderAxis(min.y, max.y);
  orderAxis(min.z, max.z);
}

void RKBox::Grow(const RKBox& box) {
  if (box.min.x < min.x) min.x = box.min.x;
  if (box.min.y < min.y) min.y = box.min.y;
  if (box.min.z < min.z) min.z = box.min.z;
  if (box.max.x > max.x) max.x = box.max.x;
  if (box.max.y > max.y) max.y = box.max.y;
  if (box.max.z > max.z) max.z = box.max.z;
}

void RKBox::Grow(const RKMetaVec3D<float>& point) {
  growAxis(min.x, max.x, point.x);
  growAxis(min.y, max.y, point.y);
  growAxis(min.z, max.z, point.z);
}

// A negative amount shrinks the box and inverts any axis shorter than twice the amount: width 4
// padded by -3 gives min +3, max -1 relative to the old min.
void RKBox::Pad(float amount) {
  min.Init(min.x - amount, min.y - amount, min.z - amount);
  max.Init(max.x + amount, max.y + amount, max.z + amount);
}

void RKBox::Offset(const RKMetaVec3D<float>& offset) {
  min.Add(offset);
  max.Add(offset);
}

void RKBox::Scale(float s) {
  min.Scale(s);
  max.Scale(s);
}

void RKBox::Scale(const RKMetaVec3D<float>& s) {
  min.Init(min.x * s.x, min.y * s.y, min.z * s.z);
  max.Init(max.x * s.x, max.y * s.y, max.z * s.z);
}

// Bounding the transformed parallelepiped, rather than transforming only min and max, keeps a
// rotated box covered.
void RKBox::Transform(const RKAffine3x4& m) {
  RKOrientedBox box;
  box.Init(*this);
  box.Transform(m);
  Init(box);
}

bool RKBox::Contains(const RKMetaVec3D<float>& p) const {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

bool RKBox::Overlap(const RKBox& other) const {
  if (other.max.x < min.x || other.min.x > max.x) return false;
  if (other.max.y < min.y || other.min.y > max.y) return false;
  if (other.max.z < min.z || other.min.z > max.z) return false;
  return true;
}

void RKBox::GetCenter(RKMetaVec3D<float>& center) const {
  center.Init(min.x + (max.x - min.x) * 0.5f, min.y + (max.y - min.y) * 0.5f, min.z + (max.z - min.z) * 0.5f);
}

float RKBox::GetVolume() const {
  float w = max.x - min.x;
  float h = max.y - min.y;
  float d = max.z - min.z;
  return w * h * d;
}

// Starts at 0, so an all-zero box gives 0; min (-5, 1, 0) with max (2, 3, 4) gives 5.
float RKBox::GetMaxAbsCoord() const {
  const float coords[] = {min.x, min.y, min.z, max.x, max.y, max.z};
  float largest = 0.0f;
  for (float c : coords) {
    float a = std::fabs(c);
    if (a > largest) largest = a;
  }
  return largest;
}

void RKBox::GetRect(RKMetaRect<float>& rect, uint32_t plane) const {
  switch (plane) {
    case PLANE_XZ:
      rect.xMin = min.x;
      rect.xMax = max.x;
      rect.yMin = min.z;
      rect.yMax = max.z;
      break;
    case PLANE_YZ:
      rect.xMin = min.z;
      rect.xMax = max.z;
      rect.yMin = min.y;
      rect.yMax = max.y;
      break;
    default:
      rect.xMin = min.x;
      rect.xMax = max.x;
      rect.yMin = min.y;
      rect.yMax = max.y;
      break;
  }
}
