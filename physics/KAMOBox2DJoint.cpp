// The joint base: life in the world, the methods of every kind, and the
// shared spring, motor and limit accessors with their script functions.
#include "physics/KAMOBox2DJoint.h"

#include <cmath>

#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DWorld.h"
#include "script/KAMOLogMgr.h"
#include "sim/KAMOSim.h"

// Box2D reports reaction and motor forces as the last impulse times this inverse step, so a step
// of 1/60 second gives 60. With no sim, or a step that is not above zero, it returns 0, and those
// forces read as zero.
float kamo_box2d_inv_step() {
  KAMOSim* sim = KAMOSim::Get();
  double step = sim ? sim->GetStep() : 0.0;
  return step > 0.0 ? static_cast<float>(1.0 / step) : 0.0f;
}

KAMOBox2DJoint::~KAMOBox2DJoint() {
  // Only a world in its own teardown leaves a live joint to its wrapper.
  if (joint_ && GetWorld() && !GetWorld()->IsLocked()) Destroy();
  // The body references are released whether or not the Box2D joint was destroyed above.
  bodyA_.Set(*this, nullptr);
  bodyB_.Set(*this, nullptr);
}

// Storing this in the Box2D user data lets Of map a Box2D joint back to its wrapper. A null joint
// leaves no user data to write.
void KAMOBox2DJoint::SetJoint(b2Joint* joint) {
  joint_ = joint;
  if (joint) joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

// Set replaces each held body. Forget passes nulls to drop both.
void KAMOBox2DJoint::HoldBodies(KAMOBox2DBody* bodyA, KAMOBox2DBody* bodyB) {
  bodyA_.Set(*this, bodyA);
  bodyB_.Set(*this, bodyB);
}

KAMOBox2DJoint* KAMOBox2DJoint::Of(b2Joint* joint) {
  // Null maps to null. Otherwise it returns the pointer SetJoint stored, unchecked.
  return joint ? reinterpret_cast<KAMOBox2DJoint*>(joint->GetUserData().pointer) : nullptr;
}

b2Joint* KAMOBox2DJoint::LiveJoint(KAMOLuaState* state) const {
  // A missing Box2D joint logs a message and returns null, and each caller stops on null.
  if (!joint_) kamo_log(state, KAMOBox2DJoint_MissingInstance);
  return joint_;
}

void KAMOBox2DJoint::Destroy() {
  if (!joint_) return;
  // Gears coupling this joint are destroyed first, because a Box2D gear keeps pointers into the
  // joints it couples.
  if (KAMOBox2DWorld* world = GetWorld()) {
    world->DestroyGearsOf(joint_);
    world->GetBox2DWorld().DestroyJoint(joint_);
  }
  // Forget runs even without a world, so the wrapper always ends with no joint and no held bodies.
  Forget();
}

void KAMOBox2DJoint::Forget() {
  // This drops the pointer without asking Box2D to destroy anything, and releases both bodies.
  joint_ = nullptr;
  HoldBodies(nullptr, nullptr);
}

bool KAMOBox2DJoint::CanJoin(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB, KAMOLuaState* state) {
  // The checks stop at the first failure, each logging once: a locked world, a dead body (B is
  // checked only when A is live), a body of another world, then the same body at both ends.
  if (world.RefuseWhileLocked(state)) return false;
  if (!bodyA.LiveBody(state) || !bodyB.LiveBody(state)) return false;
  if (bodyA.GetWorld() != &world || bodyB.GetWorld() != &world) {
    kamo_log(state, KAMOBox2DWorld_JointRefused_S, "a body belongs to another world");
    return false;
  }
  if (&bodyA == &bodyB) {
    kamo_log(state, KAMOBox2DWorld_JointRefused_S, "both ends are the same body");
    return false;
  }
  return true;
}

bool KAMOBox2DJoint::CheckSpring(float frequency, float dampingRatio, KAMOLuaState* state) {
  // Zero passes for both values; only a negative one is refused and logged.
  return kamo_box2d::CheckNotNegative(state, "A frequency", frequency) &&
         kamo_box2d::CheckNotNegative(state, "A damping ratio", dampingRatio);
}

// Box2D gives world anchors in meters, and ToUnits converts them with the world's scale. The
// caller must hold a live joint.
b2Vec2 KAMOBox2DJoint::GetAnchorA() const { return kamo_box2d::ToUnits(joint_->GetAnchorA(), GetUnitsToMeters()); }

b2Vec2 KAMOBox2DJoint::GetAnchorB() const { return kamo_box2d::ToUnits(joint_->GetAnchorB(), GetUnitsToMeters()); }

b2Vec2 KAMOBox2DJoint::GetReactionForce() const {
  // With an inverse step of 0 the force comes back as zero.
  return kamo_box2d::ToUnits(joint_->GetReactionForce(kamo_box2d_inv_step()), GetUnitsToMeters());
}

float KAMOBox2DJoint::GetReactionTorque() const {
  float u = GetUnitsToMeters();
  // Torque divides by the square of the meters per unit: 1 at 0.1 meters a unit reads as 100.
  return joint_->GetReactionTorque(kamo_box2d_inv_step()) / (u * u);
}

void KAMOBox2DJoint::SetSpring(float frequency, float dampingRatio) {
  // The values are stored before the live check, so the getters report them and a later call can
  // apply them even without a Box2D joint.
  frequency_ = frequency;
  dampingRatio_ = dampingRatio;
  if (!joint_) return;
  float stiffness = 0.0f;
  float damping = 0.0f;
  // b2LinearStiffness derives stiffness and damping from the frequency, the damping ratio and the
  // two bodies' masses. A frequency of 0 yields 0 for both.
  b2LinearStiffness(stiffness, damping, frequency, dampingRatio, joint_->GetBodyA(), joint_->GetBodyB());
  // The kind decides how the pair reaches Box2D; the distance joint also sets its limits here.
  ApplySpring(stiffness, damping);
}

void KAMOBox2DJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  // Every joint kind starts from these entries. Subclasses call this first and then add their own
  // to the same table.
  static const luaL_Reg methods[] = {
      {"destroy", &_destroy},
      {"getAnchorA", &_getAnchorA},
      {"getAnchorB", &_getAnchorB},
      {"getBodyA", &_getBodyA},
      {"getBodyB", &_getBodyB},
      {"getReactionForce", &_getReactionForce},
      {"getReactionTorque", &_getReactionTorque},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// destroy(): at once, or right after the step when the world is stepping
int KAMOBox2DJoint::_destroy(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DJoint, "U")
  if (KAMOBox2DWorld* world = self->GetWorld()) world->ScheduleDestruction(*self);
  return 0;
}

// getAnchorA() -> x, y in the world
int KAMOBox2DJoint::_getAnchorA(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DJoint, b2Joint)
  kamo_box2d::PushVec(state, self->GetAnchorA());
  return 2;
}

