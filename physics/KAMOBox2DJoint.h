#pragma once

#include <box2d/box2d.h>

#include "physics/KAMOBox2DPrim.h"
#include "script/KAMORetainedPtr.h"

class KAMOBox2DBody;

// A Box2D joint. Every kind but the gear holds its two bodies while its
// Box2D joint lives; the world holds the joint as long.
class KAMOBox2DJoint : public KAMOBox2DPrim {
 public:
  ~KAMOBox2DJoint() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  b2Joint* GetJoint() const { return joint_; }
  void SetJoint(b2Joint* joint);
  // Holds the wrappers of the joint's bodies until the Box2D joint goes.
  void HoldBodies(KAMOBox2DBody* bodyA, KAMOBox2DBody* bodyB);
  void Destroy() override;
  // The Box2D joint went: forget it and give up the holds on the bodies.
  void Forget();
  static KAMOBox2DJoint* Of(b2Joint* joint);

  // The live Box2D joint as its kind, or null with message 13.
  template <typename T>
  T* Live(KAMOLuaState& state) const {
    return static_cast<T*>(LiveJoint(state));
  }
  b2Joint* LiveJoint(KAMOLuaState& state) const;

  // Spring settings (hertz and damping ratio) of the kinds that take Box2D
  // stiffness and damping: kept, and converted with the bodies' masses.
  float GetFrequency() const { return frequency_; }
  float GetDampingRatio() const { return dampingRatio_; }
  void SetSpring(float frequency, float dampingRatio);

 protected:
  // Hands the spring's stiffness and damping to the Box2D joint.
  virtual void ApplySpring(float, float) {}

 private:
  static int _destroy(lua_State* L);
  static int _getAnchorA(lua_State* L);
  static int _getAnchorB(lua_State* L);
  static int _getBodyA(lua_State* L);
  static int _getBodyB(lua_State* L);
  static int _getReactionForce(lua_State* L);
  static int _getReactionTorque(lua_State* L);

  b2Joint* joint_ = nullptr;
  KAMORetainedPtr<KAMOBox2DBody> bodyA_;
  KAMORetainedPtr<KAMOBox2DBody> bodyB_;
  float frequency_ = 0.0f;
  float dampingRatio_ = 0.0f;
};

// 1 / the simulation step, for the reaction and motor forces.
float kamo_box2d_inv_step();

class KAMOBox2DDistanceJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DDistanceJoint)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;

 protected:
  void ApplySpring(float stiffness, float damping) override;

 private:
  static int _getDampingRatio(lua_State* L);
  static int _getFrequency(lua_State* L);
  static int _getLength(lua_State* L);
  static int _setDampingRatio(lua_State* L);
  static int _setFrequency(lua_State* L);
  static int _setLength(lua_State* L);
};

class KAMOBox2DFrictionJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DFrictionJoint)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;

 private:
  static int _getMaxForce(lua_State* L);
  static int _getMaxTorque(lua_State* L);
  static int _setMaxForce(lua_State* L);
  static int _setMaxTorque(lua_State* L);
};

// Couples two revolute or prismatic joints, and holds them: Box2D needs them
// for as long as the gear lives, so destroying one destroys the gear first.
class KAMOBox2DGearJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DGearJoint)

 public:
  ~KAMOBox2DGearJoint() override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  void SetCoupled(KAMOBox2DJoint* jointA, KAMOBox2DJoint* jointB);
  KAMOBox2DJoint* GetJointA() const { return jointA_.Get(); }
  KAMOBox2DJoint* GetJointB() const { return jointB_.Get(); }

 private:
  static int _getJointA(lua_State* L);
  static int _getJointB(lua_State* L);
  static int _getRatio(lua_State* L);
  static int _setRatio(lua_State* L);

  KAMORetainedPtr<KAMOBox2DJoint> jointA_;
  KAMORetainedPtr<KAMOBox2DJoint> jointB_;
};

