// The gear joint: couples two revolute or prismatic joints.
#pragma once

#include "physics/KAMOBox2DJoint.h"

// Holds the joints it couples: Box2D needs them for as long as the gear
// lives, so destroying one destroys the gear first.
class KAMOBox2DGearJoint : public KAMOBox2DJoint {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DGearJoint)

 public:
  ~KAMOBox2DGearJoint() override;

  // Couples two live revolute or prismatic joints of the world; null, with
  // a logged message, when refused.
  static KAMOBox2DGearJoint* Create(KAMOBox2DWorld& world, KAMOBox2DJoint& jointA, KAMOBox2DJoint& jointB, float ratio,
                                    KAMOLuaState* state = nullptr);

  void RegisterInstanceMethods(KAMOLuaState& state) override;
  void SetCoupled(KAMOBox2DJoint* jointA, KAMOBox2DJoint* jointB);
  KAMOBox2DJoint* GetJointA() const { return jointA_.Get(); }
  KAMOBox2DJoint* GetJointB() const { return jointB_.Get(); }
  float GetRatio() const;
  void SetRatio(float ratio);

 private:
  // False, with a logged message, when Box2D could not couple the joints.
  static bool CanCouple(KAMOBox2DWorld& world, KAMOBox2DJoint& jointA, KAMOBox2DJoint& jointB, KAMOLuaState* state);

  static int _getJointA(lua_State* L);
  static int _getJointB(lua_State* L);
  static int _getRatio(lua_State* L);
  static int _setRatio(lua_State* L);

  KAMORetainedPtr<KAMOBox2DJoint> jointA_;
  KAMORetainedPtr<KAMOBox2DJoint> jointB_;
};