// getAnchorB() -> x, y in the world
int KAMOBox2DJoint::_getAnchorB(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DJoint, b2Joint)
  kamo_box2d::PushVec(state, self->GetAnchorB());
  return 2;
}

// getBodyA() -> body
int KAMOBox2DJoint::_getBodyA(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DJoint, b2Joint)
  state.PushObjectOrNil(KAMOBox2DBody::Of(joint->GetBodyA()));
  return 1;
}

// getBodyB() -> body
int KAMOBox2DJoint::_getBodyB(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DJoint, b2Joint)
  state.PushObjectOrNil(KAMOBox2DBody::Of(joint->GetBodyB()));
  return 1;
}

// getReactionForce() -> x, y over the last step
int KAMOBox2DJoint::_getReactionForce(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DJoint, b2Joint)
  kamo_box2d::PushVec(state, self->GetReactionForce());
  return 2;
}

// getReactionTorque() -> torque over the last step
int KAMOBox2DJoint::_getReactionTorque(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DJoint, b2Joint)
  state.PushFloat(self->GetReactionTorque());
  return 1;
}

// getDampingRatio() -> ratio
int KAMOBox2DJoint::_getDampingRatio(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DJoint, b2Joint)
  state.PushFloat(self->GetDampingRatio());
  return 1;
}

// getFrequency() -> hertz
int KAMOBox2DJoint::_getFrequency(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DJoint, b2Joint)
  state.PushFloat(self->GetFrequency());
  return 1;
}

// setDampingRatio(ratio): 0 or more
int KAMOBox2DJoint::_setDampingRatio(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DJoint, b2Joint)
  KAMOBox2DArgs args(state);
  float ratio = args.Num(2, 0.0f);
  // The check is made here because SetSpring checks nothing. A negative ratio is logged and the
  // old spring stays.
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(&state, "A damping ratio", ratio)) return 0;
  // The stored frequency is kept; only the damping ratio changes.
  self->SetSpring(self->GetFrequency(), ratio);
  return 0;
}

