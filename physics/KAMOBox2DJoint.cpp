#include "physics/KAMOBox2DJoint.h"

#include <cmath>

#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DWorld.h"
#include "script/KAMOLogMgr.h"
#include "sim/KAMOSim.h"

namespace {

void pushVec(KAMOLuaState& state, const b2Vec2& v, float divisor) {
  state.PushFloat(v.x / divisor);
  state.PushFloat(v.y / divisor);
}

}  // namespace

float kamo_box2d_inv_step() {
  KAMOSim* sim = KAMOSim::Get();
  double step = sim ? sim->GetStep() : 0.0;
  return step > 0.0 ? static_cast<float>(1.0 / step) : 0.0f;
}

// The prologue of every joint method: self with its live Box2D joint of the
// kind (message 13 without one). Value arguments are not type-checked.
#define KAMO_BOX2D_JOINT_SETUP(Type, Box2DType)    \
  KAMO_LUA_SETUP(Type, "U")                        \
  Box2DType* joint = self->Live<Box2DType>(state); \
  if (!joint) return 0;

KAMOBox2DJoint::~KAMOBox2DJoint() {
  // Only a world in its own teardown leaves a live joint to its wrapper.
  if (joint_ && GetWorld() && !GetWorld()->IsLocked()) Destroy();
  bodyA_.Set(*this, nullptr);
  bodyB_.Set(*this, nullptr);
}

void KAMOBox2DJoint::SetJoint(b2Joint* joint) {
  joint_ = joint;
  if (joint) joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

void KAMOBox2DJoint::HoldBodies(KAMOBox2DBody* bodyA, KAMOBox2DBody* bodyB) {
  bodyA_.Set(*this, bodyA);
  bodyB_.Set(*this, bodyB);
}

KAMOBox2DJoint* KAMOBox2DJoint::Of(b2Joint* joint) {
  return joint ? reinterpret_cast<KAMOBox2DJoint*>(joint->GetUserData().pointer) : nullptr;
}

b2Joint* KAMOBox2DJoint::LiveJoint(KAMOLuaState& state) const {
  if (!joint_) kamo_log(&state, KAMOBox2DJoint_MissingInstance);
  return joint_;
}

void KAMOBox2DJoint::Destroy() {
  if (!joint_) return;
  if (KAMOBox2DWorld* world = GetWorld()) {
    world->DestroyGearsOf(joint_);
    world->GetBox2DWorld().DestroyJoint(joint_);
  }
  Forget();
}

void KAMOBox2DJoint::Forget() {
  joint_ = nullptr;
  HoldBodies(nullptr, nullptr);
}

void KAMOBox2DJoint::SetSpring(float frequency, float dampingRatio) {
  frequency_ = frequency;
  dampingRatio_ = dampingRatio;
  if (!joint_) return;
  float stiffness = 0.0f;
  float damping = 0.0f;
  b2LinearStiffness(stiffness, damping, frequency, dampingRatio, joint_->GetBodyA(), joint_->GetBodyB());
  ApplySpring(stiffness, damping);
}

void KAMOBox2DJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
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
  pushVec(state, joint->GetAnchorA(), self->GetUnitsToMeters());
  return 2;
}

// getAnchorB() -> x, y in the world
int KAMOBox2DJoint::_getAnchorB(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DJoint, b2Joint)
  pushVec(state, joint->GetAnchorB(), self->GetUnitsToMeters());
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
  pushVec(state, joint->GetReactionForce(kamo_box2d_inv_step()), self->GetUnitsToMeters());
  return 2;
}

// getReactionTorque() -> torque over the last step
int KAMOBox2DJoint::_getReactionTorque(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DJoint, b2Joint)
  float u = self->GetUnitsToMeters();
  state.PushFloat(joint->GetReactionTorque(kamo_box2d_inv_step()) / (u * u));
  return 1;
}

// ---------------------------------------------------------------------------
// Distance joint: rigid without a frequency, a spring with one.

