/*
 * Declares Box2D's debug-draw adapter. Begin stores the device and scale for the drawing calls
 * that follow, and End clears the device so that later calls draw nothing.
 */
#pragma once

#include <box2d/box2d.h>

class KAMOGfxDevice;

// Box2D's debug drawing through the graphics device: lines and translucent
// fills in world units (Box2D's meters times the scale).
class KAMOBox2DDebugDraw : public b2Draw {
 public:
  // The number of vertices per circle outline and fill; CirclePoints writes exactly this many.
  static constexpr int kCirclePoints = 16;

  // The device is stored as a pointer, not owned, so it must stay alive until End.
  void Begin(KAMOGfxDevice& device, float scale) {
    device_ = &device;
    scale_ = scale;
  }
  void End() { device_ = nullptr; }

  void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) override;
  void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) override;
  void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
  void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
  void DrawTransform(const b2Transform& xf) override;
  // Points are not drawn.
  void DrawPoint(const b2Vec2&, float, const b2Color&) override {}

 private:
  void WritePoint(float x, float y);
  void Loop(const b2Vec2* vertices, int count);
  void Fan(const b2Vec2* vertices, int count);
  void Line(const b2Vec2& p1, const b2Vec2& p2);
  void FillPen(const b2Color& color);
  void LinePen(const b2Color& color);
  static void CirclePoints(const b2Vec2& center, float radius, b2Vec2* points);

  KAMOGfxDevice* device_ = nullptr;
  // Multiplies every vertex; 1 leaves Box2D's meters as they are.
  float scale_ = 1.0f;
};
