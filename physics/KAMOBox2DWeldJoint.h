// The weld joint: holds two bodies together.
#pragma once

#include "physics/KAMOBox2DJoint.h"

// No methods beyond those of every joint.
class KAMOBox2DWeldJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DWeldJoint)

 public:
  // At a world point; null, with a logged message, when refused.
  static KAMOBox2DWeldJoint* Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB,
                                    const b2Vec2& anchor, KAMOLuaState* state = nullptr);
};