// setFrequency(hertz): 0 or more; 0 makes a distance joint rigid
int KAMOBox2DJoint::_setFrequency(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DJoint, b2Joint)
  KAMOBox2DArgs args(state);
  float frequency = args.Num(2, 0.0f);
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(&state, "A frequency", frequency)) return 0;
  // A frequency of 0 makes a distance joint rigid through its ApplySpring, which pins its limits
  // at the length.
  self->SetSpring(frequency, self->GetDampingRatio());
  return 0;
}

// ---------------------------------------------------------------------------
// Motors and limits. Box2D gives the three kinds the same calls but for the
// maximum, the force and the joint's own position and speed.

namespace {

// Runs work on the Box2D joint as its kind.
template <typename Work>
auto visitMotor(b2Joint* joint, Work work) {
  // Any kind other than prismatic and revolute is treated as a wheel joint, so callers must hold
  // one of the three. Each case instantiates the generic work for that type, and all three must
  // return the same type.
  switch (joint->GetType()) {
    case e_prismaticJoint:
      return work(static_cast<b2PrismaticJoint*>(joint));
    case e_revoluteJoint:
      return work(static_cast<b2RevoluteJoint*>(joint));
    default:
      return work(static_cast<b2WheelJoint*>(joint));
  }
}

// Prismatic motors are limited by force; revolute and wheel motors by torque.
float maxMotor(b2PrismaticJoint* joint) { return joint->GetMaxMotorForce(); }
float maxMotor(b2RevoluteJoint* joint) { return joint->GetMaxMotorTorque(); }
float maxMotor(b2WheelJoint* joint) { return joint->GetMaxMotorTorque(); }
void setMaxMotor(b2PrismaticJoint* joint, float force) { joint->SetMaxMotorForce(force); }
void setMaxMotor(b2RevoluteJoint* joint, float torque) { joint->SetMaxMotorTorque(torque); }
void setMaxMotor(b2WheelJoint* joint, float torque) { joint->SetMaxMotorTorque(torque); }
float motorForce(b2PrismaticJoint* joint, float invStep) { return joint->GetMotorForce(invStep); }
float motorForce(b2RevoluteJoint* joint, float invStep) { return joint->GetMotorTorque(invStep); }
float motorForce(b2WheelJoint* joint, float invStep) { return joint->GetMotorTorque(invStep); }
float position(b2PrismaticJoint* joint) { return joint->GetJointTranslation(); }
float position(b2RevoluteJoint* joint) { return joint->GetJointAngle(); }
float position(b2WheelJoint* joint) { return joint->GetJointTranslation(); }
float speed(b2PrismaticJoint* joint) { return joint->GetJointSpeed(); }
float speed(b2RevoluteJoint* joint) { return joint->GetJointSpeed(); }
// The wheel's joint speed is its linear speed, not the revolute-style angular one.
float speed(b2WheelJoint* joint) { return joint->GetJointLinearSpeed(); }

}  // namespace

float KAMOBox2DMotorJoint::GetMotorSpeed() const {
  // Box2D's speed divided by the kind's speed scale gives script units. SetMotorSpeed multiplies
  // by the same scale, so the two round-trip.
  return visitMotor(GetJoint(), [](auto* joint) { return joint->GetMotorSpeed(); }) / GetScales().motorSpeed;
}

void KAMOBox2DMotorJoint::SetMotorSpeed(float speed) {
  float value = speed * GetScales().motorSpeed;
  visitMotor(GetJoint(), [value](auto* joint) { joint->SetMotorSpeed(value); });
}

// No scaling is needed for the flag; it reads the same for all three kinds.
bool KAMOBox2DMotorJoint::IsMotorEnabled() const {
  return visitMotor(GetJoint(), [](auto* joint) { return joint->IsMotorEnabled(); });
}

void KAMOBox2DMotorJoint::EnableMotor(bool enabled) {
  visitMotor(GetJoint(), [enabled](auto* joint) { joint->EnableMotor(enabled); });
}

float KAMOBox2DMotorJoint::GetMaxMotorForce() const {
  // The maximum is divided by the motor force scale, the inverse of the multiplication in
  // SetMaxMotorForce.
  return visitMotor(GetJoint(), [](auto* joint) { return maxMotor(joint); }) / GetScales().motorForce;
}

