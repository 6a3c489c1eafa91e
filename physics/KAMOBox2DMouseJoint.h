// The mouse joint: pulls a body towards a target with a spring.
#pragma once

#include "physics/KAMOBox2DJoint.h"

// Drags body B towards a world point, up to a maximum force.
class KAMOBox2DMouseJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DMouseJoint)

 public:
  // Towards a world point; null, with a logged message, when refused.
  static KAMOBox2DMouseJoint* Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB,
                                     const b2Vec2& target, float maxForce, float frequency = 5.0f,
                                     float dampingRatio = 0.7f, KAMOLuaState* state = nullptr);

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  float GetMaxForce() const;
  // False, with a logged message, for a negative force.
  bool SetMaxForce(float force, KAMOLuaState* state = nullptr);
  b2Vec2 GetTarget() const;
  void SetTarget(const b2Vec2& target);

 protected:
  void ApplySpring(float stiffness, float damping) override;

 private:
  b2MouseJoint* Box2D() const { return static_cast<b2MouseJoint*>(GetJoint()); }

  static int _getMaxForce(lua_State* L);
  static int _getTarget(lua_State* L);
  static int _setMaxForce(lua_State* L);
  static int _setTarget(lua_State* L);
};