void KAMOBox2DDistanceJoint::ApplySpring(float stiffness, float damping) {
  auto* joint = static_cast<b2DistanceJoint*>(GetJoint());
  joint->SetStiffness(stiffness);
  joint->SetDamping(damping);
  // Box2D springs only between distinct limits; without one the length holds.
  if (GetFrequency() > 0.0f) {
    joint->SetMinLength(0.0f);
    joint->SetMaxLength(b2_maxFloat);
  } else {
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
  luaL_register(state, nullptr, methods);
}

// getDampingRatio() -> ratio
int KAMOBox2DDistanceJoint::_getDampingRatio(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DDistanceJoint, b2DistanceJoint)
  state.PushFloat(self->GetDampingRatio());
  return 1;
}

// getFrequency() -> hertz
int KAMOBox2DDistanceJoint::_getFrequency(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DDistanceJoint, b2DistanceJoint)
  state.PushFloat(self->GetFrequency());
  return 1;
}

// getLength() -> length
int KAMOBox2DDistanceJoint::_getLength(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DDistanceJoint, b2DistanceJoint)
  state.PushFloat(joint->GetLength() / self->GetUnitsToMeters());
  return 1;
}

// setDampingRatio(ratio): 0 or more
int KAMOBox2DDistanceJoint::_setDampingRatio(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DDistanceJoint, b2DistanceJoint)
  KAMOBox2DArgs args(state);
  float ratio = args.Num(2, 0.0f);
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A damping ratio", ratio)) return 0;
  self->SetSpring(self->GetFrequency(), ratio);
  return 0;
}

// setFrequency(hertz): 0 or more; 0 makes the joint rigid
int KAMOBox2DDistanceJoint::_setFrequency(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DDistanceJoint, b2DistanceJoint)
  KAMOBox2DArgs args(state);
  float frequency = args.Num(2, 0.0f);
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A frequency", frequency)) return 0;
  self->SetSpring(frequency, self->GetDampingRatio());
  return 0;
}

// setLength(length)
int KAMOBox2DDistanceJoint::_setLength(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DDistanceJoint, b2DistanceJoint)
  KAMOBox2DArgs args(state);
  float length = args.Num(2, 0.0f) * self->GetUnitsToMeters();
  if (!args.Valid()) return 0;
  joint->SetLength(length);
  self->SetSpring(self->GetFrequency(), self->GetDampingRatio());
  return 0;
}

// ---------------------------------------------------------------------------
// Friction joint.

void KAMOBox2DFrictionJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOBox2DJoint::RegisterInstanceMethods(state);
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
  state.PushFloat(joint->GetMaxForce() / self->GetUnitsToMeters());
  return 1;
}

// _getMaxTorque() -> torque
int KAMOBox2DFrictionJoint::_getMaxTorque(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DFrictionJoint, b2FrictionJoint)
  float u = self->GetUnitsToMeters();
  state.PushFloat(joint->GetMaxTorque() / (u * u));
  return 1;
}

// _setMaxForce(force): 0 or more
int KAMOBox2DFrictionJoint::_setMaxForce(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DFrictionJoint, b2FrictionJoint)
  KAMOBox2DArgs args(state);
  float force = args.Num(2, 0.0f) * self->GetUnitsToMeters();
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A maximum force", force)) return 0;
  joint->SetMaxForce(force);
  return 0;
}

// _setMaxTorque(torque): 0 or more
int KAMOBox2DFrictionJoint::_setMaxTorque(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DFrictionJoint, b2FrictionJoint)
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  float torque = args.Num(2, 0.0f) * u * u;
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A maximum torque", torque)) return 0;
  joint->SetMaxTorque(torque);
  return 0;
}

// ---------------------------------------------------------------------------
// Gear joint.

KAMOBox2DGearJoint::~KAMOBox2DGearJoint() { SetCoupled(nullptr, nullptr); }

