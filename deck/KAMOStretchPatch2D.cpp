// The stretch patch: a nine-patch whose rows and columns stretch or keep
// their size.
#include "deck/KAMOStretchPatch2D.h"

#include <cmath>

#include "deck/KAMOGfxQuad2D.h"
#include "deck/KAMOQuadBrush.h"
#include "gfx/KAMOGfxDevice.h"
#include "script/KAMOLogMgr.h"
#include "util/RKMatrix4.h"

namespace {

// The whole texture upright: u 0..1, v 1 at the bottom to 0 at the top.
RKMetaRect<float> wholeTexture() {
  RKMetaRect<float> uv;
  uv.Init(0.0f, 1.0f, 1.0f, 0.0f);
  return uv;
}

void sumSpans(const RKLeanArray<KAMOStretchPatchSpan>& spans, float& fixedSum, float& stretchSum) {
  fixedSum = 0.0f;
  stretchSum = 0.0f;
  for (const KAMOStretchPatchSpan& span : spans) (span.stretchable ? stretchSum : fixedSum) += span.share;
}

// Scaled up, fixed spans keep factor 1 and the stretchable ones share the
// rest; otherwise every span scales evenly.
void spanFactors(float size, float stretched, float fixedSum, float stretchSum, float& fixedFactor,
                 float& stretchFactor) {
  if (stretched > size) {
    fixedFactor = 1.0f;
    // With no stretchable share there is nothing to stretch.
    stretchFactor = stretchSum != 0.0f ? (stretched - fixedSum * size) / (size * stretchSum) : 0.0f;
  } else {
    fixedFactor = stretched / size;
    stretchFactor = fixedFactor;
  }
}

float axisLength(const RKMatrix4& m, int column) {
  const float* a = &m.m[column * 4];
  return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

void resetSpans(RKLeanArray<KAMOStretchPatchSpan>& spans, uint32_t count) {
  spans.Init(count);
  for (KAMOStretchPatchSpan& span : spans) span = KAMOStretchPatchSpan{};
}

}  // namespace

RKBox KAMOStretchPatch2D::GetItemBounds(uint32_t) { return kamo_flat_box(rect_); }

void KAMOStretchPatch2D::ReserveColumns(uint32_t count) {
  resetSpans(columns_, count);
  sumsStale_ = true;
}

void KAMOStretchPatch2D::ReserveRows(uint32_t count) {
  resetSpans(rows_, count);
  sumsStale_ = true;
}

void KAMOStretchPatch2D::ReserveUVRects(uint32_t count) {
  uvRects_.Init(count);
  for (RKMetaRect<float>& uv : uvRects_) uv = wholeTexture();
}

void KAMOStretchPatch2D::SetColumn(uint32_t position, float share, bool stretchable) {
  columns_[position] = KAMOStretchPatchSpan{share, stretchable};
  sumsStale_ = true;
}

void KAMOStretchPatch2D::SetRow(uint32_t position, float share, bool stretchable) {
  rows_[position] = KAMOStretchPatchSpan{share, stretchable};
  sumsStale_ = true;
}

void KAMOStretchPatch2D::SetRect(const RKMetaRect<float>& rect) {
  rect_ = rect;
  SetBoundsDirty();
}

void KAMOStretchPatch2D::UpdateSums() {
  if (!sumsStale_) return;
  sumSpans(columns_, fixedColumnSum_, stretchColumnSum_);
  sumSpans(rows_, fixedRowSum_, stretchRowSum_);
  sumsStale_ = false;
}

void KAMOStretchPatch2D::DrawItem(uint32_t item, float, float, float, float, float, float) {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device) return;
  KAMOQuadBrush::PrepareDevice();
  // Spans are laid out in world-scaled units, so the world transform is
  // undone of its scale while they are drawn.
  RKMatrix4 world;
  world.Init(device->GetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM));
  float sx = axisLength(world, 0);
  float sy = axisLength(world, 1);
  float sz = axisLength(world, 2);
  RKMatrix4 unscaled;
  unscaled.Scale(sx != 0.0f ? 1.0f / sx : 0.0f, sy != 0.0f ? 1.0f / sy : 0.0f, sz != 0.0f ? 1.0f / sz : 0.0f);
  unscaled.Append(world);
  device->SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM, unscaled);
  UpdateSums();
  DrawSpans(item, sx, sy);
  device->SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM, world);
}

