// The base of the Box2D joint wrappers: their life in the world, the methods
// every kind has, and the spring, motor and limit accessors the kinds share.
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
  T* Live(KAMOLuaState* state) const {
    return static_cast<T*>(LiveJoint(state));
  }
  b2Joint* LiveJoint(KAMOLuaState* state) const;

  // In world units, over the last step for the reactions.
  b2Vec2 GetAnchorA() const;
  b2Vec2 GetAnchorB() const;
  b2Vec2 GetReactionForce() const;
  float GetReactionTorque() const;

  // Spring settings (hertz and damping ratio) of the kinds that take Box2D
  // stiffness and damping: kept, and converted with the bodies' masses.
  float GetFrequency() const { return frequency_; }
  float GetDampingRatio() const { return dampingRatio_; }
  void SetSpring(float frequency, float dampingRatio);

 protected:
  // Checks what Box2D asserts on before a kind makes its joint between the
  // bodies: an unlocked world, live bodies of that world, two of them.
  // False, with a logged message, when the joint cannot be made.
  static bool CanJoin(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB, KAMOLuaState* state);
  // Spring settings that Box2D takes: neither below 0.
  static bool CheckSpring(float frequency, float dampingRatio, KAMOLuaState* state);

  // Hands the spring's stiffness and damping to the Box2D joint.
  virtual void ApplySpring(float, float) {}

  // The spring accessors, registered by the kinds with a spring under their
  // own names.
  static int _getDampingRatio(lua_State* L);
  static int _getFrequency(lua_State* L);
  static int _setDampingRatio(lua_State* L);
  static int _setFrequency(lua_State* L);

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

// The prismatic, revolute and wheel joints: a motor and limits, in world
// units for sliding kinds and degrees for turning ones. Each kind says how
// its values convert to Box2D's.
class KAMOBox2DMotorJoint : public KAMOBox2DJoint {
 public:
  // Box2D's value = the world's value * the factor.
  struct Scales {
    float motorSpeed;   // of the motor
    float motorForce;   // of its maximum and its force (a torque when turning)
    float position;     // of the limits and the joint's translation or angle
    float jointSpeed;   // of the joint's own speed
    const char* force;  // the name of the motor's maximum in messages
  };
  virtual Scales GetScales() const = 0;

  // The motor methods every such kind has; RegisterLimitMethods adds the
  // limit methods of the kinds that have limits.
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  float GetMotorSpeed() const;
  void SetMotorSpeed(float speed);
  bool IsMotorEnabled() const;
  void EnableMotor(bool enabled);
  float GetMaxMotorForce() const;
  // False, with a logged message, for a negative maximum.
  bool SetMaxMotorForce(float force, KAMOLuaState* state = nullptr);
  // Over the last step.
  float GetMotorForce() const;
  // The speed and maximum; the motor runs when forced or when the speed is
  // not 0. False, with a logged message, for a negative maximum.
  bool SetMotor(float speed, float maxForce, bool forceEnable, KAMOLuaState* state = nullptr);

  bool IsLimitEnabled() const;
  void EnableLimit(bool enabled);
  float GetLowerLimit() const;
  float GetUpperLimit() const;
  // Sets and enables the limits; false, with a logged message, when lower is
  // above upper.
  bool SetLimits(float lower, float upper, KAMOLuaState* state = nullptr);

  // The translation (or angle) of the joint and its speed.
  float GetJointPosition() const;
  float GetJointSpeed() const;

 protected:
  static void RegisterLimitMethods(KAMOLuaState& state);

  static int _getJointPosition(lua_State* L);
  static int _getJointSpeed(lua_State* L);
  static int _getLowerLimit(lua_State* L);
  static int _getMaxMotorForce(lua_State* L);
  static int _getMotorForce(lua_State* L);
  static int _getMotorSpeed(lua_State* L);
  static int _getUpperLimit(lua_State* L);
  static int _isLimitEnabled(lua_State* L);
  static int _isMotorEnabled(lua_State* L);
  static int _setLimit(lua_State* L);
  static int _setLimitEnabled(lua_State* L);
  static int _setMaxMotorForce(lua_State* L);
  static int _setMotor(lua_State* L);
  static int _setMotorEnabled(lua_State* L);
  static int _setMotorSpeed(lua_State* L);
};

// 1 / the simulation step, for the reaction and motor forces.
float kamo_box2d_inv_step();

// The prologue of every joint method: self with its live Box2D joint of the
// kind (message 13 without one). Value arguments are not type-checked.
#define KAMO_BOX2D_JOINT_SETUP(Type, Box2DType)     \
  KAMO_LUA_SETUP(Type, "U")                         \
  Box2DType* joint = self->Live<Box2DType>(&state); \
  if (!joint) return 0;