void KAMOBox2DGearJoint::SetCoupled(KAMOBox2DJoint* jointA, KAMOBox2DJoint* jointB) {
  jointA_.Set(*this, jointA);
  jointB_.Set(*this, jointB);
}

void KAMOBox2DGearJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOBox2DJoint::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getJointA", &_getJointA}, {"getJointB", &_getJointB}, {"getRatio", &_getRatio},
      {"setRatio", &_setRatio},   {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getJointA() -> the first coupled joint (nil for a gear made by new)
int KAMOBox2DGearJoint::_getJointA(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DGearJoint, "U")
  state.PushObjectOrNil(self->GetJointA());
  return 1;
}

// getJointB() -> the second coupled joint (nil for a gear made by new)
int KAMOBox2DGearJoint::_getJointB(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DGearJoint, "U")
  state.PushObjectOrNil(self->GetJointB());
  return 1;
}

// getRatio() -> ratio
int KAMOBox2DGearJoint::_getRatio(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DGearJoint, b2GearJoint)
  state.PushFloat(joint->GetRatio());
  return 1;
}

// setRatio(ratio)
int KAMOBox2DGearJoint::_setRatio(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DGearJoint, b2GearJoint)
  KAMOBox2DArgs args(state);
  float ratio = args.Num(2, 0.0f);
  if (!args.Valid()) return 0;
  joint->SetRatio(ratio);
  return 0;
}

// ---------------------------------------------------------------------------
// Mouse joint.

void KAMOBox2DMouseJoint::ApplySpring(float stiffness, float damping) {
  auto* joint = static_cast<b2MouseJoint*>(GetJoint());
  joint->SetStiffness(stiffness);
  joint->SetDamping(damping);
}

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

// getDampingRatio() -> ratio
int KAMOBox2DMouseJoint::_getDampingRatio(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DMouseJoint, b2MouseJoint)
  state.PushFloat(self->GetDampingRatio());
  return 1;
}

// getFrequency() -> hertz
int KAMOBox2DMouseJoint::_getFrequency(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DMouseJoint, b2MouseJoint)
  state.PushFloat(self->GetFrequency());
  return 1;
}

// getMaxForce() -> force
int KAMOBox2DMouseJoint::_getMaxForce(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DMouseJoint, b2MouseJoint)
  state.PushFloat(joint->GetMaxForce() / self->GetUnitsToMeters());
  return 1;
}

// getTarget() -> x, y
int KAMOBox2DMouseJoint::_getTarget(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DMouseJoint, b2MouseJoint)
  pushVec(state, joint->GetTarget(), self->GetUnitsToMeters());
  return 2;
}

// setDampingRatio(ratio): 0 or more
int KAMOBox2DMouseJoint::_setDampingRatio(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DMouseJoint, b2MouseJoint)
  KAMOBox2DArgs args(state);
  float ratio = args.Num(2, 0.0f);
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A damping ratio", ratio)) return 0;
  self->SetSpring(self->GetFrequency(), ratio);
  return 0;
}

// setFrequency(hertz): 0 or more
int KAMOBox2DMouseJoint::_setFrequency(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DMouseJoint, b2MouseJoint)
  KAMOBox2DArgs args(state);
  float frequency = args.Num(2, 0.0f);
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A frequency", frequency)) return 0;
  self->SetSpring(frequency, self->GetDampingRatio());
  return 0;
}

// setMaxForce(force): 0 or more
int KAMOBox2DMouseJoint::_setMaxForce(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DMouseJoint, b2MouseJoint)
  KAMOBox2DArgs args(state);
  float force = args.Num(2, 0.0f) * self->GetUnitsToMeters();
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A maximum force", force)) return 0;
  joint->SetMaxForce(force);
  return 0;
}

// setTarget(x, y)
int KAMOBox2DMouseJoint::_setTarget(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DMouseJoint, b2MouseJoint)
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  b2Vec2 target(args.Num(2, 0.0f) * u, args.Num(3, 0.0f) * u);
  if (!args.Valid()) return 0;
  joint->SetTarget(target);
  return 0;
}

