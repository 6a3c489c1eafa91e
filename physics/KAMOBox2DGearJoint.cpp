// The gear joint and its script functions.
#include "physics/KAMOBox2DGearJoint.h"

#include "physics/KAMOBox2DWorld.h"
#include "script/KAMOLogMgr.h"

// Clearing both coupled joints releases whatever the gear retained on them.
KAMOBox2DGearJoint::~KAMOBox2DGearJoint() { SetCoupled(nullptr, nullptr); }

bool KAMOBox2DGearJoint::CanCouple(KAMOBox2DWorld& world, KAMOBox2DJoint& jointA, KAMOBox2DJoint& jointB,
                                   KAMOLuaState* state) {
  // A locked world refuses first. Then each joint must still hold its Box2D joint.
  if (world.RefuseWhileLocked(state)) return false;
  b2Joint* boxA = jointA.LiveJoint(state);
  // B is checked only when A is live, so at most one missing-joint message is logged.
  b2Joint* boxB = boxA ? jointB.LiveJoint(state) : nullptr;
  if (!boxA || !boxB) return false;
  auto suitable = [](b2Joint* joint) {
    return joint->GetType() == e_revoluteJoint || joint->GetType() == e_prismaticJoint;
  };
  const char* refusal = nullptr;
  // The refusals are tested in order, and only the first reason found is logged: a foreign world,
  // then an unsuitable kind, then the same joint twice.
  if (jointA.GetWorld() != &world || jointB.GetWorld() != &world) {
    refusal = "a joint belongs to another world";
  } else if (!suitable(boxA) || !suitable(boxB)) {
    refusal = "a gear couples only revolute and prismatic joints";
  } else if (&jointA == &jointB) {
    refusal = "a gear couples two different joints";
  }
  if (refusal) kamo_log(state, KAMOBox2DWorld_JointRefused_S, refusal);
  return !refusal;
}

KAMOBox2DGearJoint* KAMOBox2DGearJoint::Create(KAMOBox2DWorld& world, KAMOBox2DJoint& jointA, KAMOBox2DJoint& jointB,
                                               float ratio, KAMOLuaState* state) {
  if (!CanCouple(world, jointA, jointB, state)) return nullptr;
  b2GearJointDef def;
  // The gear's bodies are taken from the coupled joints: body A of the first and body B of the
  // second.
  def.bodyA = jointA.GetJoint()->GetBodyA();
  def.bodyB = jointB.GetJoint()->GetBodyB();
  def.joint1 = jointA.GetJoint();
  def.joint2 = jointB.GetJoint();
  def.ratio = ratio;
  auto* gear = new KAMOBox2DGearJoint();
  // The gear holds no bodies of its own. After AdoptJoint it retains the two coupled joints
  // instead.
  world.AdoptJoint(*gear, def, nullptr, nullptr);
  gear->SetCoupled(&jointA, &jointB);
  return gear;
}

// Set replaces each held joint. Passing nulls drops both, which the destructor relies on.
void KAMOBox2DGearJoint::SetCoupled(KAMOBox2DJoint* jointA, KAMOBox2DJoint* jointB) {
  jointA_.Set(*this, jointA);
  jointB_.Set(*this, jointB);
}

float KAMOBox2DGearJoint::GetRatio() const { return static_cast<b2GearJoint*>(GetJoint())->GetRatio(); }

void KAMOBox2DGearJoint::SetRatio(float ratio) { static_cast<b2GearJoint*>(GetJoint())->SetRatio(ratio); }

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
  // This uses the plain setup rather than the joint setup, so it answers even after the Box2D
  // joint is gone, pushing nil when nothing is coupled.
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
  state.PushFloat(self->GetRatio());
  return 1;
}

// setRatio(ratio)
int KAMOBox2DGearJoint::_setRatio(lua_State* L) {
  KAMO_BOX2D_JOINT_SETUP(KAMOBox2DGearJoint, b2GearJoint)
  KAMOBox2DArgs args(state);
  float ratio = args.Num(2, 0.0f);
  // The ratio goes to Box2D without a range check; only a non-number is turned away.
  if (args.Valid()) self->SetRatio(ratio);
  return 0;
}
