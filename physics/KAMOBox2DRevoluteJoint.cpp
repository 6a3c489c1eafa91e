// The revolute joint; its motor and limit methods are the shared ones.
#include "physics/KAMOBox2DRevoluteJoint.h"

#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DWorld.h"

KAMOBox2DRevoluteJoint* KAMOBox2DRevoluteJoint::Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA,
                                                       KAMOBox2DBody& bodyB, const b2Vec2& anchor,
                                                       KAMOLuaState* state) {
  if (!CanJoin(world, bodyA, bodyB, state)) return nullptr;
  b2RevoluteJointDef def;
  // Only the anchor converts to meters; a revolute joint has no axis.
  def.Initialize(bodyA.GetBody(), bodyB.GetBody(), world.GetUnitsToMeters() * anchor);
  auto* joint = new KAMOBox2DRevoluteJoint();
  world.AdoptJoint(*joint, def, &bodyA, &bodyB);
  return joint;
}

KAMOBox2DMotorJoint::Scales KAMOBox2DRevoluteJoint::GetScales() const {
  // Speeds, limits and the angle convert from degrees. A torque is a force times a length, so it
  // scales by u twice: with u = 0.1, a maximum torque of 1000 becomes 10.
  float u = GetUnitsToMeters();
  return {kBox2DDegToRad, u * u, kBox2DDegToRad, kBox2DDegToRad, "A maximum motor torque"};
}

void KAMOBox2DRevoluteJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOBox2DMotorJoint::RegisterInstanceMethods(state);
  // The shared position and force accessors take their turning names below.
  RegisterLimitMethods(state);
  static const luaL_Reg methods[] = {
      {"getJointAngle", &_getJointPosition},
      {"getMotorTorque", &_getMotorForce},
      {"setMaxMotorTorque", &_setMaxMotorForce},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}