bool KAMOBox2DMotorJoint::SetMaxMotorForce(float force, KAMOLuaState* state) {
  Scales scales = GetScales();
  // scales.force is the name the check logs, so the message names the quantity the kind uses.
  if (!kamo_box2d::CheckNotNegative(state, scales.force, force)) return false;
  float value = force * scales.motorForce;
  visitMotor(GetJoint(), [value](auto* joint) { setMaxMotor(joint, value); });
  return true;
}

float KAMOBox2DMotorJoint::GetMotorForce() const {
  float invStep = kamo_box2d_inv_step();
  // The inverse step is read once and passed into the overloads. With no step the force reads as
  // zero.
  return visitMotor(GetJoint(), [invStep](auto* joint) { return motorForce(joint, invStep); }) / GetScales().motorForce;
}

bool KAMOBox2DMotorJoint::SetMotor(float speed, float maxForce, bool forceEnable, KAMOLuaState* state) {
  Scales scales = GetScales();
  // The check runs before any change, so a refused call leaves the speed, the maximum and the
  // enabled flag as they were.
  if (!kamo_box2d::CheckNotNegative(state, scales.force, maxForce)) return false;
  SetMotorSpeed(speed);
  SetMaxMotorForce(maxForce, state);
  // The motor runs when asked to or when the speed is non-zero: setMotor(0, 50) leaves it off,
  // while setMotor(2, 50) turns it on.
  EnableMotor(forceEnable || speed != 0.0f);
  return true;
}

bool KAMOBox2DMotorJoint::IsLimitEnabled() const {
  return visitMotor(GetJoint(), [](auto* joint) { return joint->IsLimitEnabled(); });
}

void KAMOBox2DMotorJoint::EnableLimit(bool enabled) {
  visitMotor(GetJoint(), [enabled](auto* joint) { joint->EnableLimit(enabled); });
}

float KAMOBox2DMotorJoint::GetLowerLimit() const {
  // Both limits divide by the position scale, the inverse of the multiplication in SetLimits.
  return visitMotor(GetJoint(), [](auto* joint) { return joint->GetLowerLimit(); }) / GetScales().position;
}

float KAMOBox2DMotorJoint::GetUpperLimit() const {
  return visitMotor(GetJoint(), [](auto* joint) { return joint->GetUpperLimit(); }) / GetScales().position;
}

bool KAMOBox2DMotorJoint::SetLimits(float lower, float upper, KAMOLuaState* state) {
  float scale = GetScales().position;
  // The limits are scaled first, so CheckLimits compares the values Box2D will get.
  float low = lower * scale;
  float high = upper * scale;
  if (!kamo_box2d::CheckLimits(state, low, high)) return false;
  visitMotor(GetJoint(), [low, high](auto* joint) {
    // Setting the limits also enables them, so a script need not call setLimitEnabled afterwards.
    joint->SetLimits(low, high);
    joint->EnableLimit(true);
  });
  return true;
}

float KAMOBox2DMotorJoint::GetJointPosition() const {
  // The position overloads read translation for prismatic and wheel joints and angle for revolute
  // ones, divided by the same position scale as the limits.
  return visitMotor(GetJoint(), [](auto* joint) { return position(joint); }) / GetScales().position;
}

float KAMOBox2DMotorJoint::GetJointSpeed() const {
  // The speed divides by the joint speed scale, which is kept apart from the motor speed scale.
  return visitMotor(GetJoint(), [](auto* joint) { return speed(joint); }) / GetScales().jointSpeed;
}

