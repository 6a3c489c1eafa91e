// The prismatic joint: body B slides along an axis of body A.
#pragma once

#include "physics/KAMOBox2DJoint.h"

// Lengths and speeds in world units; a motor force and limits.
class KAMOBox2DPrismaticJoint : public KAMOBox2DMotorJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DPrismaticJoint)

 public:
  // At a world point along a world axis; null, with a logged message, when
  // refused.
  static KAMOBox2DPrismaticJoint* Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB,
                                         const b2Vec2& anchor, const b2Vec2& axis, KAMOLuaState* state = nullptr);

  void RegisterInstanceMethods(KAMOLuaState& state) override;
  Scales GetScales() const override;
};
