// The friction joint and its script functions.
#include "physics/KAMOBox2DFrictionJoint.h"

#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DWorld.h"

KAMOBox2DFrictionJoint* KAMOBox2DFrictionJoint::Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA,
                                                       KAMOBox2DBody& bodyB, const b2Vec2& anchor, float maxForce,
                                                       float maxTorque, KAMOLuaState* state) {
  // The bodies are checked first, then the two limits, each logging its own refusal. Nothing is
  // created when any check fails.
  if (!CanJoin(world, bodyA, bodyB, state)) return nullptr;
  if (!kamo_box2d::CheckNotNegative(state, "A maximum force", maxForce) ||
      !kamo_box2d::CheckNotNegative(state, "A maximum torque", maxTorque)) {
    return nullptr;
  }
  float u = world.GetUnitsToMeters();
  b2FrictionJointDef def;
  // A force scales by the meters per unit and a torque by its square. At 0.1 meters a unit, a
  // maximum force of 100 becomes 10 and a maximum torque of 100 becomes 1 in Box2D's units.
  def.maxForce = maxForce * u;
  def.maxTorque = maxTorque * u * u;
  // Initialize takes the single anchor in meters and turns it into a local anchor on each body.
  def.Initialize(bodyA.GetBody(), bodyB.GetBody(), u * anchor);
  auto* joint = new KAMOBox2DFrictionJoint();
  world.AdoptJoint(*joint, def, &bodyA, &bodyB);
  return joint;
}

// Divides the meters back out: 10 in Box2D reads as 100 at 0.1 meters a unit.
float KAMOBox2DFrictionJoint::GetMaxForce() const { return Box2D()->GetMaxForce() / GetUnitsToMeters(); }

float KAMOBox2DFrictionJoint::GetMaxTorque() const {
  float u = GetUnitsToMeters();
  // Torque divides by the square of the scale, so 1 in Box2D reads as 100 at 0.1 meters a unit.
  return Box2D()->GetMaxTorque() / (u * u);
}

bool KAMOBox2DFrictionJoint::SetMaxForce(float force, KAMOLuaState* state) {
  // A negative value is logged and refused before Box2D is touched, so the old maximum stays.
  if (!kamo_box2d::CheckNotNegative(state, "A maximum force", force)) return false;
  Box2D()->SetMaxForce(force * GetUnitsToMeters());
  return true;
}

bool KAMOBox2DFrictionJoint::SetMaxTorque(float torque, KAMOLuaState* state) {
  // The same check applies here, then the torque is scaled by the square of the meters per unit on
  // its way in.
  if (!kamo_box2d::CheckNotNegative(state, "A maximum torque", torque)) return false;
  float u = GetUnitsToMeters();
  Box2D()->SetMaxTorque(torque * u * u);
  return true;
}

void KAMOBox2DFrictionJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOBox2DJoint::RegisterInstanceMethods(state);
  // These entries are added to the base joint table after the base methods.
  static const luaL_Reg methods[] = {
      {"_getMaxForce", &_getMaxForce},
      {"_getMaxTorque", &_getMaxTorque},
      {"_setMaxForce", &_setMaxForce},
      {"_setMaxTorque", &_setMaxTorque},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// _getMaxForce() -> force
int KAMOBox2DFrictionJoint::_getMaxForce(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DFrictionJoint, b2FrictionJoint)
  state.PushFloat(self->GetMaxForce());
  return 1;
}

// _getMaxTorque() -> torque
int KAMOBox2DFrictionJoint::_getMaxTorque(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DFrictionJoint, b2FrictionJoint)
  state.PushFloat(self->GetMaxTorque());
  return 1;
}

// _setMaxForce(force): 0 or more
int KAMOBox2DFrictionJoint::_setMaxForce(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DFrictionJoint, b2FrictionJoint)
  KAMOBox2DArgs args(state);
  // A non-number makes Valid false and changes nothing. A valid number still goes through the
  // negative check in SetMaxForce.
  float force = args.Num(2, 0.0f);
  if (args.Valid()) self->SetMaxForce(force, &state);
  return 0;
}

// _setMaxTorque(torque): 0 or more
int KAMOBox2DFrictionJoint::_setMaxTorque(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DFrictionJoint, b2FrictionJoint)
  KAMOBox2DArgs args(state);
  // The same pattern applies: argument 2 is read, and SetMaxTorque does the sign check and the
  // scaling.
  float torque = args.Num(2, 0.0f);
  if (args.Valid()) self->SetMaxTorque(torque, &state);
  return 0;
}