// ---------------------------------------------------------------------------
// Motors of the prismatic, revolute and wheel joints: on when forced or when
// the speed asked for is not 0.

namespace {

template <typename Joint, typename SetLimit>
int setMotor(KAMOLuaState& state, Joint* joint, float speedFactor, float limitFactor, const char* what,
             SetLimit setLimit) {
  KAMOBox2DArgs args(state);
  float raw = args.Num(2, 0.0f);
  float limit = args.Num(3, 0.0f) * limitFactor;
  bool forceEnable = args.Bool(4, false);
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, what, limit)) return 0;
  joint->SetMotorSpeed(raw * speedFactor);
  setLimit(limit);
  joint->EnableMotor(forceEnable || raw != 0.0f);
  return 0;
}

template <typename Joint>
int setLimits(KAMOLuaState& state, Joint* joint, float factor) {
  KAMOBox2DArgs args(state);
  float lower = args.Num(2, 0.0f) * factor;
  float upper = args.Num(3, 0.0f) * factor;
  if (!args.Valid() || !kamo_box2d::CheckLimits(state, lower, upper)) return 0;
  joint->SetLimits(lower, upper);
  joint->EnableLimit(true);
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Prismatic joint: lengths and speeds in units.

void KAMOBox2DPrismaticJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOBox2DJoint::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getJointSpeed", &_getJointSpeed},
      {"getJointTranslation", &_getJointTranslation},
      {"getLowerLimit", &_getLowerLimit},
      {"getMotorForce", &_getMotorForce},
      {"getMotorSpeed", &_getMotorSpeed},
      {"getUpperLimit", &_getUpperLimit},
      {"isLimitEnabled", &_isLimitEnabled},
      {"isMotorEnabled", &_isMotorEnabled},
      {"setLimit", &_setLimit},
      {"setLimitEnabled", &_setLimitEnabled},
      {"setMaxMotorForce", &_setMaxMotorForce},
      {"setMotor", &_setMotor},
      {"setMotorSpeed", &_setMotorSpeed},
      {"setMotorEnabled", &_setMotorEnabled},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getJointSpeed() -> units per second
int KAMOBox2DPrismaticJoint::_getJointSpeed(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPrismaticJoint, b2PrismaticJoint)
  state.PushFloat(joint->GetJointSpeed() / self->GetUnitsToMeters());
  return 1;
}

// getJointTranslation() -> units
int KAMOBox2DPrismaticJoint::_getJointTranslation(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPrismaticJoint, b2PrismaticJoint)
  state.PushFloat(joint->GetJointTranslation() / self->GetUnitsToMeters());
  return 1;
}

// getLowerLimit() -> units
int KAMOBox2DPrismaticJoint::_getLowerLimit(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPrismaticJoint, b2PrismaticJoint)
  state.PushFloat(joint->GetLowerLimit() / self->GetUnitsToMeters());
  return 1;
}

// getMotorForce() -> force over the last step
int KAMOBox2DPrismaticJoint::_getMotorForce(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPrismaticJoint, b2PrismaticJoint)
  state.PushFloat(joint->GetMotorForce(kamo_box2d_inv_step()) / self->GetUnitsToMeters());
  return 1;
}

// getMotorSpeed() -> units per second
int KAMOBox2DPrismaticJoint::_getMotorSpeed(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPrismaticJoint, b2PrismaticJoint)
  state.PushFloat(joint->GetMotorSpeed() / self->GetUnitsToMeters());
  return 1;
}

// getUpperLimit() -> units
int KAMOBox2DPrismaticJoint::_getUpperLimit(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPrismaticJoint, b2PrismaticJoint)
  state.PushFloat(joint->GetUpperLimit() / self->GetUnitsToMeters());
  return 1;
}

