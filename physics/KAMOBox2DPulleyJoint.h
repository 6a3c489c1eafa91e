// The pulley joint: two bodies hang from ground anchors on one rope.
#pragma once

#include "physics/KAMOBox2DJoint.h"

// What one side gives, the other takes, times the ratio.
class KAMOBox2DPulleyJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DPulleyJoint)

 public:
  // World points for the ground anchors and the bodies' anchors; null, with
  // a logged message, when refused.
  static KAMOBox2DPulleyJoint* Create(KAMOBox2DWorld& world, KAMOBox2DBody& bodyA, KAMOBox2DBody& bodyB,
                                      const b2Vec2& groundA, const b2Vec2& groundB, const b2Vec2& anchorA,
                                      const b2Vec2& anchorB, float ratio, float lengthA, float lengthB,
                                      KAMOLuaState* state = nullptr);

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  b2Vec2 GetGroundAnchorA() const;
  b2Vec2 GetGroundAnchorB() const;
  // The present lengths from each ground anchor to its body's anchor.
  float GetLengthA() const;
  float GetLengthB() const;
  float GetRatio() const;

 private:
  b2PulleyJoint* Box2D() const { return static_cast<b2PulleyJoint*>(GetJoint()); }

  static int _getGroundAnchorA(lua_State* L);
  static int _getGroundAnchorB(lua_State* L);
  static int _getLength1(lua_State* L);
  static int _getLength2(lua_State* L);
  static int _getRatio(lua_State* L);
};
