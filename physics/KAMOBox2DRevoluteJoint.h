// The revolute joint: the bodies turn about a shared point.
#pragma once

#include "physics/KAMOBox2DJoint.h"

// Angles in degrees; a motor torque and limits.
class KAMOBox2DRevoluteJoint : public KAMOBox2DMotorJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DRevoluteJoint)

 public:
  // About a world point; null, with a logged message, when refused.
  static KAMOBox2DRevoluteJoint* Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB,
                                        const b2Vec2& anchor, KAMOLuaState* state = nullptr);

  void RegisterInstanceMethods(KAMOLuaState& state) override;
  Scales GetScales() const override;
};