// isLimitEnabled() -> boolean
int KAMOBox2DPrismaticJoint::_isLimitEnabled(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPrismaticJoint, b2PrismaticJoint)
  state.PushBoolean(joint->IsLimitEnabled());
  return 1;
}

// isMotorEnabled() -> boolean
int KAMOBox2DPrismaticJoint::_isMotorEnabled(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPrismaticJoint, b2PrismaticJoint)
  state.PushBoolean(joint->IsMotorEnabled());
  return 1;
}

// setLimit(lower, upper): lower not above upper; enables the limit
int KAMOBox2DPrismaticJoint::_setLimit(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPrismaticJoint, b2PrismaticJoint)
  return setLimits(state, joint, self->GetUnitsToMeters());
}

// setLimitEnabled(enabled)
int KAMOBox2DPrismaticJoint::_setLimitEnabled(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPrismaticJoint, b2PrismaticJoint)
  joint->EnableLimit(state.GetBoolean(2, true));
  return 0;
}

// setMaxMotorForce(force): 0 or more
int KAMOBox2DPrismaticJoint::_setMaxMotorForce(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPrismaticJoint, b2PrismaticJoint)
  KAMOBox2DArgs args(state);
  float force = args.Num(2, 0.0f) * self->GetUnitsToMeters();
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A maximum motor force", force)) return 0;
  joint->SetMaxMotorForce(force);
  return 0;
}

// setMotor(speed, maxForce, forceEnable)
int KAMOBox2DPrismaticJoint::_setMotor(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPrismaticJoint, b2PrismaticJoint)
  float u = self->GetUnitsToMeters();
  return setMotor(state, joint, u, u, "A maximum motor force", [joint](float f) { joint->SetMaxMotorForce(f); });
}

// setMotorSpeed(units per second)
int KAMOBox2DPrismaticJoint::_setMotorSpeed(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPrismaticJoint, b2PrismaticJoint)
  KAMOBox2DArgs args(state);
  float speed = args.Num(2, 0.0f) * self->GetUnitsToMeters();
  if (!args.Valid()) return 0;
  joint->SetMotorSpeed(speed);
  return 0;
}

// setMotorEnabled(enabled)
int KAMOBox2DPrismaticJoint::_setMotorEnabled(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPrismaticJoint, b2PrismaticJoint)
  joint->EnableMotor(state.GetBoolean(2, true));
  return 0;
}

// ---------------------------------------------------------------------------
// Pulley joint.

void KAMOBox2DPulleyJoint::RegisterInstanceMethods(KAMOLuaState& state) {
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
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPulleyJoint, b2PulleyJoint)
  pushVec(state, joint->GetGroundAnchorA(), self->GetUnitsToMeters());
  return 2;
}

// getGroundAnchorB() -> x, y
int KAMOBox2DPulleyJoint::_getGroundAnchorB(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPulleyJoint, b2PulleyJoint)
  pushVec(state, joint->GetGroundAnchorB(), self->GetUnitsToMeters());
  return 2;
}

// getLength1() -> the present length from ground anchor A to body A's anchor
int KAMOBox2DPulleyJoint::_getLength1(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPulleyJoint, b2PulleyJoint)
  state.PushFloat(joint->GetCurrentLengthA() / self->GetUnitsToMeters());
  return 1;
}

// getLength2() -> the present length on side B
int KAMOBox2DPulleyJoint::_getLength2(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPulleyJoint, b2PulleyJoint)
  state.PushFloat(joint->GetCurrentLengthB() / self->GetUnitsToMeters());
  return 1;
}

// getRatio() -> ratio
int KAMOBox2DPulleyJoint::_getRatio(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DPulleyJoint, b2PulleyJoint)
  state.PushFloat(joint->GetRatio());
  return 1;
}

// ---------------------------------------------------------------------------
// Rope joint.

void KAMOBox2DRopeJoint::Configure(b2DistanceJointDef& def, float maxLength) {
  def.length = maxLength;
  def.minLength = 0.0f;
  def.maxLength = maxLength;
  def.stiffness = 0.0f;
  def.damping = 0.0f;
}

