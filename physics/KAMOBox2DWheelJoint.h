// The wheel joint: a turning wheel on a suspension along an axis.
#pragma once

#include "physics/KAMOBox2DJoint.h"

// A suspension spring along the axis and a motor in degrees.
class KAMOBox2DWheelJoint : public KAMOBox2DMotorJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DWheelJoint)

 public:
  // Box2D's former defaults for the suspension.
  KAMOBox2DWheelJoint() { SetSpring(2.0f, 0.7f); }

  // At a world point with the suspension along a world axis; null, with a
  // logged message, when refused.
  static KAMOBox2DWheelJoint* Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB,
                                     const b2Vec2& anchor, const b2Vec2& axis, KAMOLuaState* state = nullptr);

  void RegisterInstanceMethods(KAMOLuaState& state) override;
  Scales GetScales() const override;

 protected:
  void ApplySpring(float stiffness, float damping) override;
};
