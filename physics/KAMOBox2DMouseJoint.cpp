// The mouse joint and its script functions.
#include "physics/KAMOBox2DMouseJoint.h"

#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DWorld.h"

// Every check runs before the joint is made, so a refusal leaves the world untouched. Positions
// and forces scale by u: with u = 0.1, a target at (50, 20) becomes (5, 2) meters and a maximum
// force of 300 becomes 30.
KAMOBox2DMouseJoint* KAMOBox2DMouseJoint::Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB,
                                                 const b2Vec2& target, float maxForce, float frequency,
                                                 float dampingRatio, KAMOLuaState* state) {
  if (!CanJoin(world, bodyA, bodyB, state)) return nullptr;
  float u = world.GetUnitsToMeters();
  b2MouseJointDef def;
  def.bodyA = bodyA.GetBody();
  def.bodyB = bodyB.GetBody();
  def.target = u * target;
  def.maxForce = maxForce * u;
  if (!kamo_box2d::CheckNotNegative(state, "A maximum force", maxForce) ||
      !CheckSpring(frequency, dampingRatio, state)) {
    return nullptr;
  }
  // Turns hertz and damping ratio into the stiffness and damping Box2D takes, from the masses the
  // two bodies have now.
  b2LinearStiffness(def.stiffness, def.damping, frequency, dampingRatio, def.bodyA, def.bodyB);
  auto* joint = new KAMOBox2DMouseJoint();
  world.AdoptJoint(*joint, def, &bodyA, &bodyB);
  // Kept after the joint is adopted, so getFrequency and getDampingRatio answer the values given
  // rather than Box2D's.
  joint->SetSpring(frequency, dampingRatio);
  return joint;
}

// Divides by u, undoing the multiplication in Create and SetMaxForce: with u = 0.1, Box2D's 30
// reads back as 300.
float KAMOBox2DMouseJoint::GetMaxForce() const { return Box2D()->GetMaxForce() / GetUnitsToMeters(); }

bool KAMOBox2DMouseJoint::SetMaxForce(float force, KAMOLuaState* state) {
  // A negative force is refused before Box2D sees it, and the old maximum stays in place.
  if (!kamo_box2d::CheckNotNegative(state, "A maximum force", force)) return false;
  Box2D()->SetMaxForce(force * GetUnitsToMeters());
  return true;
}

b2Vec2 KAMOBox2DMouseJoint::GetTarget() const { return kamo_box2d::ToUnits(Box2D()->GetTarget(), GetUnitsToMeters()); }

void KAMOBox2DMouseJoint::SetTarget(const b2Vec2& target) { Box2D()->SetTarget(GetUnitsToMeters() * target); }

void KAMOBox2DMouseJoint::ApplySpring(float stiffness, float damping) {
  Box2D()->SetStiffness(stiffness);
  Box2D()->SetDamping(damping);
}

// The base methods come first. Then come the base's spring accessors, which this kind registers
// because it takes a spring, and then the mouse joint's own.
void KAMOBox2DMouseJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOBox2DJoint::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getDampingRatio", &_getDampingRatio},
      {"getFrequency", &_getFrequency},
      {"getMaxForce", &_getMaxForce},
      {"getTarget", &_getTarget},
      {"setDampingRatio", &_setDampingRatio},
      {"setFrequency", &_setFrequency},
      {"setMaxForce", &_setMaxForce},
      {"setTarget", &_setTarget},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getMaxForce() -> force
int KAMOBox2DMouseJoint::_getMaxForce(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DMouseJoint, b2MouseJoint)
  state.PushFloat(self->GetMaxForce());
  return 1;
}

// getTarget() -> x, y
int KAMOBox2DMouseJoint::_getTarget(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DMouseJoint, b2MouseJoint)
  kamo_box2d::PushVec(state, self->GetTarget());
  return 2;
}

// setMaxForce(force): 0 or more
int KAMOBox2DMouseJoint::_setMaxForce(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DMouseJoint, b2MouseJoint)
  KAMOBox2DArgs args(state);
  // A missing argument reads as 0; a non-finite one makes Valid log and skip the call.
  float force = args.Num(2, 0.0f);
  if (args.Valid()) self->SetMaxForce(force, &state);
  return 0;
}

// setTarget(x, y)
int KAMOBox2DMouseJoint::_setTarget(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DMouseJoint, b2MouseJoint)
  KAMOBox2DArgs args(state);
  // Each missing coordinate reads as 0, so setTarget() with no arguments moves the target to the
  // origin.
  b2Vec2 target = args.Vec(2);
  if (args.Valid()) self->SetTarget(target);
  return 0;
}
