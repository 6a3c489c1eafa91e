// A physics world's debug drawing through the graphics device, in a real
// window under the virtual display, pixels read back.
#include <SDL.h>
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOShader.h"
#include "gfx/RGL.h"
#include "host/Baso.h"
#include "host/HostModules.h"
#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DWorld.h"
#include "tests/support/KAMOTestGfxWindow.h"

namespace {

class PhysicsDebugDrawTest : public KAMOTestGfxWindow {
 protected:
  void SetUp() override {
    KAMOTestGfxWindow::SetUp();
    if (HasFatalFailure()) return;
    // What a layer sets before it draws a world: world units are pixels,
    // y up from the bottom left.
    RKMatrix4 proj;
    proj.Scale(2.0f / kSize, 2.0f / kSize, 1);
    RKMatrix4 shift;
    shift.Translate(-1, -1, 0);
    proj.Append(shift);
    device->SetVertexTransform(KAMOGfxDevice::VIEW_TRANSFORM);
    device->SetVertexTransform(KAMOGfxDevice::PROJ_TRANSFORM, proj);

    world_ = new KAMOBox2DWorld();
    world_->RetainObject();
    // 8 units to the meter: a box of half extent 1 meter is 16 pixels wide.
    world_->SetUnitsToMeters(0.125f);
    KAMOBox2DBody* box = world_->AddBody(b2_staticBody, b2Vec2(16.0f, 16.0f));
    b2PolygonShape square;
    square.SetAsBox(1.0f, 1.0f);
    box->GetBody()->CreateFixture(&square, 0.0f);
  }
  void TearDown() override {
    if (world_) world_->ReleaseObject();
    KAMOTestGfxWindow::TearDown();
  }

  void draw() {
    rglClearColor(0, 0, 0, 1);
    rglClear(RGL_CLEAR_COLOR);
    world_->DrawDebug(*device);
    device->Flush();
  }
  // RGB of the pixel at window coordinates, y up.
  std::array<int, 3> at(int x, int y) {
    uint8_t rgba[4] = {0, 0, 0, 0};
    rglReadPixels(x, y, 1, 1, rgba);
    return {rgba[0], rgba[1], rgba[2]};
  }

  KAMOBox2DWorld* world_ = nullptr;
};

void expectColor(std::array<int, 3> got, std::array<int, 3> want, const char* where) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 3) << where << " channel " << i;
}

}  // namespace

// A static box is filled with half its colour at half cover and outlined in
// its colour, 16 units wide around (16, 16); the rest stays clear.
TEST_F(PhysicsDebugDrawTest, ShapesAreFilledAndOutlinedInWorldUnits) {
  draw();
  // Box2D draws static shapes in (0.5, 0.9, 0.5).
  expectColor(at(16, 16), {32, 57, 32}, "inside");
  // The left edge lies on x = 8, between two pixel columns.
  auto edge = at(8, 16)[1] > 200 ? at(8, 16) : at(7, 16);
  expectColor(edge, {128, 230, 128}, "left edge");
  expectColor(at(40, 40), {0, 0, 0}, "outside");
  EXPECT_FALSE(device->IsBlending()) << "blending is off after a solid shape";
  EXPECT_EQ(device->LogErrors(), 0u);
}

TEST_F(PhysicsDebugDrawTest, FlagsChooseWhatIsDrawn) {
  world_->SetDebugDrawFlags(0);
  draw();
  expectColor(at(16, 16), {0, 0, 0}, "nothing with no flags");
  world_->SetDebugDrawFlags(KAMOBox2DWorld::DEBUG_DRAW_SHAPES);
  // A circle of a moving body in another colour, 1 meter to the right.
  KAMOBox2DBody* ball = world_->AddBody(b2_dynamicBody, b2Vec2(40.0f, 40.0f));
  b2CircleShape circle;
  circle.m_radius = 0.5f;
  ball->GetBody()->CreateFixture(&circle, 1.0f);
  draw();
  expectColor(at(16, 16), {32, 57, 32}, "the box again");
  // Awake moving bodies: (0.9, 0.7, 0.7).
  expectColor(at(38, 40), {57, 45, 45}, "inside the ball");
  expectColor(at(36, 40), {230, 179, 179}, "the ball's edge");
}
