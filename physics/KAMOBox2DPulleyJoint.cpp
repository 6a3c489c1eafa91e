// The pulley joint and its script functions.
#include "physics/KAMOBox2DPulleyJoint.h"

#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DWorld.h"
#include "script/KAMOLogMgr.h"

KAMOBox2DPulleyJoint* KAMOBox2DPulleyJoint::Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB,
                                                   const b2Vec2& groundA, const b2Vec2& groundB, const b2Vec2& anchorA,
                                                   const b2Vec2& anchorB, float ratio, float lengthA, float lengthB,
                                                   KAMOLuaState* state) {
  if (!CanJoin(world, bodyA, bodyB, state)) return nullptr;
  float u = world.GetUnitsToMeters();
  // The test is negated so that a NaN ratio, which fails every comparison, is refused along with 0
  // and negatives.
  if (!(ratio > b2_epsilon)) {
    kamo_log(state, KAMOBox2D_BadValue_SSF, "A pulley ratio", "above 0", static_cast<double>(ratio));
    return nullptr;
  }
  // Both lengths are checked before the def is built, so a refusal makes nothing.
  if (!kamo_box2d::CheckNotNegative(state, "A pulley length", lengthA) ||
      !kamo_box2d::CheckNotNegative(state, "A pulley length", lengthB)) {
    return nullptr;
  }
  b2PulleyJointDef def;
  // Every point goes from world units to meters. Initialize also works out both lengths from these
  // points.
  def.Initialize(bodyA.GetBody(), bodyB.GetBody(), u * groundA, u * groundB, u * anchorA, u * anchorB, ratio);
  // The given lengths then replace those, scaled by u: with u = 0.1, a length of 40 becomes 4
  // meters.
  def.lengthA = lengthA * u;
  def.lengthB = lengthB * u;
  auto* joint = new KAMOBox2DPulleyJoint();
  world.AdoptJoint(*joint, def, &bodyA, &bodyB);
  return joint;
}

// Meters back to world units, dividing each coordinate by u.
b2Vec2 KAMOBox2DPulleyJoint::GetGroundAnchorA() const {
  return kamo_box2d::ToUnits(Box2D()->GetGroundAnchorA(), GetUnitsToMeters());
}

b2Vec2 KAMOBox2DPulleyJoint::GetGroundAnchorB() const {
  return kamo_box2d::ToUnits(Box2D()->GetGroundAnchorB(), GetUnitsToMeters());
}

// Answers the distance now between the ground anchor and the body's anchor, not the length set in
// Create, in world units.
float KAMOBox2DPulleyJoint::GetLengthA() const { return Box2D()->GetCurrentLengthA() / GetUnitsToMeters(); }

float KAMOBox2DPulleyJoint::GetLengthB() const { return Box2D()->GetCurrentLengthB() / GetUnitsToMeters(); }

// A ratio has no units, so it is answered as Box2D holds it.
float KAMOBox2DPulleyJoint::GetRatio() const { return Box2D()->GetRatio(); }

void KAMOBox2DPulleyJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  // The pulley has no spring or motor, so only the base methods come before its own.
  KAMOBox2DJoint::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getGroundAnchorA", &_getGroundAnchorA},
      {"getGroundAnchorB", &_getGroundAnchorB},
      {"getLength1", &_getLength1},
      {"getLength2", &_getLength2},
      {"getRatio", &_getRatio},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getGroundAnchorA() -> x, y
int KAMOBox2DPulleyJoint::_getGroundAnchorA(lua_State* L) {
  // Returns 2 for the x and y pushed. Like every function here, it returns 0 with message 13 when
  // the Box2D joint has gone.
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPulleyJoint, b2PulleyJoint)
  kamo_box2d::PushVec(state, self->GetGroundAnchorA());
  return 2;
}

// getGroundAnchorB() -> x, y
int KAMOBox2DPulleyJoint::_getGroundAnchorB(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPulleyJoint, b2PulleyJoint)
  kamo_box2d::PushVec(state, self->GetGroundAnchorB());
  return 2;
}

// getLength1() -> the present length from ground anchor A to body A's anchor
int KAMOBox2DPulleyJoint::_getLength1(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPulleyJoint, b2PulleyJoint)
  state.PushFloat(self->GetLengthA());
  return 1;
}

// getLength2() -> the present length on side B
int KAMOBox2DPulleyJoint::_getLength2(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPulleyJoint, b2PulleyJoint)
  state.PushFloat(self->GetLengthB());
  return 1;
}

// getRatio() -> ratio
int KAMOBox2DPulleyJoint::_getRatio(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPulleyJoint, b2PulleyJoint)
  state.PushFloat(self->GetRatio());
  return 1;
}