uint32_t KAMOBox2DRopeJoint::GetLimitState(const b2DistanceJoint& joint) {
  if (joint.GetMinLength() >= joint.GetMaxLength()) return EQUAL;
  float length = joint.GetCurrentLength();
  return length >= joint.GetMaxLength() - b2_linearSlop ? AT_UPPER : INACTIVE;
}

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
  state.PushU32(GetLimitState(*joint));
  return 1;
}

// getMaxLength() -> length
int KAMOBox2DRopeJoint::_getMaxLength(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRopeJoint, b2DistanceJoint)
  state.PushFloat(joint->GetMaxLength() / self->GetUnitsToMeters());
  return 1;
}

// setMaxLength(length): 0 or more
int KAMOBox2DRopeJoint::_setMaxLength(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRopeJoint, b2DistanceJoint)
  KAMOBox2DArgs args(state);
  float length = args.Num(2, 0.0f) * self->GetUnitsToMeters();
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A rope length", length)) return 0;
  joint->SetLength(length);
  joint->SetMaxLength(length);
  joint->SetMinLength(0.0f);
  return 0;
}

// ---------------------------------------------------------------------------
// Revolute joint: angles in degrees.

void KAMOBox2DRevoluteJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOBox2DJoint::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getJointAngle", &_getJointAngle},
      {"getJointSpeed", &_getJointSpeed},
      {"getLowerLimit", &_getLowerLimit},
      {"getMotorSpeed", &_getMotorSpeed},
      {"getMotorTorque", &_getMotorTorque},
      {"getUpperLimit", &_getUpperLimit},
      {"isLimitEnabled", &_isLimitEnabled},
      {"isMotorEnabled", &_isMotorEnabled},
      {"setLimit", &_setLimit},
      {"setLimitEnabled", &_setLimitEnabled},
      {"setMaxMotorTorque", &_setMaxMotorTorque},
      {"setMotor", &_setMotor},
      {"setMotorSpeed", &_setMotorSpeed},
      {"setMotorEnabled", &_setMotorEnabled},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getJointAngle() -> degrees
int KAMOBox2DRevoluteJoint::_getJointAngle(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRevoluteJoint, b2RevoluteJoint)
  state.PushFloat(joint->GetJointAngle() * kBox2DRadToDeg);
  return 1;
}

// getJointSpeed() -> degrees per second
int KAMOBox2DRevoluteJoint::_getJointSpeed(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRevoluteJoint, b2RevoluteJoint)
  state.PushFloat(joint->GetJointSpeed() * kBox2DRadToDeg);
  return 1;
}

// getLowerLimit() -> degrees
int KAMOBox2DRevoluteJoint::_getLowerLimit(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRevoluteJoint, b2RevoluteJoint)
  state.PushFloat(joint->GetLowerLimit() * kBox2DRadToDeg);
  return 1;
}

// getMotorSpeed() -> degrees per second
int KAMOBox2DRevoluteJoint::_getMotorSpeed(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRevoluteJoint, b2RevoluteJoint)
  state.PushFloat(joint->GetMotorSpeed() * kBox2DRadToDeg);
  return 1;
}

// getMotorTorque() -> torque over the last step
int KAMOBox2DRevoluteJoint::_getMotorTorque(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRevoluteJoint, b2RevoluteJoint)
  float u = self->GetUnitsToMeters();
  state.PushFloat(joint->GetMotorTorque(kamo_box2d_inv_step()) / (u * u));
  return 1;
}

// getUpperLimit() -> degrees
int KAMOBox2DRevoluteJoint::_getUpperLimit(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRevoluteJoint, b2RevoluteJoint)
  state.PushFloat(joint->GetUpperLimit() * kBox2DRadToDeg);
  return 1;
}

// isLimitEnabled() -> boolean
int KAMOBox2DRevoluteJoint::_isLimitEnabled(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRevoluteJoint, b2RevoluteJoint)
  state.PushBoolean(joint->IsLimitEnabled());
  return 1;
}

