// The distance joint and its script functions.
#include "physics/KAMOBox2DDistanceJoint.h"

#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DWorld.h"

// Both checks run before anything is built, so a refusal leaves no joint behind. CheckSpring logs
// and refuses a negative frequency or damping ratio, and CanJoin refuses a locked world, a dead
// body, a body of another world or the same body twice.
KAMOBox2DDistanceJoint* KAMOBox2DDistanceJoint::Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA,
                                                       KAMOBox2DBody& bodyB, const b2Vec2& anchorA,
                                                       const b2Vec2& anchorB, float frequency, float dampingRatio,
                                                       bool collideConnected, KAMOLuaState* state) {
  if (!CanJoin(world, bodyA, bodyB, state) || !CheckSpring(frequency, dampingRatio, state)) return nullptr;
  float u = world.GetUnitsToMeters();
  b2DistanceJointDef def;
  // The anchors are scaled from world units to Box2D meters, and Initialize sets the rest length
  // to their distance: at 0.1 meters a unit, anchors (0, 0) and (30, 40) become (0, 0) and (3, 4),
  // a length of 5 meters.
  def.Initialize(bodyA.GetBody(), bodyB.GetBody(), u * anchorA, u * anchorB);
  def.collideConnected = collideConnected;
  auto* joint = new KAMOBox2DDistanceJoint();
  world.AdoptJoint(*joint, def, &bodyA, &bodyB);
  // SetSpring only reaches Box2D once the wrapper holds its joint, so it follows AdoptJoint. It
  // also sets the limits that make the joint rigid or springy.
  joint->SetSpring(frequency, dampingRatio);
  return joint;
}

// Converts meters back to world units: 5 meters at 0.1 meters a unit reads as 50.
float KAMOBox2DDistanceJoint::GetLength() const { return Box2D()->GetLength() / GetUnitsToMeters(); }

void KAMOBox2DDistanceJoint::SetLength(float length) {
  Box2D()->SetLength(length * GetUnitsToMeters());
  // Re-applying the spring moves a rigid joint's equal minimum and maximum to the new length.
  // Without it the old limits would keep holding the old distance.
  SetSpring(GetFrequency(), GetDampingRatio());
}

void KAMOBox2DDistanceJoint::ApplySpring(float stiffness, float damping) {
  b2DistanceJoint* joint = Box2D();
  joint->SetStiffness(stiffness);
  joint->SetDamping(damping);
  // Box2D springs only between distinct limits; without one the length holds.
  if (GetFrequency() > 0.0f) {
    // With a frequency, the limits open from zero to the largest float, so the spring can stretch
    // and compress freely.
    joint->SetMinLength(0.0f);
    joint->SetMaxLength(b2_maxFloat);
  } else {
    // Without a frequency, both limits equal the rest length, which pins the distance between the
    // anchors.
    joint->SetMinLength(joint->GetLength());
    joint->SetMaxLength(joint->GetLength());
  }
}

void KAMOBox2DDistanceJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOBox2DJoint::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getDampingRatio", &_getDampingRatio},
      {"getFrequency", &_getFrequency},
      {"getLength", &_getLength},
      {"setDampingRatio", &_setDampingRatio},
      {"setFrequency", &_setFrequency},
      {"setLength", &_setLength},
      {nullptr, nullptr},
  };
  // The entries land in the table the base registration filled, adding the spring accessors that
  // the base class defines.
  luaL_register(state, nullptr, methods);
}

// getLength() -> length
int KAMOBox2DDistanceJoint::_getLength(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DDistanceJoint, b2DistanceJoint)
  state.PushFloat(self->GetLength());
  return 1;
}

// setLength(length)
int KAMOBox2DDistanceJoint::_setLength(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DDistanceJoint, b2DistanceJoint)
  KAMOBox2DArgs args(state);
  // Argument 1 is the joint itself. A non-number makes Valid false and leaves the length
  // unchanged; zero passes as given.
  float length = args.Num(2, 0.0f);
  if (args.Valid()) self->SetLength(length);
  return 0;
}
