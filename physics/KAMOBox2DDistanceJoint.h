// The distance joint: two anchors at a length, rigid or a spring.
#pragma once

#include "physics/KAMOBox2DJoint.h"

// Rigid without a frequency, a spring with one.
class KAMOBox2DDistanceJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DDistanceJoint)

 public:
  // Between world points on the bodies, at their present distance; null,
  // with a logged message, when refused.
  static KAMOBox2DDistanceJoint* Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB,
                                        const b2Vec2& anchorA, const b2Vec2& anchorB, float frequency = 0.0f,
                                        float dampingRatio = 0.0f, bool collideConnected = false,
                                        KAMOLuaState* state = nullptr);

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  float GetLength() const;
  void SetLength(float length);

 protected:
  void ApplySpring(float stiffness, float damping) override;

 private:
  b2DistanceJoint* Box2D() const { return static_cast<b2DistanceJoint*>(GetJoint()); }

  static int _getLength(lua_State* L);
  static int _setLength(lua_State* L);
};