// isMotorEnabled() -> boolean
int KAMOBox2DRevoluteJoint::_isMotorEnabled(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRevoluteJoint, b2RevoluteJoint)
  state.PushBoolean(joint->IsMotorEnabled());
  return 1;
}

// setLimit(lower, upper): degrees, lower not above upper; enables the limit
int KAMOBox2DRevoluteJoint::_setLimit(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRevoluteJoint, b2RevoluteJoint)
  return setLimits(state, joint, kBox2DDegToRad);
}

// setLimitEnabled(enabled)
int KAMOBox2DRevoluteJoint::_setLimitEnabled(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRevoluteJoint, b2RevoluteJoint)
  joint->EnableLimit(state.GetBoolean(2, true));
  return 0;
}

// setMaxMotorTorque(torque): 0 or more
int KAMOBox2DRevoluteJoint::_setMaxMotorTorque(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRevoluteJoint, b2RevoluteJoint)
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  float torque = args.Num(2, 0.0f) * u * u;
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A maximum motor torque", torque)) return 0;
  joint->SetMaxMotorTorque(torque);
  return 0;
}

// setMotor(degrees per second, maxTorque, forceEnable)
int KAMOBox2DRevoluteJoint::_setMotor(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRevoluteJoint, b2RevoluteJoint)
  float u = self->GetUnitsToMeters();
  return setMotor(state, joint, kBox2DDegToRad, u * u, "A maximum motor torque",
                  [joint](float t) { joint->SetMaxMotorTorque(t); });
}

// setMotorSpeed(degrees per second)
int KAMOBox2DRevoluteJoint::_setMotorSpeed(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRevoluteJoint, b2RevoluteJoint)
  KAMOBox2DArgs args(state);
  float speed = args.Num(2, 0.0f) * kBox2DDegToRad;
  if (!args.Valid()) return 0;
  joint->SetMotorSpeed(speed);
  return 0;
}

// setMotorEnabled(enabled)
int KAMOBox2DRevoluteJoint::_setMotorEnabled(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DRevoluteJoint, b2RevoluteJoint)
  joint->EnableMotor(state.GetBoolean(2, true));
  return 0;
}

// ---------------------------------------------------------------------------
// Wheel joint: a suspension spring along the axis and a motor in degrees.

void KAMOBox2DWheelJoint::ApplySpring(float stiffness, float damping) {
  auto* joint = static_cast<b2WheelJoint*>(GetJoint());
  joint->SetStiffness(stiffness);
  joint->SetDamping(damping);
}

void KAMOBox2DWheelJoint::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOBox2DJoint::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getJointTranslation", &_getJointTranslation},
      {"getJointSpeed", &_getJointSpeed},
      {"isMotorEnabled", &_isMotorEnabled},
      {"getMotorSpeed", &_getMotorSpeed},
      {"getSpringDampingRatio", &_getSpringDampingRatio},
      {"getMaxMotorTorque", &_getMaxMotorTorque},
      {"getMotorTorque", &_getMotorTorque},
      {"getSpringFrequencyHz", &_getSpringFrequencyHz},
      {"setMotor", &_setMotor},
      {"setMotorEnabled", &_setMotorEnabled},
      {"setMotorSpeed", &_setMotorSpeed},
      {"setMaxMotorTorque", &_setMaxMotorTorque},
      {"setSpringDampingRatio", &_setSpringDampingRatio},
      {"setSpringFrequencyHz", &_setSpringFrequencyHz},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getJointTranslation() -> units along the axis
int KAMOBox2DWheelJoint::_getJointTranslation(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DWheelJoint, b2WheelJoint)
  state.PushFloat(joint->GetJointTranslation() / self->GetUnitsToMeters());
  return 1;
}

