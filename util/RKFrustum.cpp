/*
 * Builds a frustum from an inverse view-projection by carrying the clip cube's eight corners
 * through it, then derives a bounding box, six planes and a volume from those corners. Init must
 * run before Cull, GetVolume or GetXYPlaneRect, since all of them read corners and planes. Init
 * itself calls GetVolume only after the planes are oriented, so the outward normals the volume sum
 * relies on are already in place. Cull rejects on the box first and consults the planes only when
 * usePlanes says the box is a loose fit.
 */
#include "util/RKFrustum.h"

#include "util/RKGeometry.h"

namespace {

// Clip-space corners in the order the corners field documents: the near face at z = -1, then the
// far face at z = 1.
const float kCubeCorners[8][3] = {
    {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1},
};

// Three corners per plane, in plane order.
const int kPlaneCorners[RKFrustum::TOTAL_PLANES][3] = {
    {0, 4, 7}, {2, 6, 5}, {1, 5, 4}, {3, 7, 6}, {1, 0, 3}, {4, 5, 6},
};

// Per face: its four corners and the corner its plane distance is taken at.
struct Face {
  // Index into planes for the face's outward normal. quad lists the face's corners in order around
  // it, as rk_quad_area needs, and corner is one of those four.
  int plane;
  int quad[4];
  int corner;
};
const Face kFaces[6] = {
    {RKFrustum::LEFT_PLANE, {0, 4, 7, 3}, 0}, {RKFrustum::RIGHT_PLANE, {1, 5, 6, 2}, 2},
    {RKFrustum::TOP_PLANE, {0, 4, 5, 1}, 0},  {RKFrustum::BOTTOM_PLANE, {3, 7, 6, 2}, 2},
    {RKFrustum::NEAR_PLANE, {0, 1, 2, 3}, 0}, {RKFrustum::FAR_PLANE, {4, 5, 6, 7}, 4},
};

const int kEdges[12][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7},
};

// Near and far come first. A box is culled by any plane it lies wholly in front of, so the order
// changes only how soon a culled box returns.
const int kCullOrder[RKFrustum::TOTAL_PLANES] = {
    RKFrustum::NEAR_PLANE,  RKFrustum::FAR_PLANE, RKFrustum::LEFT_PLANE,
    RKFrustum::RIGHT_PLANE, RKFrustum::TOP_PLANE, RKFrustum::BOTTOM_PLANE,
};

}  // namespace

void RKFrustum::Init(const RKMatrix4& inverseViewProj) {
  for (int i = 0; i < 8; ++i) {
    corners[i].Init(kCubeCorners[i][0], kCubeCorners[i][1], kCubeCorners[i][2]);
    inverseViewProj.Project(corners[i]);
  }
  box.Init(corners[0]);
  for (int i = 1; i < 8; ++i) box.Grow(corners[i]);

  for (int i = 0; i < TOTAL_PLANES; ++i) {
    const int* c = kPlaneCorners[i];
    planes[i].Init(corners[c[0]], corners[c[1]], corners[c[2]]);
  }

  // Orient every plane with the inside on its negative side. The centroid of
  // the corners is inside any frustum; the transform's translation column is
  // not (a perspective near plane beyond 1 unit leaves it outside).
  RKMetaVec3D<float> inside;
  inside.Init(0.0f, 0.0f, 0.0f);
  for (const RKMetaVec3D<float>& corner : corners) inside.Add(corner);
  inside.Scale(0.125f);
  for (RKPlane& plane : planes) {
    if (rk_dist_vec_plane(inside, plane) > 0.0f) plane.Flip();
  }

  float boxVolume = box.GetVolume();
  // Example: an orthographic frustum aligned with the axes fills its box, giving a ratio of 1, so
  // the planes are skipped. A box of zero volume also turns them off, which avoids a division by
  // zero.
  usePlanes = boxVolume != 0.0f && GetVolume() / boxVolume < 0.95f;
}

bool RKFrustum::Cull(const RKBox& other) const {
  // Outside the box means outside the frustum; inside it, without planes, the box test is the
  // whole answer.
  if (!box.Overlap(other)) return true;
  if (!usePlanes) return false;
  for (int i : kCullOrder) {
    // 1 means the box lies wholly on the outside, positive side of this plane. A box that
    // straddles every plane yet is outside the frustum is kept, so culling stays conservative.
    if (rk_box_plane_test(other, planes[i]) == 1) return true;
  }
  return false;
}

float RKFrustum::GetVolume() const {
  float sum = 0.0f;
  for (const Face& face : kFaces) {
    const int* q = face.quad;
    float area = rk_quad_area(corners[q[0]], corners[q[1]], corners[q[2]], corners[q[3]]);
    // Pyramids from the origin: each face adds its area times its plane normal's dot product with
    // a point on the face, and a third of the total is the volume.
    sum = sum + area * planes[face.plane].normal.Dot(corners[face.corner]);
  }
  return sum / 3.0f;
}

bool RKFrustum::GetXYPlaneRect(const RKAffine3x4& m, RKMetaRect<float>& out) const {
  RKMetaVec3D<float> points[8];
  for (int i = 0; i < 8; ++i) {
    points[i] = corners[i];
    m.Transform(points[i]);
  }
  bool found = false;
  RKMetaRect<float> rect;
  for (const int* edge : kEdges) {
    RKMetaVec2D<float> cross;
    // Only the 12 edges can cross z = 0, and their crossings bound the convex frustum's
    // cross-section.
    if (!rk_segment_cross_z0(points[edge[0]], points[edge[1]], cross)) continue;
    if (!found) {
      rect.xMin = rect.xMax = cross.x;
      rect.yMin = rect.yMax = cross.y;
      found = true;
    } else {
      rect.Grow(cross);
    }
  }
  if (found) out = rect;
  return found;
}
