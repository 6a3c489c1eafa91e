#pragma once

#include "util/RKBox.h"
#include "util/RKMetaVec.h"
#include "util/RKPlane.h"

// Intersection and distance tests on the math value types.

// 0 on a hit, with t where the ray enters the box (0 from inside); 1 on a
// miss. Only the forward half of the line counts.
int rk_ray_box_intersect(const RKBox& box, const RKMetaVec3D<float>& origin, const RKMetaVec3D<float>& direction,
                         float& t);
// One axis of the slab test: narrows [tNear, tFar] to the slab, false on a miss.
bool rk_ray_slab_clip(float min, float max, float origin, float direction, float& tNear, float& tFar);
// 1 when the box is wholly on the plane's positive side, -1 when wholly on its
// negative side, 0 when the plane crosses or touches it.
int rk_box_plane_test(const RKBox& box, const RKPlane& plane);
// Both snap results within 0.000001 of zero to 0.
float rk_dist_vec_vec(const RKMetaVec3D<float>& a, const RKMetaVec3D<float>& b);
float rk_dist_vec_plane(const RKMetaVec3D<float>& point, const RKPlane& plane);
// Where the segment from b to a crosses z = 0; a on the plane counts, b does not.
bool rk_segment_cross_z0(const RKMetaVec3D<float>& a, const RKMetaVec3D<float>& b, RKMetaVec2D<float>& out);
// Area of the quadrilateral a, b, c, d (Bretschneider's formula).
float rk_quad_area(const RKMetaVec3D<float>& a, const RKMetaVec3D<float>& b, const RKMetaVec3D<float>& c,
                   const RKMetaVec3D<float>& d);
