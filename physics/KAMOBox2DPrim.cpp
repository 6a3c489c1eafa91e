// The physics wrappers' shared base, the reader of their number arguments
// and the checks of what scripts hand to Box2D.
#include "physics/KAMOBox2DPrim.h"

#include <cmath>

#include "physics/KAMOBox2DWorld.h"
#include "script/KAMOLogMgr.h"

float KAMOBox2DPrim::GetUnitsToMeters() const { return world_ ? world_->GetUnitsToMeters() : 1.0f; }

float KAMOBox2DArgs::Num(int index, float fallback) {
  float value = state_.GetFloat(index, fallback);
  if (!std::isfinite(value) && bad_ == 0) bad_ = index;
  return value;
}

bool KAMOBox2DArgs::Valid() {
  if (bad_ == 0) return true;
  kamo_log(&state_, KAMOBox2D_NotFinite_D, bad_);
  return false;
}

namespace kamo_box2d {

namespace {

constexpr float kWeldDistance = 0.5f * b2_linearSlop;

// Box2D's hull of the points (its own gift wrapping, welding included), so
// a polygon is refused exactly when Box2D would find it degenerate. Answers
// the hull's vertex count; 0 when the wrapping does not close.
int wrapHull(const b2Vec2* vertices, int count, b2Vec2* hullOut) {
  b2Vec2 ps[b2_maxPolygonVertices];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    bool unique = true;
    for (int j = 0; j < n; ++j) {
      if (b2DistanceSquared(vertices[i], ps[j]) < kWeldDistance * kWeldDistance) {
        unique = false;
        break;
      }
    }
    if (unique) ps[n++] = vertices[i];
  }
  if (n < 3) return n;
  int i0 = 0;
  float x0 = ps[0].x;
  for (int i = 1; i < n; ++i) {
    if (ps[i].x > x0 || (ps[i].x == x0 && ps[i].y < ps[i0].y)) {
      i0 = i;
      x0 = ps[i].x;
    }
  }
  int hull[b2_maxPolygonVertices];
  int m = 0;
  int ih = i0;
  for (;;) {
    if (m >= n) return 0;  // would not close: refuse rather than loop
    hull[m] = ih;
    int ie = 0;
    for (int j = 1; j < n; ++j) {
      if (ie == ih) {
        ie = j;
        continue;
      }
      b2Vec2 r = ps[ie] - ps[hull[m]];
      b2Vec2 v = ps[j] - ps[hull[m]];
      float c = b2Cross(r, v);
      if (c < 0.0f) ie = j;
      if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) ie = j;
    }
    ++m;
    ih = ie;
    if (ie == i0) break;
  }
  for (int i = 0; i < m; ++i) hullOut[i] = ps[hull[i]];
  return m;
}

// Twice the area of the hull, formed as Box2D forms it.
float hullArea(const b2Vec2* vs, int count) {
  float area = 0.0f;
  for (int i = 0; i < count; ++i) {
    b2Vec2 e1 = vs[i] - vs[0];
    b2Vec2 e2 = (i + 1 < count ? vs[i + 1] : vs[0]) - vs[0];
    area += 0.5f * b2Cross(e1, e2);
  }
  return area;
}

}  // namespace

bool CheckNotNegative(KAMOLuaState* state, const char* what, float value) {
  if (value >= 0.0f) return true;
  kamo_log(state, KAMOBox2D_BadValue_SSF, what, "0 or more", static_cast<double>(value));
  return false;
}

bool CheckLimits(KAMOLuaState* state, float lower, float upper) {
  if (lower <= upper) return true;
  kamo_log(state, KAMOBox2D_InvertedLimits_FF, static_cast<double>(lower), static_cast<double>(upper));
  return false;
}

bool CheckAxis(KAMOLuaState* state, const b2Vec2& axis) {
  if (axis.x * axis.x + axis.y * axis.y > b2_epsilon * b2_epsilon) return true;
  kamo_log(state, KAMOBox2DWorld_JointRefused_S, "the axis has no length");
  return false;
}

bool CheckPolygon(KAMOLuaState* state, const b2Vec2* vertices, int count) {
  b2Vec2 hull[b2_maxPolygonVertices];
  int m = count >= 3 && count <= b2_maxPolygonVertices ? wrapHull(vertices, count, hull) : 0;
  bool sound = m >= 3;
  for (int i = 0; sound && i < m; ++i) {
    sound = b2DistanceSquared(hull[i], hull[(i + 1) % m]) > b2_epsilon * b2_epsilon;
  }
  // A margin over Box2D's own bound: its mass computation forms the area in
  // a slightly different order.
  if (sound && hullArea(hull, m) > 4.0f * b2_epsilon) return true;
  kamo_log(state, KAMOBox2DBody_BadShape_S, "the polygon's vertices enclose no area (coincident or collinear points)");
  return false;
}

bool CheckChain(KAMOLuaState* state, const b2Vec2* vertices, int count, bool loop) {
  if (loop && count < 3) {
    kamo_log(state, KAMOBox2DBody_BadShape_S, "a closed chain needs at least 3 vertices");
    return false;
  }
  int segments = loop ? count : count - 1;
  for (int i = 0; i < segments; ++i) {
    if (b2DistanceSquared(vertices[i], vertices[(i + 1) % count]) <= b2_linearSlop * b2_linearSlop) {
      kamo_log(state, KAMOBox2DBody_BadShape_S, "neighbouring chain vertices coincide");
      return false;
    }
  }
  return true;
}

}  // namespace kamo_box2d
