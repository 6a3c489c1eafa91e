// The prismatic joint; its motor and limit methods are the shared ones.
#include "physics/KAMOBox2DPrismaticJoint.h"

#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DWorld.h"

KAMOBox2DPrismaticJoint* KAMOBox2DPrismaticJoint::Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA,
                                                         KAMOBox2DBody& bodyB, const b2Vec2& anchor, const b2Vec2& axis,
                                                         KAMOLuaState* state) {
  // The axis must have a length before Initialize, which normalises it. It is only a direction, so
  // it is not scaled by u, while the anchor is.
  if (!CanJoin(world, bodyA, bodyB, state) || !kamo_box2d::CheckAxis(state, axis)) return nullptr;
  b2PrismaticJointDef def;
  def.Initialize(bodyA.GetBody(), bodyB.GetBody(), world.GetUnitsToMeters() * anchor, axis);
  auto* joint = new KAMOBox2DPrismaticJoint();
  world.AdoptJoint(*joint, def, &bodyA, &bodyB);
  return joint;
}

KAMOBox2DMotorJoint::Scales KAMOBox2DPrismaticJoint::GetScales() const {
  // A sliding kind scales everything by u: with u = 0.1, a motor speed of 20 units per second
  // becomes 2 meters per second and a limit of 50 becomes 5.
  float u = GetUnitsToMeters();
  return {u, u, u, u, "A maximum motor force"};
}

void KAMOBox2DPrismaticJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOBox2DMotorJoint::RegisterInstanceMethods(state);
  // Added after the shared motor methods. The entries below give the shared position and force
  // accessors their sliding names.
  RegisterLimitMethods(state);
  static const luaL_Reg methods[] = {
      {"getJointTranslation", &_getJointPosition},
      {"getMotorForce", &_getMotorForce},
      {"setMaxMotorForce", &_setMaxMotorForce},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}
