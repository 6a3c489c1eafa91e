// Immediate drawing of lines, shapes and textures through the device, then
// the script functions of KAMODraw.
#include "deck/KAMODraw.h"

#include <vector>

#include "deck/KAMOQuadBrush.h"
#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOShaderMgr.h"
#include "gfx/KAMOTexture.h"
#include "gfx/KAMOVertexFormat.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "gfx/RGL.h"
#include "script/KAMOLogMgr.h"
#include "sim/KAMOAnimCurve.h"
#include "util/RKFloat.h"
#include "util/RKMatrix4.h"

namespace {

constexpr float kPi = 3.1415927410125732f;
constexpr double kTwoPi = 6.2831854820251465;

void writeVertex(KAMOGfxDevice& device, const RKMetaVec3D<float>& v) {
  device.WriteVtx(v.x, v.y, v.z, 1.0f);
  device.WriteFinalColor4b();
}

// One primitive of the vertices at first .. first + count - 1, vertex(i)
// giving vertex i.
template <typename Vertex>
void writePrim(KAMOGfxDevice& device, uint32_t primType, Vertex vertex, uint32_t first, uint32_t count,
               bool fanCentre = false) {
  // A piece must start on an empty batch to have all of it (segments share
  // it). The flush comes before BeginPrim, which places the primitive after
  // what is pending.
  device.SetPrimType(primType);
  if (primType != RGL_LINES && device.GetPendingBytes() != 0) device.Flush();
  device.BeginPrim();
  if (fanCentre) writeVertex(device, vertex(0));
  for (uint32_t i = 0; i < count; ++i) writeVertex(device, vertex(first + i));
  device.EndPrim();
}

// Draws count vertices as one primitive of the type, or, when they do not
// fit the batch, as pieces that draw the same picture: strips overlap by a
// vertex, a loop becomes a strip closed on its first vertex, fans repeat
// their centre, triangle strips overlap by two vertices from even positions.
template <typename Vertex>
void drawVertices(uint32_t primType, uint32_t count, Vertex vertex) {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device) return;
  const KAMOVertexFormat* format = device->GetVertexFormat();
  uint32_t size = format ? format->GetVertexSize() : 0;
  if (size == 0) return;
  if (primType == RGL_LINES) {
    // Batched by the device, one segment at a time.
    for (uint32_t i = 0; i + 1 < count; i += 2) writePrim(*device, primType, vertex, i, 2);
    return;
  }
  uint32_t capacity = (KAMOGfxDevice::BUFFER_SIZE / size) & ~1u;
  if (count <= capacity || capacity < 4) {
    writePrim(*device, primType, vertex, 0, count);
    return;
  }
  switch (primType) {
    case RGL_LINE_LOOP: {
      auto closed = [&](uint32_t i) { return vertex(i < count ? i : 0); };
      for (uint32_t s = 0; s + 1 < count + 1; s += capacity - 1) {
        writePrim(*device, RGL_LINE_STRIP, closed, s, std::min(capacity, count + 1 - s));
      }
      break;
    }
    case RGL_LINE_STRIP:
      for (uint32_t s = 0; s + 1 < count; s += capacity - 1) {
        writePrim(*device, primType, vertex, s, std::min(capacity, count - s));
      }
      break;
    case RGL_TRIANGLE_FAN:
      for (uint32_t s = 1; s + 1 < count; s += capacity - 2) {
        writePrim(*device, primType, vertex, s, std::min(capacity - 1, count - s), true);
      }
      break;
    case RGL_TRIANGLE_STRIP:
      for (uint32_t s = 0; s + 2 < count; s += capacity - 2) {
        writePrim(*device, primType, vertex, s, std::min(capacity, count - s));
      }
      break;
    default:
      for (uint32_t s = 0; s < count; s += capacity) {
        writePrim(*device, primType, vertex, s, std::min(capacity, count - s));
      }
      break;
  }
}

RKMetaVec3D<float> vec3(float x, float y, float z = 0.0f) {
  RKMetaVec3D<float> v;
  v.Init(x, y, z);
  return v;
}

// Through the 2-D part of a matrix, without the division by w.
RKMetaVec2D<float> transform2D(const RKMatrix4& m, float x, float y, bool translate) {
  RKMetaVec2D<float> p;
  float tx = translate ? m.m[12] : 0.0f;
  float ty = translate ? m.m[13] : 0.0f;
  p.Init(m.m[0] * x + m.m[4] * y + tx, m.m[1] * x + m.m[5] * y + ty);
  return p;
}

}  // namespace

void KAMODraw::Bind() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device) return;
  device->ClearTextures();
  KAMOShaderMgr::Bind(KAMOShaderMgr::LINE_SHADER);
  device->SetVertexPreset(KAMOVertexFormatMgr::XYZWC);
}

