/*
 * Ray, plane and distance tests on the engine's vector, box and plane types. rk_ray_box_intersect
 * narrows one parameter interval axis by axis through rk_ray_slab_clip. rk_box_plane_test builds
 * on rk_dist_vec_plane and rk_quad_area builds on rk_dist_vec_vec, so both inherit the snapping of
 * near-zero results to 0.
 */
#include "util/RKGeometry.h"

#include <cfloat>
#include <cmath>

#include "util/RKFloat.h"

namespace {

float snapToZero(float v) { return (v > -0.000001f && v < 0.000001f) ? 0.0f : v; }

}  // namespace

int rk_ray_box_intersect(const RKBox& box, const RKMetaVec3D<float>& origin, const RKMetaVec3D<float>& direction,
                         float& t) {
  // tNear starts at 0, so hits behind the origin are cut off. Example: box 0..2 on each axis,
  // origin (-1, 1, 1), direction (1, 0, 0): the x slab gives [1, 3], y and z are parallel and
  // contain the origin, so t = 1.
  float tNear = 0.0f;
  float tFar = FLT_MAX;
  if (!rk_ray_slab_clip(box.min.x, box.max.x, origin.x, direction.x, tNear, tFar)) return 1;
  if (!rk_ray_slab_clip(box.min.y, box.max.y, origin.y, direction.y, tNear, tFar)) return 1;
  if (!rk_ray_slab_clip(box.min.z, box.max.z, origin.z, direction.z, tNear, tFar)) return 1;
  t = tNear < tFar ? tNear : tFar;
  return 0;
}

bool rk_ray_slab_clip(float min, float max, float origin, float direction, float& tNear, float& tFar) {
  // Parallel to the slab: a hit only when the origin lies between its faces, and the interval is
  // left as it was.
  if (std::fabs(direction) < 0.00001f) return min <= origin && origin <= max;
  float t0 = (min - origin) / direction;
  float t1 = (max - origin) / direction;
  // A negative direction meets the max face first, so the two times are put back in order.
  if (t0 > t1) {
    float swap = t0;
    t0 = t1;
    t1 = swap;
  }
  if (tNear > t1 || tFar < t0) return false;
  if (t0 > tNear) tNear = t0;
  if (t1 < tFar) tFar = t1;
  return tNear <= tFar;
}

int rk_box_plane_test(const RKBox& box, const RKPlane& plane) {
  RKMetaVec3D<float> half;
  half.Init((box.max.x - box.min.x) * 0.5f, (box.max.y - box.min.y) * 0.5f, (box.max.z - box.min.z) * 0.5f);
  RKMetaVec3D<float> center = box.min;
  center.Add(half);
  // r is how far the box reaches along the normal from its center. Example: box 0..2, normal (1,
  // 0, 0), d = -5 gives r = 1 and s = -4, so the result is -1.
  float r =
      std::fabs(plane.normal.x * half.x) + std::fabs(plane.normal.y * half.y) + std::fabs(plane.normal.z * half.z);
  float s = rk_dist_vec_plane(center, plane);
  if (s > r) return 1;
  if (s < -r) return -1;
  return 0;
}

float rk_dist_vec_vec(const RKMetaVec3D<float>& a, const RKMetaVec3D<float>& b) {
  RKMetaVec3D<float> d = a;
  d.Sub(b);
  return snapToZero(rk_sqrt(d.Dot(d)));
}

float rk_dist_vec_plane(const RKMetaVec3D<float>& point, const RKPlane& plane) {
  return snapToZero(plane.normal.Dot(point) + plane.d);
}

bool rk_segment_cross_z0(const RKMetaVec3D<float>& a, const RKMetaVec3D<float>& b, RKMetaVec2D<float>& out) {
  float dz = a.z - b.z;
  if (dz == 0.0f) return false;
  // s is the fraction of the way from b to a: a.z = 1 and b.z = -1 give s = 0.5, the midpoint.
  float s = b.z / (b.z - a.z);
  if (!(s > 0.0f && s <= 1.0f)) return false;
  out.Init(b.x + (a.x - b.x) * s, b.y + (a.y - b.y) * s);
  return true;
}

float rk_quad_area(const RKMetaVec3D<float>& a, const RKMetaVec3D<float>& b, const RKMetaVec3D<float>& c,
                   const RKMetaVec3D<float>& d) {
  float p = rk_dist_vec_vec(a, b);
  float q = rk_dist_vec_vec(b, c);
  float r = rk_dist_vec_vec(c, d);
  float s = rk_dist_vec_vec(d, a);
  float e = rk_dist_vec_vec(a, c);
  float f = rk_dist_vec_vec(b, d);
  float k = (p + q + r + s) * 0.5f;
  float prqs = p * r + q * s;
  float ef = e * f;
  // For a unit square, p = q = r = s = 1 and e = f = sqrt 2, so k = 2, the product term is 1 and
  // the diagonal term is 0: area 1.
  float squared = (k - p) * (k - q) * (k - r) * (k - s) - 0.25f * (prqs + ef) * (prqs - ef);
  // A degenerate face can round to just below zero.
  if (squared < 0.0f) return 0.0f;
  return rk_sqrt(squared);
}
