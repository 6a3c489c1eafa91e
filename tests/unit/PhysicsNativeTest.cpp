// The physics classes driven from native code alone, in world units, as a
// game's native part would use them: bodies, fixtures and joints that the
// world makes and steps without a script call.
#include <gtest/gtest.h>

#include "host/Baso.h"
#include "host/HostModules.h"
#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DDistanceJoint.h"
#include "physics/KAMOBox2DFixture.h"
#include "physics/KAMOBox2DWorld.h"

namespace {

class PhysicsNativeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baso_app_initialize();
    baso_create_context();
    host_init_modules();
    world_ = new KAMOBox2DWorld();
    world_->RetainObject();
    // 10 units to the meter, gravity pointing down the y axis.
    ASSERT_TRUE(world_->SetUnitsToMeters(0.1f));
    world_->SetGravity(b2Vec2(0.0f, -100.0f));
  }
  void TearDown() override {
    world_->ReleaseObject();
    baso_app_finalize();
  }

  // A dynamic ball of the radius at the point, its mass from its density.
  KAMOBox2DBody* AddBall(const b2Vec2& position, float radius) {
    KAMOBox2DBody* body = world_->AddBody(b2_dynamicBody, position);
    KAMOBox2DFixture* fixture = body ? body->AddCircle(b2Vec2(0.0f, 0.0f), radius) : nullptr;
    if (!fixture) return nullptr;
    EXPECT_TRUE(fixture->SetDensity(1.0f));
    body->ResetMassData();
    return body;
  }

  void Step(int steps) {
    for (int i = 0; i < steps; ++i) world_->Step(1.0f / 60.0f);
  }

  KAMOBox2DWorld* world_ = nullptr;
};

TEST_F(PhysicsNativeTest, ABodyFallsUnderGravityInWorldUnits) {
  KAMOBox2DBody* ball = AddBall(b2Vec2(0.0f, 100.0f), 5.0f);
  ASSERT_NE(ball, nullptr);
  EXPECT_FLOAT_EQ(ball->GetPosition().y, 100.0f);
  Step(60);
  // About g t^2 / 2 = 50 units after a second (the solver lags a little).
  EXPECT_NEAR(ball->GetPosition().y, 50.0f, 2.0f);
  EXPECT_NEAR(ball->GetLinearVelocity().y, -100.0f, 1.0f);
  EXPECT_FLOAT_EQ(ball->GetPosition().x, 0.0f);
}

TEST_F(PhysicsNativeTest, ADistanceJointKeepsItsLengthWhileTheBodySwings) {
  KAMOBox2DBody* anchor = world_->AddBody(b2_staticBody, b2Vec2(0.0f, 0.0f));
  KAMOBox2DBody* ball = AddBall(b2Vec2(30.0f, 0.0f), 2.0f);
  ASSERT_NE(anchor, nullptr);
  ASSERT_NE(ball, nullptr);
  auto* joint = KAMOBox2DDistanceJoint::Create(*world_, *anchor, *ball, b2Vec2(0.0f, 0.0f), b2Vec2(30.0f, 0.0f));
  ASSERT_NE(joint, nullptr);
  EXPECT_NEAR(joint->GetLength(), 30.0f, 1e-3f);
  Step(45);
  b2Vec2 position = ball->GetPosition();
  EXPECT_LT(position.y, -10.0f) << "the ball swung down";
  EXPECT_NEAR(position.Length(), 30.0f, 0.5f) << "at the joint's length from the anchor";
  EXPECT_NEAR(joint->GetLength(), 30.0f, 1e-3f);
}

TEST_F(PhysicsNativeTest, RefusedJointsAreNullAndMakeNothing) {
  KAMOBox2DBody* ball = AddBall(b2Vec2(0.0f, 0.0f), 1.0f);
  KAMOBox2DBody* other = AddBall(b2Vec2(10.0f, 0.0f), 1.0f);
  ASSERT_NE(ball, nullptr);
  ASSERT_NE(other, nullptr);
  struct Case {
    const char* name;
    KAMOBox2DBody* bodyB;
    float frequency;
  };
  for (const Case& c : {Case{"both ends the same body", ball, 0.0f}, Case{"a negative frequency", other, -1.0f}}) {
    EXPECT_EQ(KAMOBox2DDistanceJoint::Create(*world_, *ball, *c.bodyB, b2Vec2(0, 0), b2Vec2(10, 0), c.frequency),
              nullptr)
        << c.name;
  }
  EXPECT_EQ(world_->GetBox2DWorld().GetJointCount(), 0);
  EXPECT_EQ(ball->AddCircle(b2Vec2(0, 0), -1.0f), nullptr) << "a negative radius";
}

}  // namespace
