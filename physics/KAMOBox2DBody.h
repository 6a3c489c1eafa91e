// A Box2D body as a transform of the scene, and its fixtures' maker.
#pragma once

#include <box2d/box2d.h>

#include "physics/KAMOBox2DPrim.h"
#include "scene/KAMOTransformBase.h"

class KAMOBox2DFixture;

// A Box2D body as a transform of the scene: after each step its matrix
// follows the body, so nodes linked to it move with it; setting or adding to
// its location and rotation attributes moves the body. Its shape methods make
// fixtures, which the world holds.
class KAMOBox2DBody : public KAMOBox2DPrim, public KAMOTransformBase {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DBody)

 public:
  KAMOBox2DBody() = default;
  ~KAMOBox2DBody() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) override;

  b2Body* GetBody() const { return body_; }
  void SetBody(b2Body* body);
  // The Box2D body, or null with message 11.
  b2Body* LiveBody(KAMOLuaState* state) const;
  void Destroy() override;
  // Box2D dropped the body together with its world.
  void Forget() { body_ = nullptr; }
  // The wrapper of a Box2D body (its user data).
  static KAMOBox2DBody* Of(b2Body* body);

  // In world units, as scripts see them. A circle about a point in the
  // body's frame: a fixture the world holds, or null, with a logged message,
  // when refused (no body, a locked world, a negative radius).
  KAMOBox2DFixture* AddCircle(const b2Vec2& center, float radius, KAMOLuaState* state = nullptr);
  b2Vec2 GetPosition() const;
  b2Vec2 GetLinearVelocity() const;
  // The mass from the fixtures' densities (a locked world must wait).
  void ResetMassData();
  // A force at a world point, waking the body.
  void ApplyForce(const b2Vec2& force, const b2Vec2& point);
  // STATIC, KINEMATIC or DYNAMIC; anything else is refused (logged, false).
  bool SetType(uint32_t type, KAMOLuaState* state = nullptr);

  // The matrices from the Box2D body now (the node update does this after
  // every step that moved it).
  void SyncTransform();

 protected:
  void OnRecompute() override { SyncTransform(); }

 private:
  // Makes a fixture of the shape on the body, held by the world; the caller
  // has checked that the world is not locked.
  KAMOBox2DFixture* AddFixture(const b2Shape& shape);
  // Moves the Box2D body; false when refused (locked world, not finite).
  bool MoveTo(const b2Vec2& position, float angle);

  static int _addChain(lua_State* L);
  static int _addCircle(lua_State* L);
  static int _addEdges(lua_State* L);
  static int _addPolygon(lua_State* L);
  static int _addRect(lua_State* L);
  static int _applyAngularImpulse(lua_State* L);
  static int _applyForce(lua_State* L);
  static int _applyLinearImpulse(lua_State* L);
  static int _applyTorque(lua_State* L);
  static int _destroy(lua_State* L);
  static int _getAngle(lua_State* L);
  static int _getAngularVelocity(lua_State* L);
  static int _getInertia(lua_State* L);
  static int _getGravityScale(lua_State* L);
  static int _getLinearVelocity(lua_State* L);
  static int _getLocalCenter(lua_State* L);
  static int _getMass(lua_State* L);
  static int _getPosition(lua_State* L);
  static int _getWorldCenter(lua_State* L);
  static int _isActive(lua_State* L);
  static int _isAwake(lua_State* L);
  static int _isBullet(lua_State* L);
  static int _isFixedRotation(lua_State* L);
  static int _resetMassData(lua_State* L);
  static int _setActive(lua_State* L);
  static int _setAngularDamping(lua_State* L);
  static int _setAngularVelocity(lua_State* L);
  static int _setAwake(lua_State* L);
  static int _setBullet(lua_State* L);
  static int _setFixedRotation(lua_State* L);
  static int _setGravityScale(lua_State* L);
  static int _setLinearDamping(lua_State* L);
  static int _setLinearVelocity(lua_State* L);
  static int _setMassData(lua_State* L);
  static int _setTransform(lua_State* L);
  static int _setType(lua_State* L);

  b2Body* body_ = nullptr;
};
