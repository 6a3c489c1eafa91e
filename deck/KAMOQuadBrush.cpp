/*
 * Holds one quad's four corners and texture coordinates, which can be set from rectangles or quads
 * and moved by affine transforms. Draw flattens both sets into interleaved x, y arrays and hands
 * them to the device. The static helpers set the vertex format, primitive type and matrix modes
 * those quads need. With no device, every drawing call does nothing.
 */
#include "deck/KAMOQuadBrush.h"

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "gfx/RGL.h"

namespace {

void transform2D(RKMetaVec2D<float> (&points)[4], const RKAffine3x4& m) {
  for (RKMetaVec2D<float>& p : points) m.Transform(p);
}

void flatten(const RKMetaVec2D<float> (&points)[4], float (&out)[8]) {
  // The output runs x0, y0, x1, y1, and so on, in corner order.
  for (int i = 0; i < 4; ++i) {
    out[i * 2] = points[i].x;
    out[i * 2 + 1] = points[i].y;
  }
}

}  // namespace

void KAMOQuadBrush::SetRect(float x0, float y0, float x1, float y1) {
  vtx[0].Init(x0, y1);
  vtx[1].Init(x1, y1);
  vtx[2].Init(x1, y0);
  vtx[3].Init(x0, y0);
}

void KAMOQuadBrush::SetUVRect(float uA, float vA, float uB, float vB) {
  // UV corners pair with vtx in the same order, so vB goes with y1 and vA with y0.
  uv[0].Init(uA, vB);
  uv[1].Init(uB, vB);
  uv[2].Init(uB, vA);
  uv[3].Init(uA, vA);
}

void KAMOQuadBrush::SetQuad(const RKMetaVec2D<float> p[4]) {
  for (int i = 0; i < 4; ++i) vtx[i] = p[i];
}

void KAMOQuadBrush::SetUVQuad(const RKMetaVec2D<float> p[4]) {
  for (int i = 0; i < 4; ++i) uv[i] = p[i];
}

void KAMOQuadBrush::GetBounds(RKMetaRect<float>& rect) const {
  // Starting from corner 0 means no empty-rect sentinel is needed before growing the rect.
  rect.Init(vtx[0].x, vtx[0].y, vtx[0].x, vtx[0].y);
  for (int i = 1; i < 4; ++i) rect.Grow(vtx[i]);
}

void KAMOQuadBrush::TransformVerts(const RKAffine3x4& m) { transform2D(vtx, m); }

void KAMOQuadBrush::TransformUVs(const RKAffine3x4& m) { transform2D(uv, m); }

void KAMOQuadBrush::Draw(float xOff, float yOff, float zOff, float xScale, float yScale) const {
  // A UV offset of 0 and scale of 1 leave the stored coordinates unchanged.
  Draw(xOff, yOff, zOff, xScale, yScale, 0, 0, 1, 1);
}

void KAMOQuadBrush::Draw(float xOff, float yOff, float zOff, float xScale, float yScale, float uOff, float vOff,
                         float uScale, float vScale) const {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device) return;
  float xy[8], st[8];
  flatten(vtx, xy);
  flatten(uv, st);
  device->WriteQuad(xy, st, xOff, yOff, zOff, xScale, yScale, uOff, vOff, uScale, vScale);
}

void KAMOQuadBrush::BindVertexFormat() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device) return;
  device->SetVertexPreset(KAMOVertexFormatMgr::XYZWUVC);
  device->SetPrimType(RGL_TRIANGLES);
}

void KAMOQuadBrush::PrepareDevice() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device) return;
  BindVertexFormat();
  device->SetVertexMtxMode(KAMOGfxDevice::MODEL, KAMOGfxDevice::CLIP);
  device->SetUVMtxMode(KAMOGfxDevice::UV_MODEL, KAMOGfxDevice::UV_TEXTURE);
}