void KAMODraw::DrawLine(float x0, float y0, float z0, float x1, float y1, float z1) {
  const RKMetaVec3D<float> v[2] = {vec3(x0, y0, z0), vec3(x1, y1, z1)};
  drawVertices(RGL_LINES, 2, [&](uint32_t i) { return v[i]; });
}

void KAMODraw::DrawRectOutline(float x0, float y0, float x1, float y1) {
  const RKMetaVec3D<float> v[4] = {vec3(x0, y0), vec3(x1, y0), vec3(x1, y1), vec3(x0, y1)};
  drawVertices(RGL_LINE_LOOP, 4, [&](uint32_t i) { return v[i]; });
}

void KAMODraw::DrawRectFill(float x0, float y0, float x1, float y1) {
  const RKMetaVec3D<float> v[4] = {vec3(x0, y0), vec3(x1, y0), vec3(x0, y1), vec3(x1, y1)};
  drawVertices(RGL_TRIANGLE_STRIP, 4, [&](uint32_t i) { return v[i]; });
}

void KAMODraw::DrawEllipse(uint32_t primType, float x, float y, float xRadius, float yRadius, uint32_t steps) {
  float step = steps ? static_cast<float>(kTwoPi / steps) : 0.0f;
  // The angles accumulate in single precision, as the points always did.
  auto point = [&](float angle) { return vec3(x + rk_sin(angle) * xRadius, y + rk_cos(angle) * yRadius); };
  // The angles accumulate in single precision, as the points always did; a
  // piece of a split primitive that steps back starts the walk again.
  float angle = kPi;
  uint32_t at = 0;
  drawVertices(primType, steps, [&](uint32_t i) {
    if (i == 0) return point(kPi);
    if (i < at) {
      angle = kPi;
      at = 0;
    }
    for (; at < i; ++at) angle += step;
    return point(angle);
  });
}

void KAMODraw::DrawEllipseOutline(float x, float y, float xRadius, float yRadius, uint32_t steps) {
  DrawEllipse(RGL_LINE_LOOP, x, y, xRadius, yRadius, steps);
}

void KAMODraw::DrawEllipseFill(float x, float y, float xRadius, float yRadius, uint32_t steps) {
  DrawEllipse(RGL_TRIANGLE_FAN, x, y, xRadius, yRadius, steps);
}

void KAMODraw::DrawBoxOutline(const RKBox& box) {
  const RKMetaVec3D<float>& m = box.min;
  const RKMetaVec3D<float>& M = box.max;
  DrawLine(m.x, m.y, m.z, M.x, m.y, m.z);
  DrawLine(m.x, m.y, m.z, m.x, M.y, m.z);
  DrawLine(m.x, m.y, m.z, m.x, m.y, M.z);
  DrawLine(M.x, M.y, M.z, m.x, M.y, M.z);
  DrawLine(M.x, M.y, M.z, M.x, m.y, M.z);
  DrawLine(M.x, M.y, M.z, M.x, M.y, m.z);
  DrawLine(M.x, m.y, m.z, M.x, M.y, m.z);
  DrawLine(M.x, m.y, m.z, M.x, m.y, M.z);
  DrawLine(m.x, M.y, m.z, M.x, M.y, m.z);
  DrawLine(m.x, M.y, m.z, m.x, M.y, M.z);
  DrawLine(m.x, m.y, M.z, M.x, m.y, M.z);
  DrawLine(m.x, m.y, M.z, m.x, M.y, M.z);
}

bool KAMODraw::ClipLineToRect(const RKMetaRect<float>& rect, const RKMetaVec2D<float>& p, const RKMetaVec2D<float>& d,
                              RKMetaVec2D<float>& e0, RKMetaVec2D<float>& e1) {
  if (d.x == 0.0f && d.y == 0.0f) return false;
  if (d.y == 0.0f) {
    if (p.y < rect.yMin || p.y > rect.yMax) return false;
    e0.Init(rect.xMin, p.y);
    e1.Init(rect.xMax, p.y);
    return true;
  }
  if (d.x == 0.0f) {
    if (p.x < rect.xMin || p.x > rect.xMax) return false;
    e0.Init(p.x, rect.yMin);
    e1.Init(p.x, rect.yMax);
    return true;
  }
  const float slope = d.y / d.x;
  const float inverse = d.x / d.y;
  RKMetaVec2D<float> found[2];
  uint32_t accepted = 0;
  auto tryPoint = [&](float x, float y, float freeValue, float lo, float hi) {
    if (accepted < 2 && freeValue >= lo && freeValue <= hi) found[accepted++].Init(x, y);
  };
  float y = p.y + (rect.xMin - p.x) * slope;
  tryPoint(rect.xMin, y, y, rect.yMin, rect.yMax);
  y = p.y + (rect.xMax - p.x) * slope;
  tryPoint(rect.xMax, y, y, rect.yMin, rect.yMax);
  if (accepted < 2) {
    float x = p.x + (rect.yMin - p.y) * inverse;
    tryPoint(x, rect.yMin, x, rect.xMin, rect.xMax);
    x = p.x + (rect.yMax - p.y) * inverse;
    tryPoint(x, rect.yMax, x, rect.xMin, rect.xMax);
  }
  if (accepted < 2) return false;
  e0 = found[0];
  e1 = found[1];
  return true;
}

