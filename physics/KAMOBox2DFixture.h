// A Box2D fixture with its script collision handler.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

#include "physics/KAMOBox2DPrim.h"
#include "script/KAMOLuaRef.h"

class KAMOBox2DArbiter;

// A Box2D fixture and its script collision handler, with the phases and the
// other fixture's category bits that reach the handler (none until the
// handler is set).
class KAMOBox2DFixture : public KAMOBox2DPrim {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DFixture)

 public:
  KAMOBox2DFixture() = default;
  ~KAMOBox2DFixture() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  b2Fixture* GetFixture() const { return fixture_; }
  void SetFixture(b2Fixture* fixture);
  // The Box2D fixture, or null with message 12.
  b2Fixture* LiveFixture(KAMOLuaState& state) const;
  void Destroy() override;
  void Forget() { fixture_ = nullptr; }
  static KAMOBox2DFixture* Of(b2Fixture* fixture);

  // Mass per square world unit; the body's mass follows at its next
  // ResetMassData. False, with a logged message, when negative.
  bool SetDensity(float density, KAMOLuaState* state = nullptr);

  void SetCollisionHandler(KAMOLuaState& state, int index, uint32_t phaseMask, uint32_t categoryMask);
  // Calls the handler with (phase, this, other, arbiter) when the masks let
  // the event through.
  void HandleCollision(uint32_t phase, KAMOBox2DFixture& other, KAMOBox2DArbiter& arbiter);

 private:
  static int _destroy(lua_State* L);
  static int _getBody(lua_State* L);
  static int _getFilter(lua_State* L);
  static int _setCollisionHandler(lua_State* L);
  static int _setDensity(lua_State* L);
  static int _setFilter(lua_State* L);
  static int _setFriction(lua_State* L);
  static int _setRestitution(lua_State* L);
  static int _setSensor(lua_State* L);

  b2Fixture* fixture_ = nullptr;
  KAMOLuaOwnerRef collisionHandler_;
  uint32_t collisionPhaseMask_ = 0;
  uint32_t collisionCategoryMask_ = 0;
};
