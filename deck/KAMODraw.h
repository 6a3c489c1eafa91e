// KAMODraw: immediate drawing for debug views and script draw callbacks.
#pragma once

#include <cstdint>

#include "script/KAMOLuaClass.h"
#include "util/RKBox.h"
#include "util/RKMetaRect.h"
#include "util/RKMetaVec.h"

class KAMOAnimCurve;
class KAMOGfxState;

// Immediate drawing for debug overlays and script draw callbacks: lines,
// points, rectangles, ellipses, fans, box outlines, a ray across the view, a
// textured rectangle and animation curves, written straight into the graphics
// device's batch with its pen colour. Callers run Bind and set the pen and
// transforms first (DrawTexture alone sets state of its own). A primitive
// longer than the batch holds is drawn in pieces that join up to the same
// picture.
class KAMODraw : public KAMOGlobalClass<KAMODraw, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMODraw)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;

  static void Bind();
  static void DrawLine(float x0, float y0, float z0, float x1, float y1, float z1);
  static void DrawLine(float x0, float y0, float x1, float y1) { DrawLine(x0, y0, 0.0f, x1, y1, 0.0f); }
  static void DrawRectOutline(float x0, float y0, float x1, float y1);
  static void DrawRectOutline(const RKMetaRect<float>& rect) {
    DrawRectOutline(rect.xMin, rect.yMin, rect.xMax, rect.yMax);
  }
  static void DrawRectFill(float x0, float y0, float x1, float y1);
  static void DrawRectFill(const RKMetaRect<float>& rect) { DrawRectFill(rect.xMin, rect.yMin, rect.xMax, rect.yMax); }
  static void DrawEllipseOutline(float x, float y, float xRadius, float yRadius, uint32_t steps);
  static void DrawEllipseFill(float x, float y, float xRadius, float yRadius, uint32_t steps);
  static void DrawBoxOutline(const RKBox& box);
  static void DrawRay(float x, float y, float dx, float dy);
  // Nothing without a texture; leaves blending off.
  static void DrawTexture(float x0, float y0, float x1, float y1, KAMOGfxState* texture);
  // One primitive of the engine type through count points (x, y pairs).
  static void DrawPoints2D(uint32_t primType, const float* xy, uint32_t count);
  // A curve's values as a line strip over its length in resolution steps
  // (x the time, y the value): how curves draw themselves.
  static void DrawAnimCurve(const KAMOAnimCurve& curve, uint32_t resolution);
  // One vertex per pair of numeric arguments (an odd last one ignored), or
  // per pair of values of the table at argument 1.
  static void DrawLuaParams(KAMOLuaState& state, uint32_t primType);
  static void DrawLuaArray(KAMOLuaState& state, uint32_t primType);

  // Clips the infinite line through p along d to the rect (bounds included);
  // false when it misses.
  static bool ClipLineToRect(const RKMetaRect<float>& rect, const RKMetaVec2D<float>& p, const RKMetaVec2D<float>& d,
                             RKMetaVec2D<float>& e0, RKMetaVec2D<float>& e1);

 private:
  static void DrawEllipse(uint32_t primType, float x, float y, float xRadius, float yRadius, uint32_t steps);
  static void DrawLuaPoints(KAMOLuaState& state, uint32_t primType);
  // The arguments x, y, the radius (a circle) or both radii, and the steps,
  // drawn as the primitive: the one reader of the circle and ellipse calls.
  static void DrawLuaEllipse(KAMOLuaState& state, uint32_t primType, bool circle);

  static int _drawAnimCurve(lua_State* L);
  static int _drawBoxOutline(lua_State* L);
  static int _drawCircle(lua_State* L);
  static int _drawEllipse(lua_State* L);
  static int _drawLine(lua_State* L);
  static int _drawPoints(lua_State* L);
  static int _drawRay(lua_State* L);
  static int _drawRect(lua_State* L);
  static int _drawText(lua_State* L);
  static int _drawTexture(lua_State* L);
  static int _fillCircle(lua_State* L);
  static int _fillEllipse(lua_State* L);
  static int _fillFan(lua_State* L);
  static int _fillRect(lua_State* L);
};