void KAMODraw::DrawRay(float x, float y, float dx, float dy) {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device) return;
  RKMatrix4 m = device->GetViewProjMtx();
  RKMatrix4 inverse;
  // A view that cannot be inverted has no way back from the clipped ends.
  if (!inverse.Inverse(m)) return;
  RKMetaVec2D<float> p = transform2D(m, x, y, true);
  RKMetaVec2D<float> d = transform2D(m, dx, dy, false);
  RKMetaRect<float> unit;
  unit.Init(-1.0f, -1.0f, 1.0f, 1.0f);
  RKMetaVec2D<float> e0, e1;
  if (!ClipLineToRect(unit, p, d, e0, e1)) return;
  e0 = transform2D(inverse, e0.x, e0.y, true);
  e1 = transform2D(inverse, e1.x, e1.y, true);
  DrawLine(e0.x, e0.y, e1.x, e1.y);
}

void KAMODraw::DrawTexture(float x0, float y0, float x1, float y1, KAMOGfxState* texture) {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!texture || !device) return;
  device->Flush();
  device->SetBlendMode(RGL_ONE, RGL_ZERO);
  texture->Apply();
  KAMOShaderMgr::Bind(KAMOShaderMgr::DECK2D_SHADER);
  RKColorVec pen = device->GetPenColor();
  device->SetPenColor(1.0f, 1.0f, 1.0f, 1.0f);
  KAMOQuadBrush::BindVertexFormat();
  KAMOQuadBrush brush;
  brush.SetRect(x0, y0, x1, y1);
  brush.SetUVRect(0.0f, 0.0f, 1.0f, 1.0f);
  brush.Draw();
  device->Flush();
  device->DisableBlending();
  device->SetPenColor(pen);
  Bind();
}

void KAMODraw::DrawAnimCurve(const KAMOAnimCurve& curve, uint32_t resolution) {
  const float length = curve.GetLength();
  const float step = resolution ? length / static_cast<float>(resolution) : 0.0f;
  // Times from 0 to the length, whatever the first key's time.
  drawVertices(RGL_LINE_STRIP, resolution + 1u == 0 ? resolution : resolution + 1u, [&](uint32_t i) {
    float t = i < resolution ? static_cast<float>(i) * step : length;
    return vec3(t, curve.GetValue(t));
  });
}

void KAMODraw::DrawPoints2D(uint32_t primType, const float* xy, uint32_t count) {
  drawVertices(primType, count, [&](uint32_t i) { return vec3(xy[i * 2], xy[i * 2 + 1]); });
}

void KAMODraw::DrawLuaParams(KAMOLuaState& state, uint32_t primType) {
  uint32_t count = static_cast<uint32_t>(lua_gettop(state)) / 2;
  drawVertices(primType, count, [&](uint32_t i) {
    int at = static_cast<int>(i) * 2 + 1;
    return vec3(state.GetFloat(at, 0.0f), state.GetFloat(at + 1, 0.0f));
  });
}

void KAMODraw::DrawLuaArray(KAMOLuaState& state, uint32_t primType) {
  if (lua_type(state, 1) != LUA_TTABLE) return;
  // The table's values in traversal order, two by two.
  static std::vector<float> values;
  values.clear();
  lua_pushnil(state);
  while (lua_next(state, 1) != 0) {
    values.push_back(state.GetFloat(-1, 0.0f));
    lua_pop(state, 1);
  }
  DrawPoints2D(primType, values.data(), static_cast<uint32_t>(values.size() / 2));
}

// --- Script functions ---

void KAMODraw::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"drawAnimCurve", &_drawAnimCurve},
      {"drawBoxOutline", &_drawBoxOutline},
      {"drawCircle", &_drawCircle},
      {"drawEllipse", &_drawEllipse},
      {"drawLine", &_drawLine},
      {"drawPoints", &_drawPoints},
      {"drawRay", &_drawRay},
      {"drawRect", &_drawRect},
      {"drawText", &_drawText},
      {"drawTexture", &_drawTexture},
      {"fillCircle", &_fillCircle},
      {"fillEllipse", &_fillEllipse},
      {"fillFan", &_fillFan},
      {"fillRect", &_fillRect},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