// getJointSpeed() -> units per second along the axis
int KAMOBox2DWheelJoint::_getJointSpeed(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DWheelJoint, b2WheelJoint)
  state.PushFloat(joint->GetJointLinearSpeed() / self->GetUnitsToMeters());
  return 1;
}

// isMotorEnabled() -> boolean
int KAMOBox2DWheelJoint::_isMotorEnabled(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DWheelJoint, b2WheelJoint)
  state.PushBoolean(joint->IsMotorEnabled());
  return 1;
}

// getMotorSpeed() -> degrees per second
int KAMOBox2DWheelJoint::_getMotorSpeed(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DWheelJoint, b2WheelJoint)
  state.PushFloat(joint->GetMotorSpeed() * kBox2DRadToDeg);
  return 1;
}

// getSpringDampingRatio() -> ratio
int KAMOBox2DWheelJoint::_getSpringDampingRatio(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DWheelJoint, b2WheelJoint)
  state.PushFloat(self->GetDampingRatio());
  return 1;
}

// getMaxMotorTorque() -> torque
int KAMOBox2DWheelJoint::_getMaxMotorTorque(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DWheelJoint, b2WheelJoint)
  float u = self->GetUnitsToMeters();
  state.PushFloat(joint->GetMaxMotorTorque() / (u * u));
  return 1;
}

// getMotorTorque() -> torque over the last step
int KAMOBox2DWheelJoint::_getMotorTorque(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DWheelJoint, b2WheelJoint)
  float u = self->GetUnitsToMeters();
  state.PushFloat(joint->GetMotorTorque(kamo_box2d_inv_step()) / (u * u));
  return 1;
}

// getSpringFrequencyHz() -> hertz
int KAMOBox2DWheelJoint::_getSpringFrequencyHz(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DWheelJoint, b2WheelJoint)
  state.PushFloat(self->GetFrequency());
  return 1;
}

// setMotor(degrees per second, maxTorque, forceEnable)
int KAMOBox2DWheelJoint::_setMotor(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DWheelJoint, b2WheelJoint)
  float u = self->GetUnitsToMeters();
  return setMotor(state, joint, kBox2DDegToRad, u * u, "A maximum motor torque",
                  [joint](float t) { joint->SetMaxMotorTorque(t); });
}

// setMotorEnabled(enabled)
int KAMOBox2DWheelJoint::_setMotorEnabled(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DWheelJoint, b2WheelJoint)
  joint->EnableMotor(state.GetBoolean(2, true));
  return 0;
}

// setMotorSpeed(degrees per second)
int KAMOBox2DWheelJoint::_setMotorSpeed(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DWheelJoint, b2WheelJoint)
  KAMOBox2DArgs args(state);
  float speed = args.Num(2, 0.0f) * kBox2DDegToRad;
  if (!args.Valid()) return 0;
  joint->SetMotorSpeed(speed);
  return 0;
}

// setMaxMotorTorque(torque): 0 or more
int KAMOBox2DWheelJoint::_setMaxMotorTorque(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DWheelJoint, b2WheelJoint)
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  float torque = args.Num(2, 0.0f) * u * u;
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A maximum motor torque", torque)) return 0;
  joint->SetMaxMotorTorque(torque);
  return 0;
}

// setSpringDampingRatio(ratio): 0 or more
int KAMOBox2DWheelJoint::_setSpringDampingRatio(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DWheelJoint, b2WheelJoint)
  KAMOBox2DArgs args(state);
  float ratio = args.Num(2, 0.0f);
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A damping ratio", ratio)) return 0;
  self->SetSpring(self->GetFrequency(), ratio);
  return 0;
}

// setSpringFrequencyHz(hertz): 0 or more
int KAMOBox2DWheelJoint::_setSpringFrequencyHz(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DWheelJoint, b2WheelJoint)
  KAMOBox2DArgs args(state);
  float frequency = args.Num(2, 0.0f);
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A frequency", frequency)) return 0;
  self->SetSpring(frequency, self->GetDampingRatio());
  return 0;
}
