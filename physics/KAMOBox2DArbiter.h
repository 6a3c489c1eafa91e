#pragma once

#include <box2d/box2d.h>

#include <cstdint>

#include "script/KAMOLuaClass.h"

class KAMOBox2DWorld;

// The contact listener of one world: it records each contact event and hands
// it to the collision handlers of both fixtures, fixture A's first. The
// contact is reachable only while those handlers run.
class KAMOBox2DArbiter : public b2ContactListener, public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DArbiter)

 public:
  enum Phase : uint32_t { BEGIN = 1, END = 2, POST_SOLVE = 4, PRE_SOLVE = 8, ALL = 15 };

  KAMOBox2DArbiter() = default;
  explicit KAMOBox2DArbiter(KAMOBox2DWorld* world) : world_(world) {}

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

  b2Contact* GetContact() const { return contact_; }
  const b2Vec2& GetContactNormal() const { return normal_; }
  // In Box2D's units.
  float GetNormalImpulse() const { return normalImpulse_; }
  float GetTangentImpulse() const { return tangentImpulse_; }
  float GetUnitsToMeters() const;

 private:
  // Both fixtures' handlers, A's first; the contact is forgotten afterwards.
  void Dispatch(b2Contact* contact, uint32_t phase);

  static int _getContactNormal(lua_State* L);
  static int _getNormalImpulse(lua_State* L);
  static int _getTangentImpulse(lua_State* L);
  static int _setContactEnabled(lua_State* L);

  b2Contact* contact_ = nullptr;
  b2Vec2 normal_{0.0f, 0.0f};
  float normalImpulse_ = 0.0f;
  float tangentImpulse_ = 0.0f;
  KAMOBox2DWorld* world_ = nullptr;
};