class KAMOBox2DMouseJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DMouseJoint)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;

 protected:
  void ApplySpring(float stiffness, float damping) override;

 private:
  static int _getDampingRatio(lua_State* L);
  static int _getFrequency(lua_State* L);
  static int _getMaxForce(lua_State* L);
  static int _getTarget(lua_State* L);
  static int _setDampingRatio(lua_State* L);
  static int _setFrequency(lua_State* L);
  static int _setMaxForce(lua_State* L);
  static int _setTarget(lua_State* L);
};

class KAMOBox2DPrismaticJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DPrismaticJoint)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;

 private:
  static int _getJointSpeed(lua_State* L);
  static int _getJointTranslation(lua_State* L);
  static int _getLowerLimit(lua_State* L);
  static int _getMotorForce(lua_State* L);
  static int _getMotorSpeed(lua_State* L);
  static int _getUpperLimit(lua_State* L);
  static int _isLimitEnabled(lua_State* L);
  static int _isMotorEnabled(lua_State* L);
  static int _setLimit(lua_State* L);
  static int _setLimitEnabled(lua_State* L);
  static int _setMaxMotorForce(lua_State* L);
  static int _setMotor(lua_State* L);
  static int _setMotorSpeed(lua_State* L);
  static int _setMotorEnabled(lua_State* L);
};

class KAMOBox2DPulleyJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DPulleyJoint)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;

 private:
  static int _getGroundAnchorA(lua_State* L);
  static int _getGroundAnchorB(lua_State* L);
  static int _getLength1(lua_State* L);
  static int _getLength2(lua_State* L);
  static int _getRatio(lua_State* L);
};

// A rope: a distance joint without a spring whose length may shrink to 0
// and never grow past the maximum.
class KAMOBox2DRopeJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DRopeJoint)

 public:
  enum LimitState : uint32_t { INACTIVE = 0, AT_LOWER = 1, AT_UPPER = 2, EQUAL = 3 };
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  static void Configure(b2DistanceJointDef& def, float maxLength);
  static uint32_t GetLimitState(const b2DistanceJoint& joint);

 private:
  static int _getLimitState(lua_State* L);
  static int _getMaxLength(lua_State* L);
  static int _setMaxLength(lua_State* L);
};

class KAMOBox2DRevoluteJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DRevoluteJoint)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;

 private:
  static int _getJointAngle(lua_State* L);
  static int _getJointSpeed(lua_State* L);
  static int _getLowerLimit(lua_State* L);
  static int _getMotorSpeed(lua_State* L);
  static int _getMotorTorque(lua_State* L);
  static int _getUpperLimit(lua_State* L);
  static int _isLimitEnabled(lua_State* L);
  static int _isMotorEnabled(lua_State* L);
  static int _setLimit(lua_State* L);
  static int _setLimitEnabled(lua_State* L);
  static int _setMaxMotorTorque(lua_State* L);
  static int _setMotor(lua_State* L);
  static int _setMotorSpeed(lua_State* L);
  static int _setMotorEnabled(lua_State* L);
};

class KAMOBox2DWeldJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DWeldJoint)
};

class KAMOBox2DWheelJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DWheelJoint)

 public:
  // Box2D's former defaults for the suspension.
  KAMOBox2DWheelJoint() { SetSpring(2.0f, 0.7f); }
  void RegisterInstanceMethods(KAMOLuaState& state) override;

 protected:
  void ApplySpring(float stiffness, float damping) override;

 private:
  static int _getJointTranslation(lua_State* L);
  static int _getJointSpeed(lua_State* L);
  static int _isMotorEnabled(lua_State* L);
  static int _getMotorSpeed(lua_State* L);
  static int _getSpringDampingRatio(lua_State* L);
  static int _getMaxMotorTorque(lua_State* L);
  static int _getMotorTorque(lua_State* L);
  static int _getSpringFrequencyHz(lua_State* L);
  static int _setMotor(lua_State* L);
  static int _setMotorEnabled(lua_State* L);
  static int _setMotorSpeed(lua_State* L);
  static int _setMaxMotorTorque(lua_State* L);
  static int _setSpringDampingRatio(lua_State* L);
  static int _setSpringFrequencyHz(lua_State* L);
};
