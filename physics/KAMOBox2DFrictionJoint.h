// The friction joint: resists the relative motion of two bodies.
#pragma once

#include "physics/KAMOBox2DJoint.h"

// Top-down friction up to a maximum force and torque.
class KAMOBox2DFrictionJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DFrictionJoint)

 public:
  // At a world point; null, with a logged message, when refused.
  static KAMOBox2DFrictionJoint* Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB,
                                        const b2Vec2& anchor, float maxForce, float maxTorque,
                                        KAMOLuaState* state = nullptr);

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  float GetMaxForce() const;
  float GetMaxTorque() const;
  // False, with a logged message, for a negative value.
  bool SetMaxForce(float force, KAMOLuaState* state = nullptr);
  bool SetMaxTorque(float torque, KAMOLuaState* state = nullptr);

 private:
  b2FrictionJoint* Box2D() const { return static_cast<b2FrictionJoint*>(GetJoint()); }

  static int _getMaxForce(lua_State* L);
  static int _getMaxTorque(lua_State* L);
  static int _setMaxForce(lua_State* L);
  static int _setMaxTorque(lua_State* L);
};
