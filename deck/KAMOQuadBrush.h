#pragma once

#include "util/RKAffine3x4.h"
#include "util/RKMetaRect.h"
#include "util/RKMetaVec.h"
#include "util/RKQuad.h"

// One textured quad on its way to the graphics device: four corners and
// their texture coordinates. The rectangle setters put corner 0 at the top
// left (y up), then top right, bottom right, bottom left, and SetUVRect
// (0, 1, 1, 0) shows the whole texture with its first row at the top. Every
// drawer calls BindVertexFormat and sets the vertex and UV matrix modes
// before its first quad, then one Draw per quad.
class KAMOQuadBrush {
 public:
  RKMetaVec2D<float> vtx[4];
  RKMetaVec2D<float> uv[4];

  // Stored as given: a rectangle with x0 > x1 or y0 > y1 comes out mirrored.
  void SetRect(float x0, float y0, float x1, float y1);
  void SetUVRect(float uA, float vA, float uB, float vB);
  void SetQuad(const RKMetaVec2D<float> p[4]);
  void SetUVQuad(const RKMetaVec2D<float> p[4]);
  void SetQuad(const RKQuad& q) { SetQuad(q.p); }
  void SetUVQuad(const RKQuad& q) { SetUVQuad(q.p); }
  // The x and y range of the corners.
  void GetBounds(RKMetaRect<float>& rect) const;
  void TransformVerts(const RKAffine3x4& m);
  void TransformUVs(const RKAffine3x4& m);

  void Draw() const { Draw(0, 0, 0, 1, 1); }
  void Draw(float xOff, float yOff, float zOff, float xScale, float yScale) const;
  void Draw(float xOff, float yOff, float zOff, float xScale, float yScale, float uOff, float vOff, float uScale,
            float vScale) const;

  // Vertex preset 1 (position, UV, colour) and triangles on the device.
  static void BindVertexFormat();
  // What every deck does before its first quad: BindVertexFormat, vertices
  // from model to clip space, UVs through the device's UV transform.
  static void PrepareDevice();
};
