/*
 * Turns an axis-aligned box into an origin corner plus three edge vectors, which an affine
 * transform can then carry into any orientation.
 */
#include "util/RKOrientedBox.h"

#include "util/RKAffine3x4.h"
#include "util/RKBox.h"

void RKOrientedBox::Init(const RKBox& box) {
  origin = box.min;
  xAxis.Init(box.max.x - box.min.x, 0.0f, 0.0f);
  yAxis.Init(0.0f, box.max.y - box.min.y, 0.0f);
  zAxis.Init(0.0f, 0.0f, box.max.z - box.min.z);
}

void RKOrientedBox::Transform(const RKAffine3x4& m) {
  m.Transform(origin);
  m.TransformVec(xAxis);
  m.TransformVec(yAxis);
  m.TransformVec(zAxis);
}