void KAMODraw::DrawLuaPoints(KAMOLuaState& state, uint32_t primType) {
  int top = lua_gettop(state);
  if (top > 0 && lua_type(state, top) == LUA_TTABLE) {
    DrawLuaArray(state, primType);
  } else {
    DrawLuaParams(state, primType);
  }
}

void KAMODraw::DrawLuaEllipse(KAMOLuaState& state, uint32_t primType, bool circle) {
  float xRadius = state.GetFloat(3, 0.0f);
  float yRadius = circle ? xRadius : state.GetFloat(4, 0.0f);
  DrawEllipse(primType, state.GetFloat(1, 0.0f), state.GetFloat(2, 0.0f), xRadius, yRadius,
              state.GetU32(circle ? 4 : 5, 64));
}

// drawAnimCurve(curve, resolution = 1)
int KAMODraw::_drawAnimCurve(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  KAMOAnimCurveBase* curve = state.GetObject<KAMOAnimCurveBase>(1, true);
  if (curve) curve->Draw(state.GetU32(2, 1));
  return 0;
}

// drawBoxOutline(x0 = 0, y0 = 0, z0 = 0, x1 = x0, y1 = y0, z1 = z0)
int KAMODraw::_drawBoxOutline(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  RKBox box;
  box.min.Init(state.GetFloat(1, 0.0f), state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f));
  box.max.Init(state.GetFloat(4, box.min.x), state.GetFloat(5, box.min.y), state.GetFloat(6, box.min.z));
  DrawBoxOutline(box);
  return 0;
}

// drawCircle(x = 0, y = 0, radius = 0, steps = 64)
int KAMODraw::_drawCircle(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  DrawLuaEllipse(state, RGL_LINE_LOOP, true);
  return 0;
}

// drawEllipse(x = 0, y = 0, xRadius = 0, yRadius = 0, steps = 64)
int KAMODraw::_drawEllipse(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  DrawLuaEllipse(state, RGL_LINE_LOOP, false);
  return 0;
}

// drawLine(x, y, x, y, ...) or drawLine({x, y, x, y, ...}): a line strip
int KAMODraw::_drawLine(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  DrawLuaPoints(state, RGL_LINE_STRIP);
  return 0;
}

// drawPoints(x, y, ...) or drawPoints({x, y, ...})
int KAMODraw::_drawPoints(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  DrawLuaPoints(state, RGL_POINTS);
  return 0;
}

// drawRay(x = 0, y = 0, dx = 0, dy = 0): the line through the point, across the view
int KAMODraw::_drawRay(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  DrawRay(state.GetFloat(1, 0.0f), state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f));
  return 0;
}

// drawRect(x0 = 0, y0 = 0, x1 = 0, y1 = 0): the outline
int KAMODraw::_drawRect(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  DrawRectOutline(state.GetRectArgs(1));
  return 0;
}

// drawText(...): draws nothing; it reads no argument, so it has no prologue
int KAMODraw::_drawText(lua_State*) { return 0; }

// drawTexture(x0 = 0, y0 = 0, x1 = 0, y1 = 0, texture): u runs 0 to 1 from
// x0 to x1, v from y0 to y1; blending is off afterwards
int KAMODraw::_drawTexture(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  KAMOGfxState* given = state.GetObject<KAMOGfxState>(5, false);
  KAMOGfxState* texture = KAMOTexture::AffirmTexture(state, 5);
  if (!texture) return 0;
  // A texture made here for the call belongs to the script side: bound to a
  // userdata, the collector takes it once it is no longer drawn.
  if (texture != given) {
    state.PushObjectOrNil(texture);
    lua_pop(L, 1);
  }
  DrawTexture(state.GetFloat(1, 0.0f), state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f),
              texture);
  return 0;
}

// fillCircle(x = 0, y = 0, radius = 0, steps = 64)
int KAMODraw::_fillCircle(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  DrawLuaEllipse(state, RGL_TRIANGLE_FAN, true);
  return 0;
}

// fillEllipse(x = 0, y = 0, xRadius = 0, yRadius = 0, steps = 64)
int KAMODraw::_fillEllipse(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  DrawLuaEllipse(state, RGL_TRIANGLE_FAN, false);
  return 0;
}

// fillFan(x, y, x, y, ...) or fillFan({x, y, ...}): a triangle fan
int KAMODraw::_fillFan(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  DrawLuaPoints(state, RGL_TRIANGLE_FAN);
  return 0;
}

// fillRect(x0 = 0, y0 = 0, x1 = 0, y1 = 0)
int KAMODraw::_fillRect(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  DrawRectFill(state.GetRectArgs(1));
  return 0;
}
