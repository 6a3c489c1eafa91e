// The weld joint.
#include "physics/KAMOBox2DWeldJoint.h"

#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DWorld.h"

// Joins the bodies at a world anchor converted to meters. Initialize records the bodies' current
// relative pose as the one the weld holds.
KAMOBox2DWeldJoint* KAMOBox2DWeldJoint::Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB,
                                               const b2Vec2& anchor, KAMOLuaState* state) {
  if (!CanJoin(world, bodyA, bodyB, state)) return nullptr;
  b2WeldJointDef def;
  def.Initialize(bodyA.GetBody(), bodyB.GetBody(), world.GetUnitsToMeters() * anchor);
  auto* joint = new KAMOBox2DWeldJoint();
  world.AdoptJoint(*joint, def, &bodyA, &bodyB);
  return joint;
}