void KAMOBox2DMotorJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOBox2DJoint::RegisterInstanceMethods(state);
  // The limit accessors are not in this table; RegisterLimitMethods adds them separately.
  static const luaL_Reg methods[] = {
      {"getJointSpeed", &_getJointSpeed},
      {"getMotorSpeed", &_getMotorSpeed},
      {"isMotorEnabled", &_isMotorEnabled},
      {"setMotor", &_setMotor},
      {"setMotorEnabled", &_setMotorEnabled},
      {"setMotorSpeed", &_setMotorSpeed},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// This is not called from RegisterInstanceMethods, so a kind gets these entries only if its own
// registration adds them.
void KAMOBox2DMotorJoint::RegisterLimitMethods(KAMOLuaState& state) {
  static const luaL_Reg methods[] = {
      {"getLowerLimit", &_getLowerLimit}, {"getUpperLimit", &_getUpperLimit},     {"isLimitEnabled", &_isLimitEnabled},
      {"setLimit", &_setLimit},           {"setLimitEnabled", &_setLimitEnabled}, {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// The prologue of the motor methods: self with its live Box2D joint.
#define KAMO_BOX2D_MOTOR_SETUP KAMO_BOX2D_JOINT_SETUP(KAMOBox2DMotorJoint, b2Joint)

// getJointTranslation() / getJointAngle() -> units, or degrees
int KAMOBox2DMotorJoint::_getJointPosition(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  state.PushFloat(self->GetJointPosition());
  return 1;
}

// getJointSpeed() -> units, or degrees, per second
int KAMOBox2DMotorJoint::_getJointSpeed(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  state.PushFloat(self->GetJointSpeed());
  return 1;
}

// getLowerLimit() -> units, or degrees
int KAMOBox2DMotorJoint::_getLowerLimit(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  state.PushFloat(self->GetLowerLimit());
  return 1;
}

// getMaxMotorForce() / getMaxMotorTorque() -> force, or torque
int KAMOBox2DMotorJoint::_getMaxMotorForce(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  state.PushFloat(self->GetMaxMotorForce());
  return 1;
}

// getMotorForce() / getMotorTorque() -> force, or torque, over the last step
int KAMOBox2DMotorJoint::_getMotorForce(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  state.PushFloat(self->GetMotorForce());
  return 1;
}

// getMotorSpeed() -> units, or degrees, per second
int KAMOBox2DMotorJoint::_getMotorSpeed(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  state.PushFloat(self->GetMotorSpeed());
  return 1;
}

// getUpperLimit() -> units, or degrees
int KAMOBox2DMotorJoint::_getUpperLimit(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  state.PushFloat(self->GetUpperLimit());
  return 1;
}

// isLimitEnabled() -> boolean
int KAMOBox2DMotorJoint::_isLimitEnabled(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  state.PushBoolean(self->IsLimitEnabled());
  return 1;
}

// isMotorEnabled() -> boolean
int KAMOBox2DMotorJoint::_isMotorEnabled(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  state.PushBoolean(self->IsMotorEnabled());
  return 1;
}

// setLimit(lower, upper): lower not above upper; enables the limit
int KAMOBox2DMotorJoint::_setLimit(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  KAMOBox2DArgs args(state);
  float lower = args.Num(2, 0.0f);
  float upper = args.Num(3, 0.0f);
  // A non-number in either place makes Valid false. The lower-not-above-upper check happens in
  // SetLimits on the scaled values.
  if (args.Valid()) self->SetLimits(lower, upper, &state);
  return 0;
}

// setLimitEnabled(enabled)
int KAMOBox2DMotorJoint::_setLimitEnabled(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  self->EnableLimit(state.GetBoolean(2, true));
  return 0;
}

// setMaxMotorForce(force) / setMaxMotorTorque(torque): 0 or more
int KAMOBox2DMotorJoint::_setMaxMotorForce(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  KAMOBox2DArgs args(state);
  float force = args.Num(2, 0.0f);
  // Valid screens out non-numbers, and SetMaxMotorForce refuses a negative value.
  if (args.Valid()) self->SetMaxMotorForce(force, &state);
  return 0;
}

// setMotor(speed, maxForce or maxTorque, forceEnable)
int KAMOBox2DMotorJoint::_setMotor(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  KAMOBox2DArgs args(state);
  float speed = args.Num(2, 0.0f);
  float maxForce = args.Num(3, 0.0f);
  // forceEnable defaults to false, so a zero speed alone leaves the motor off.
  bool forceEnable = args.Bool(4, false);
  if (args.Valid()) self->SetMotor(speed, maxForce, forceEnable, &state);
  return 0;
}

// setMotorEnabled(enabled)
int KAMOBox2DMotorJoint::_setMotorEnabled(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  self->EnableMotor(state.GetBoolean(2, true));
  return 0;
}

// setMotorSpeed(units, or degrees, per second)
int KAMOBox2DMotorJoint::_setMotorSpeed(lua_State* L) {
  KAMO_BOX2D_MOTOR_SETUP
  KAMOBox2DArgs args(state);
  float speed = args.Num(2, 0.0f);
  // The speed is scaled in SetMotorSpeed; this call does not change whether the motor is enabled.
  if (args.Valid()) self->SetMotorSpeed(speed);
  return 0;
}
