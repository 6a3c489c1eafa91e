/*
 * Draws Box2D's debug shapes on the graphics device. Each outline, fill or line becomes one
 * primitive whose vertices WritePoint scales from Box2D's meters into world units. Solid shapes
 * get a translucent fan fill first, then an opaque loop over the same vertices. Circles become
 * polygons of kCirclePoints vertices. Every Draw call returns at once unless Begin has set a
 * device.
 */
#include "physics/KAMOBox2DDebugDraw.h"

#include <cmath>

#include "gfx/KAMOGfxDevice.h"
#include "gfx/RGL.h"

void KAMOBox2DDebugDraw::WritePoint(float x, float y) {
  // Each vertex is multiplied by scale_ here, so callers pass Box2D's meters: with a scale of 32,
  // the point (1, 0.5) lands at (32, 16).
  device_->WriteVtx(x * scale_, y * scale_);
  device_->WriteFinalColor4b();
}

void KAMOBox2DDebugDraw::Loop(const b2Vec2* vertices, int count) {
  device_->BeginPrim(RGL_LINE_LOOP);
  for (int i = 0; i < count; ++i) WritePoint(vertices[i].x, vertices[i].y);
  device_->EndPrim();
}

void KAMOBox2DDebugDraw::Fan(const b2Vec2* vertices, int count) {
  // A fan from the first vertex fills a convex shape, and Box2D's polygons and the circle points
  // are convex.
  device_->BeginPrim(RGL_TRIANGLE_FAN);
  for (int i = 0; i < count; ++i) WritePoint(vertices[i].x, vertices[i].y);
  device_->EndPrim();
}

void KAMOBox2DDebugDraw::Line(const b2Vec2& p1, const b2Vec2& p2) {
  device_->BeginPrim(RGL_LINES);
  WritePoint(p1.x, p1.y);
  WritePoint(p2.x, p2.y);
  device_->EndPrim();
}

// Half the colour, half covering, over what lies beneath.
void KAMOBox2DDebugDraw::FillPen(const b2Color& color) {
  device_->SetBlendMode(RGL_SRC_ALPHA, RGL_ONE_MINUS_SRC_ALPHA);
  // Red (1, 0, 0) becomes (0.5, 0, 0, 0.5), so a fill tints what lies beneath rather than hiding
  // it.
  device_->SetPenColor(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, 0.5f);
}

void KAMOBox2DDebugDraw::LinePen(const b2Color& color) {
  // The outline is drawn opaque, with blending off, after the fill so that its edge stands out
  // over the fill.
  device_->DisableBlending();
  device_->SetPenColor(color.r, color.g, color.b, 1.0f);
}

void KAMOBox2DDebugDraw::CirclePoints(const b2Vec2& center, float radius, b2Vec2* points) {
  const float increment = 0.39269909f;
  float theta = 0.0f;
  // Theta starts at 0 and grows by the increment per point, so points[0] is center + (radius, 0)
  // and the following points run counterclockwise.
  for (int i = 0; i < kCirclePoints; ++i, theta += increment) {
    points[i] = center + radius * b2Vec2(std::cos(theta), std::sin(theta));
  }
}

void KAMOBox2DDebugDraw::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) {
  if (!device_) return;
  device_->SetPenColor(color.r, color.g, color.b, 1.0f);
  Loop(vertices, count);
}

void KAMOBox2DDebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) {
  if (!device_) return;
  FillPen(color);
  Fan(vertices, count);
  LinePen(color);
  Loop(vertices, count);
}

void KAMOBox2DDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
  if (!device_) return;
  // CirclePoints fills every entry of this stack array.
  b2Vec2 points[kCirclePoints];
  CirclePoints(center, radius, points);
  device_->SetPenColor(color.r, color.g, color.b, 1.0f);
  Loop(points, kCirclePoints);
}

void KAMOBox2DDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) {
  if (!device_) return;
  b2Vec2 points[kCirclePoints];
  CirclePoints(center, radius, points);
  FillPen(color);
  Fan(points, kCirclePoints);
  LinePen(color);
  Loop(points, kCirclePoints);
  // The radius along the axis shows the body's rotation; it uses the opaque pen that LinePen left
  // set.
  Line(center, center + radius * axis);
}

void KAMOBox2DDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
  if (!device_) return;
  device_->SetPenColor(color.r, color.g, color.b, 1.0f);
  Line(p1, p2);
}

// The body's axes, 0.4 meters long: x in red, y in green.
void KAMOBox2DDebugDraw::DrawTransform(const b2Transform& xf) {
  if (!device_) return;
  // This length is scaled by WritePoint like any other vertex, so at a scale of 32 each axis is
  // 12.8 world units long.
  const float axisLength = 0.4f;
  device_->SetPenColor(1.0f, 0.0f, 0.0f, 1.0f);
  Line(xf.p, xf.p + axisLength * xf.q.GetXAxis());
  device_->SetPenColor(0.0f, 1.0f, 0.0f, 1.0f);
  Line(xf.p, xf.p + axisLength * xf.q.GetYAxis());
}
