// The wheel joint; its spring and motor methods are the shared ones.
#include "physics/KAMOBox2DWheelJoint.h"

#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DWorld.h"

KAMOBox2DWheelJoint* KAMOBox2DWheelJoint::Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB,
                                                 const b2Vec2& anchor, const b2Vec2& axis, KAMOLuaState* state) {
  // Also refused, with a logged message, when CheckAxis rejects the axis.
  if (!CanJoin(world, bodyA, bodyB, state) || !kamo_box2d::CheckAxis(state, axis)) return nullptr;
  b2WheelJointDef def;
  // The anchor is scaled to meters, but the axis is passed unscaled because it is a direction.
  def.Initialize(bodyA.GetBody(), bodyB.GetBody(), world.GetUnitsToMeters() * anchor, axis);
  auto* joint = new KAMOBox2DWheelJoint();
  world.AdoptJoint(*joint, def, &bodyA, &bodyB);
  // Re-sends the spring settings held since the constructor (2 and 0.7) through SetSpring, now
  // that a Box2D joint exists for ApplySpring to write to.
  joint->SetSpring(joint->GetFrequency(), joint->GetDampingRatio());
  return joint;
}

// The scales used by the shared motor methods: degrees to radians, u squared, then u twice, plus
// the name used in messages. With u = 0.5 the numeric scales are 0.25, 0.5 and 0.5.
KAMOBox2DMotorJoint::Scales KAMOBox2DWheelJoint::GetScales() const {
  float u = GetUnitsToMeters();
  return {kBox2DDegToRad, u * u, u, u, "A maximum motor torque"};
}

// Takes stiffness and damping that are already converted and writes them straight to the Box2D
// wheel joint.
void KAMOBox2DWheelJoint::ApplySpring(float stiffness, float damping) {
  auto* joint = static_cast<b2WheelJoint*>(GetJoint());
  joint->SetStiffness(stiffness);
  joint->SetDamping(damping);
}

void KAMOBox2DWheelJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  // The shared motor methods are registered first. The names below then map wheel terms onto the
  // shared functions, for example getMaxMotorTorque onto _getMaxMotorForce.
  KAMOBox2DMotorJoint::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getJointTranslation", &_getJointPosition},
      {"getSpringDampingRatio", &_getDampingRatio},
      {"getMaxMotorTorque", &_getMaxMotorForce},
      {"getMotorTorque", &_getMotorForce},
      {"getSpringFrequencyHz", &_getFrequency},
      {"setMaxMotorTorque", &_setMaxMotorForce},
      {"setSpringDampingRatio", &_setDampingRatio},
      {"setSpringFrequencyHz", &_setFrequency},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}
