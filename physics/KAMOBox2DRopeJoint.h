// The rope joint: a longest distance between two bodies.
#pragma once

#include "physics/KAMOBox2DJoint.h"

// A distance joint without a spring whose length may shrink to 0 and never
// grow past the maximum.
class KAMOBox2DRopeJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DRopeJoint)

 public:
  enum LimitState : uint32_t { INACTIVE = 0, AT_LOWER = 1, AT_UPPER = 2, EQUAL = 3 };

  // Between points in each body's own frame; null, with a logged message,
  // when refused.
  static KAMOBox2DRopeJoint* Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB, float maxLength,
                                    const b2Vec2& localAnchorA, const b2Vec2& localAnchorB,
                                    bool collideConnected = false, KAMOLuaState* state = nullptr);

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  uint32_t GetLimitState() const;
  float GetMaxLength() const;
  // False, with a logged message, for a negative length.
  bool SetMaxLength(float length, KAMOLuaState* state = nullptr);

 private:
  b2DistanceJoint* Box2D() const { return static_cast<b2DistanceJoint*>(GetJoint()); }

  static int _getLimitState(lua_State* L);
  static int _getMaxLength(lua_State* L);
  static int _setMaxLength(lua_State* L);
};