void KAMOStretchPatch2D::DrawSpans(uint32_t item, float sx, float sy) {
  if (rows_.Size() == 0 || columns_.Size() == 0) return;
  RKMetaRect<float> uv = uvRects_.Size() != 0 ? uvRects_[ElementOf(item, uvRects_.Size())] : wholeTexture();
  float w = std::fabs(rect_.xMax - rect_.xMin);
  float h = std::fabs(rect_.yMax - rect_.yMin);
  // A patch without width or height covers nothing.
  if (w == 0.0f || h == 0.0f) return;
  float fixedColumn, stretchColumn, fixedRow, stretchRow;
  spanFactors(w, w * sx, fixedColumnSum_, stretchColumnSum_, fixedColumn, stretchColumn);
  spanFactors(h, h * sy, fixedRowSum_, stretchRowSum_, fixedRow, stretchRow);
  float uvW = uv.xMax - uv.xMin;
  float uvH = uv.yMax - uv.yMin;

  float y = rect_.yMin * sy;
  float v = uv.yMin;
  for (const KAMOStretchPatchSpan& row : rows_) {
    float rowHeight = row.share * h * (row.stretchable ? stretchRow : fixedRow);
    float rowUVHeight = row.share * uvH;
    float x = rect_.xMin * sx;
    float u = uv.xMin;
    for (const KAMOStretchPatchSpan& column : columns_) {
      float columnWidth = column.share * w * (column.stretchable ? stretchColumn : fixedColumn);
      float columnUVWidth = column.share * uvW;
      KAMOQuadBrush brush;
      brush.SetRect(x, y, x + columnWidth, y + rowHeight);
      brush.SetUVRect(u, v, u + columnUVWidth, v + rowUVHeight);
      brush.Draw();
      x += columnWidth;
      u += columnUVWidth;
    }
    y += rowHeight;
    v += rowUVHeight;
  }
}

// --- Script methods ---

void KAMOStretchPatch2D::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMODeck::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"reserveColumns", &_reserveColumns},
      {"reserveRows", &_reserveRows},
      {"reserveUVRects", &_reserveUVRects},
      {"setColumn", &_setColumn},
      {"setRect", &_setRect},
      {"setRow", &_setRow},
      {"setUVRect", &_setUVRect},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// reserveColumns(count = 0): count columns without share in place of the old
int KAMOStretchPatch2D::_reserveColumns(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStretchPatch2D, "Un")
  self->ReserveColumns(state.GetU32(2, 0));
  return 0;
}

// reserveRows(count = 0): the same for the rows
int KAMOStretchPatch2D::_reserveRows(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStretchPatch2D, "Un")
  self->ReserveRows(state.GetU32(2, 0));
  return 0;
}

// reserveUVRects(count = 0): count rects showing the whole texture
int KAMOStretchPatch2D::_reserveUVRects(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStretchPatch2D, "Un")
  self->ReserveUVRects(state.GetU32(2, 0));
  return 0;
}

// setColumn(column = 1, share = 0, stretchable = false)
int KAMOStretchPatch2D::_setColumn(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStretchPatch2D, "Unnb")
  uint32_t position = state.GetU32(2, 1) - 1u;
  if (!kamo_check_index(position, self->GetColumnCount(), &state)) return 0;
  self->SetColumn(position, state.GetFloat(3, 0.0f), state.GetBoolean(4, false));
  return 0;
}

// setRow(row = 1, share = 0, stretchable = false): rows count from the bottom
int KAMOStretchPatch2D::_setRow(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStretchPatch2D, "Unnb")
  uint32_t position = state.GetU32(2, 1) - 1u;
  if (!kamo_check_index(position, self->GetRowCount(), &state)) return 0;
  self->SetRow(position, state.GetFloat(3, 0.0f), state.GetBoolean(4, false));
  return 0;
}

// setRect(xMin = 0, yMin = 0, xMax = 0, yMax = 0): the patch in model units
int KAMOStretchPatch2D::_setRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStretchPatch2D, "Unnnn")
  self->SetRect(state.GetRectArgs(2));
  return 0;
}

// setUVRect(rect = 1, uA = 0, vA = 0, uB = 0, vB = 0): vA at the bottom edge
int KAMOStretchPatch2D::_setUVRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStretchPatch2D, "Unnnnn")
  uint32_t position = state.GetU32(2, 1) - 1u;
  if (!kamo_check_index(position, self->GetUVRectCount(), &state)) return 0;
  RKMetaRect<float> uv;
  uv.Init(state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f), state.GetFloat(6, 0.0f));
  self->SetUVRect(position, uv);
  return 0;
}
