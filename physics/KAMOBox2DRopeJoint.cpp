// The rope joint, a Box2D distance joint, and its script functions.
#include "physics/KAMOBox2DRopeJoint.h"

#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DWorld.h"

// Builds a Box2D distance joint whose allowed length runs from 0 up to maxLength, so it acts as a
// rope. Lengths and anchors arrive in world units and are scaled to meters.
KAMOBox2DRopeJoint* KAMOBox2DRopeJoint::Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB,
                                               float maxLength, const b2Vec2& localAnchorA, const b2Vec2& localAnchorB,
                                               bool collideConnected, KAMOLuaState* state) {
  if (!CanJoin(world, bodyA, bodyB, state)) return nullptr;
  // A negative length is refused with a logged message. A length of 0 is accepted.
  if (!kamo_box2d::CheckNotNegative(state, "A rope length", maxLength)) return nullptr;
  float u = world.GetUnitsToMeters();
  // With a units-to-meters factor of 0.5, a maxLength of 4 becomes 2 m.
  float length = maxLength * u;
  b2DistanceJointDef def;
  def.bodyA = bodyA.GetBody();
  def.bodyB = bodyB.GetBody();
  // The anchors are in each body's own frame and are scaled the same way.
  def.localAnchorA = u * localAnchorA;
  def.localAnchorB = u * localAnchorB;
  def.collideConnected = collideConnected;
  def.length = length;
  def.minLength = 0.0f;
  def.maxLength = length;
  // Zero stiffness and damping leave no spring, so only the length range acts on the bodies.
  def.stiffness = 0.0f;
  def.damping = 0.0f;
  auto* joint = new KAMOBox2DRopeJoint();
  // The world makes the Box2D joint from def and takes its holds on the joint and both bodies.
  world.AdoptJoint(*joint, def, &bodyA, &bodyB);
  return joint;
}

// Returns EQUAL when the minimum reaches the maximum. Otherwise it returns AT_UPPER once the
// current length is within b2_linearSlop of the maximum, and INACTIVE below that. AT_LOWER is
// never returned.
uint32_t KAMOBox2DRopeJoint::GetLimitState() const {
  const b2DistanceJoint* joint = Box2D();
  if (joint->GetMinLength() >= joint->GetMaxLength()) return EQUAL;
  return joint->GetCurrentLength() >= joint->GetMaxLength() - b2_linearSlop ? AT_UPPER : INACTIVE;
}

// Divides by the factor to turn meters back into world units.
float KAMOBox2DRopeJoint::GetMaxLength() const { return Box2D()->GetMaxLength() / GetUnitsToMeters(); }

bool KAMOBox2DRopeJoint::SetMaxLength(float length, KAMOLuaState* state) {
  if (!kamo_box2d::CheckNotNegative(state, "A rope length", length)) return false;
  float value = length * GetUnitsToMeters();
  b2DistanceJoint* joint = Box2D();
  // The rest length and the maximum both take the new value, then the minimum is reset, so the
  // range stays from 0 to the new length.
  joint->SetLength(value);
  joint->SetMaxLength(value);
  joint->SetMinLength(0.0f);
  return true;
}

// The base joint methods are registered first, then the rope methods are added to the same table.
void KAMOBox2DRopeJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOBox2DJoint::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getLimitState", &_getLimitState},
      {"getMaxLength", &_getMaxLength},
      {"setMaxLength", &_setMaxLength},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getLimitState() -> 0 slack, 2 taut (3 when the rope cannot slacken)
int KAMOBox2DRopeJoint::_getLimitState(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRopeJoint, b2DistanceJoint)
  state.PushU32(self->GetLimitState());
  return 1;
}

// getMaxLength() -> length
int KAMOBox2DRopeJoint::_getMaxLength(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRopeJoint, b2DistanceJoint)
  state.PushFloat(self->GetMaxLength());
  return 1;
}

// setMaxLength(length): 0 or more
int KAMOBox2DRopeJoint::_setMaxLength(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRopeJoint, b2DistanceJoint)
  KAMOBox2DArgs args(state);
  float length = args.Num(2, 0.0f);
  // On invalid arguments the joint is left unchanged. A negative length is logged by SetMaxLength.
  // The script gets no result either way.
  if (args.Valid()) self->SetMaxLength(length, &state);
  return 0;
}
