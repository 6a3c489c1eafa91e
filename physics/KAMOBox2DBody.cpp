// Box2D bodies as scene transforms.
// Sections: native behaviour (life, transform sync, shapes, forces), then the
// script functions: shapes (add...), forces and impulses, getters, setters.
#include "physics/KAMOBox2DBody.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "physics/KAMOBox2DFixture.h"
#include "physics/KAMOBox2DWorld.h"
#include "scene/KAMOTransform.h"
#include "script/KAMOLogMgr.h"

namespace {

// Up to limit vertices from the list at the index, x then y, each times u;
// a number that is not one reads as 0. A lone trailing x does not count.
std::vector<b2Vec2> readVertices(KAMOLuaState& state, int index, size_t limit, float u, KAMOBox2DArgs& args) {
  std::vector<b2Vec2> vertices;
  if (!lua_istable(state, index)) return vertices;
  size_t entries = lua_objlen(state, index);
  for (size_t i = 0; i + 2 <= entries && vertices.size() < limit; i += 2) {
    lua_rawgeti(state, index, static_cast<int>(i + 1));
    lua_rawgeti(state, index, static_cast<int>(i + 2));
    b2Vec2 vertex(state.GetFloat(-2, 0.0f) * u, state.GetFloat(-1, 0.0f) * u);
    lua_pop(state, 2);
    if (!vertex.IsValid()) args.Flag(index);
    vertices.push_back(vertex);
  }
  return vertices;
}

int listLength(KAMOLuaState& state, int index) {
  return lua_istable(state, index) ? static_cast<int>(lua_objlen(state, index)) : 0;
}

}  // namespace

KAMOBox2DBody::~KAMOBox2DBody() {
  // The world holds a body while its Box2D body lives, so only a world in
  // its own teardown gets here with one.
  if (body_ && GetWorld() && !GetWorld()->IsLocked()) Destroy();
}

void KAMOBox2DBody::SetBody(b2Body* body) {
  body_ = body;
  if (body) body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

KAMOBox2DBody* KAMOBox2DBody::Of(b2Body* body) {
  return body ? reinterpret_cast<KAMOBox2DBody*>(body->GetUserData().pointer) : nullptr;
}

b2Body* KAMOBox2DBody::LiveBody(KAMOLuaState* state) const {
  if (!body_) kamo_log(state, KAMOBox2DBody_MissingInstance);
  return body_;
}

void KAMOBox2DBody::Destroy() {
  if (!body_) return;
  KAMOBox2DWorld* world = GetWorld();
  if (world) {
    // Box2D keeps pointers to the joints a gear couples: gears go first.
    for (b2JointEdge* edge = body_->GetJointList(); edge;) {
      b2Joint* joint = edge->joint;
      edge = edge->next;
      world->DestroyGearsOf(joint);
    }
    world->GetBox2DWorld().DestroyBody(body_);
  }
  body_ = nullptr;
}

void KAMOBox2DBody::SyncTransform() {
  if (!body_) return;
  const b2Transform& xf = body_->GetTransform();
  float u = GetUnitsToMeters();
  float* m = mLocalToWorldMtx.m;
  m[0] = xf.q.c;
  m[1] = xf.q.s;
  m[3] = -xf.q.s;
  m[4] = xf.q.c;
  m[9] = xf.p.x / u;
  m[10] = xf.p.y / u;
  InvalidateWorldToLocal();
}

bool KAMOBox2DBody::SetType(uint32_t type, KAMOLuaState* state) {
  if (!LiveBody(state) || GetWorld()->RefuseWhileLocked(state)) return false;
  if (type > b2_dynamicBody) {
    kamo_log(state, KAMOBox2D_BadValue_SSF, "A body type", "STATIC, KINEMATIC or DYNAMIC", static_cast<double>(type));
    return false;
  }
  // A new type ends contacts, whose handlers run inside.
  GetWorld()->CallBox2D([&] {
    body_->SetType(static_cast<b2BodyType>(type));
    MarkDirty();
  });
  return true;
}

bool KAMOBox2DBody::MoveTo(const b2Vec2& position, float angle) {
  KAMOBox2DWorld* world = GetWorld();
  if (!body_ || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(angle)) return false;
  if (world && world->IsLocked()) return false;
  body_->SetTransform(position, angle);
  MarkDirty();
  return true;
}

// Location and rotation attributes are the Box2D body's: reading answers its
// values, and only a set or an add moves it (refused while the world steps).
bool KAMOBox2DBody::HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) {
  uint32_t index = KAMOAttrOp::IndexOf(attrId);
  bool ours =
      KAMOAttrOp::BelongsTo(attrId, KAMOTypeID<KAMOTransform>::GetID()) &&
      (index == KAMOTransform::ATTR_X_LOC || index == KAMOTransform::ATTR_Y_LOC || index == KAMOTransform::ATTR_Z_ROT);
  if (!ours) return KAMOTransformBase::HandleAttrOp(attrId, op, opCode);
  const float* m = mLocalToWorldMtx.m;
  float u = GetUnitsToMeters();
  b2Vec2 position = body_ ? body_->GetPosition() : b2Vec2(m[9] * u, m[10] * u);
  float angle = body_ ? body_->GetAngle() : std::atan2(m[1], m[0]);
  float current = index == KAMOTransform::ATTR_X_LOC   ? position.x / u
                  : index == KAMOTransform::ATTR_Y_LOC ? position.y / u
                                                       : std::atan2(std::sin(angle), std::cos(angle)) * kBox2DRadToDeg;
  float value = op.Apply(current, opCode, body_ ? KAMOAttrOp::ATTR_READ_WRITE : KAMOAttrOp::ATTR_READ);
  if (!body_ || (opCode != KAMOAttrOp::SET && opCode != KAMOAttrOp::ADD)) return true;
  if (index == KAMOTransform::ATTR_X_LOC) {
    position.x = value * u;
  } else if (index == KAMOTransform::ATTR_Y_LOC) {
    position.y = value * u;
  } else {
    angle = static_cast<float>(static_cast<double>(value) * M_PI / 180.0);
  }
  if (GetWorld() && GetWorld()->IsLocked()) {
    kamo_log(nullptr, KAMOBox2DWorld_IsLocked);
    return true;
  }
  if (!MoveTo(position, angle)) kamo_log(nullptr, KAMOBox2D_NotFinite_D, 2);
  return true;
}

KAMOBox2DFixture* KAMOBox2DBody::AddFixture(const b2Shape& shape) {
  b2FixtureDef def;
  def.shape = &shape;
  auto* fixture = new KAMOBox2DFixture();
  GetWorld()->AdoptFixture(*fixture, body_->CreateFixture(&def));
  return fixture;
}

KAMOBox2DFixture* KAMOBox2DBody::AddCircle(const b2Vec2& center, float radius, KAMOLuaState* state) {
  if (!LiveBody(state) || GetWorld()->RefuseWhileLocked(state)) return nullptr;
  float u = GetUnitsToMeters();
  b2CircleShape circle;
  circle.m_p = u * center;
  circle.m_radius = radius * u;
  if (!kamo_box2d::CheckNotNegative(state, "A radius", circle.m_radius)) return nullptr;
  return AddFixture(circle);
}

b2Vec2 KAMOBox2DBody::GetPosition() const { return kamo_box2d::ToUnits(body_->GetPosition(), GetUnitsToMeters()); }

b2Vec2 KAMOBox2DBody::GetLinearVelocity() const {
  return kamo_box2d::ToUnits(body_->GetLinearVelocity(), GetUnitsToMeters());
}

void KAMOBox2DBody::ResetMassData() { body_->ResetMassData(); }

void KAMOBox2DBody::ApplyForce(const b2Vec2& force, const b2Vec2& point) {
  float u = GetUnitsToMeters();
  body_->ApplyForce(u * force, u * point, true);
}

void KAMOBox2DBody::RegisterClassTable(KAMOLuaState& state) {
  KAMOTransformBase::RegisterClassTable(state);
  state.SetFields({{"DYNAMIC", b2_dynamicBody}, {"KINEMATIC", b2_kinematicBody}, {"STATIC", b2_staticBody}});
}

void KAMOBox2DBody::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOTransformBase::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"addChain", &_addChain},
      {"addCircle", &_addCircle},
      {"addEdges", &_addEdges},
      {"addPolygon", &_addPolygon},
      {"addRect", &_addRect},
      {"applyAngularImpulse", &_applyAngularImpulse},
      {"applyForce", &_applyForce},
      {"applyLinearImpulse", &_applyLinearImpulse},
      {"applyTorque", &_applyTorque},
      {"destroy", &_destroy},
      {"getAngle", &_getAngle},
      {"getAngularVelocity", &_getAngularVelocity},
      {"getInertia", &_getInertia},
      {"getGravityScale", &_getGravityScale},
      {"getLinearVelocity", &_getLinearVelocity},
      {"getLocalCenter", &_getLocalCenter},
      {"getMass", &_getMass},
      {"getPosition", &_getPosition},
      {"getWorldCenter", &_getWorldCenter},
      {"isActive", &_isActive},
      {"isAwake", &_isAwake},
      {"isBullet", &_isBullet},
      {"isFixedRotation", &_isFixedRotation},
      {"resetMassData", &_resetMassData},
      {"setActive", &_setActive},
      {"setAngularDamping", &_setAngularDamping},
      {"setAngularVelocity", &_setAngularVelocity},
      {"setAwake", &_setAwake},
      {"setBullet", &_setBullet},
      {"setFixedRotation", &_setFixedRotation},
      {"setGravityScale", &_setGravityScale},
      {"setLinearDamping", &_setLinearDamping},
      {"setLinearVelocity", &_setLinearVelocity},
      {"setMassData", &_setMassData},
      {"setTransform", &_setTransform},
      {"setType", &_setType},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// The prologue of every body method: self with its live Box2D body.
#define KAMO_BOX2D_BODY_SETUP(signature)   \
  KAMO_LUA_SETUP(KAMOBox2DBody, signature) \
  b2Body* body = self->LiveBody(&state);   \
  if (!body) return 0;

// The prologue of the methods that change the world: refused while it steps.
#define KAMO_BOX2D_BODY_CHANGE_SETUP(signature) \
  KAMO_BOX2D_BODY_SETUP(signature)              \
  if (self->GetWorld()->RefuseWhileLocked(&state)) return 0;

// addChain(vertices, closed) -> fixture: x, y pairs; a closed chain is a loop
int KAMOBox2DBody::_addChain(lua_State* L) {
  KAMO_BOX2D_BODY_CHANGE_SETUP("U")
  int entries = listLength(state, 2);
  if (entries < 4 || entries % 2 != 0) {
    kamo_log(&state, KAMOBox2DBody_InvalidVertexCount_D, entries);
    return 0;
  }
  KAMOBox2DArgs args(state);
  std::vector<b2Vec2> vertices = readVertices(state, 2, entries / 2, self->GetUnitsToMeters(), args);
  if (!args.Valid() || vertices.empty()) return 0;
  bool closed = state.GetBoolean(3, false);
  int count = static_cast<int>(vertices.size());
  if (!kamo_box2d::CheckChain(&state, vertices.data(), count, closed)) return 0;
  b2ChainShape chain;
  if (closed) {
    chain.CreateLoop(vertices.data(), count);
  } else {
    // Ghost vertices extend the end segments, as an open chain had them.
    b2Vec2 before = vertices[0] + (vertices[0] - vertices[1]);
    b2Vec2 after = vertices[count - 1] + (vertices[count - 1] - vertices[count - 2]);
    chain.CreateChain(vertices.data(), count, before, after);
  }
  self->AddFixture(chain)->PushUserdata(state);
  return 1;
}

// addCircle(x, y, radius) -> fixture: the centre in the body's frame
int KAMOBox2DBody::_addCircle(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DBody, "UNNN")
  KAMOBox2DArgs args(state);
  b2Vec2 center = args.Vec(2);
  float radius = args.Num(4, 1.0f);
  if (!args.Valid()) return 0;
  KAMOBox2DFixture* fixture = self->AddCircle(center, radius, &state);
  if (!fixture) return 0;
  fixture->PushUserdata(state);
  return 1;
}

// addEdges(vertices) -> {fixture...}: one two-sided edge per pair of vertices
int KAMOBox2DBody::_addEdges(lua_State* L) {
  KAMO_BOX2D_BODY_CHANGE_SETUP("U")
  int entries = listLength(state, 2);
  if (entries < 2) return 0;
  KAMOBox2DArgs args(state);
  std::vector<b2Vec2> vertices = readVertices(state, 2, entries / 2, self->GetUnitsToMeters(), args);
  if (!args.Valid() || vertices.empty()) return 0;
  size_t edges = vertices.size() / 2;
  for (size_t k = 0; k < edges; ++k) {
    if (b2DistanceSquared(vertices[2 * k], vertices[2 * k + 1]) <= b2_linearSlop * b2_linearSlop) {
      kamo_log(&state, KAMOBox2DBody_BadShape_S, "the ends of an edge coincide");
      return 0;
    }
  }
  lua_createtable(state, static_cast<int>(vertices.size()), 0);
  for (size_t k = 0; k < edges; ++k) {
    b2EdgeShape edge;
    edge.SetTwoSided(vertices[2 * k], vertices[2 * k + 1]);
    self->AddFixture(edge)->PushUserdata(state);
    lua_rawseti(state, -2, static_cast<int>(k + 1));
  }
  return 1;
}

// addPolygon(vertices) -> fixture: up to 8 vertices, a convex hull with an area
int KAMOBox2DBody::_addPolygon(lua_State* L) {
  KAMO_BOX2D_BODY_CHANGE_SETUP("U")
  KAMOBox2DArgs args(state);
  std::vector<b2Vec2> vertices = readVertices(state, 2, b2_maxPolygonVertices, self->GetUnitsToMeters(), args);
  if (!args.Valid()) return 0;
  int count = static_cast<int>(vertices.size());
  if (count < 3) {
    kamo_log(&state, KAMOBox2DBody_InvalidVertexCount_D, count);
    return 0;
  }
  if (!kamo_box2d::CheckPolygon(&state, vertices.data(), count)) return 0;
  b2PolygonShape polygon;
  polygon.Set(vertices.data(), count);
  self->AddFixture(polygon)->PushUserdata(state);
  return 1;
}

// addRect(xMin, yMin, xMax, yMax, angle) -> fixture: a box in the body's
// frame, turned by angle radians about its centre
int KAMOBox2DBody::_addRect(lua_State* L) {
  KAMO_BOX2D_BODY_CHANGE_SETUP("UNNNN")
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  float x0 = args.Num(2, 0.0f), y0 = args.Num(3, 0.0f), x1 = args.Num(4, 0.0f), y1 = args.Num(5, 0.0f);
  float angle = args.Num(6, 0.0f);
  if (!args.Valid()) return 0;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  float hx = std::fabs((x1 - x0) * 0.5f * u);
  float hy = std::fabs((y1 - y0) * 0.5f * u);
  b2Vec2 vertices[4] = {{x0 * u, y0 * u}, {x1 * u, y0 * u}, {x1 * u, y1 * u}, {x0 * u, y1 * u}};
  if (!kamo_box2d::CheckPolygon(&state, vertices, 4)) return 0;
  b2PolygonShape box;
  box.SetAsBox(hx, hy, b2Vec2(x0 * u + hx, y0 * u + hy), angle);
  self->AddFixture(box)->PushUserdata(state);
  return 1;
}

// applyAngularImpulse(impulse): mass times length squared over time, so
// times u squared
int KAMOBox2DBody::_applyAngularImpulse(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("UN")
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  float impulse = args.Num(2, 0.0f) * u * u;
  if (!args.Valid()) return 0;
  body->ApplyAngularImpulse(impulse, true);
  return 0;
}

// applyForce(forceX, forceY, pointX, pointY): the point in world coordinates
int KAMOBox2DBody::_applyForce(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("UNN")
  KAMOBox2DArgs args(state);
  b2Vec2 force = args.Vec(2);
  b2Vec2 point = args.Vec(4);
  if (args.Valid()) self->ApplyForce(force, point);
  return 0;
}

// applyLinearImpulse(impulseX, impulseY, pointX, pointY)
int KAMOBox2DBody::_applyLinearImpulse(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("UNN")
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  b2Vec2 impulse(args.Num(2, 0.0f) * u, args.Num(3, 0.0f) * u);
  b2Vec2 point(args.Num(4, 0.0f) * u, args.Num(5, 0.0f) * u);
  if (!args.Valid()) return 0;
  body->ApplyLinearImpulse(impulse, point, true);
  return 0;
}

// applyTorque(torque)
int KAMOBox2DBody::_applyTorque(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  float torque = args.Num(2, 0.0f) * u * u;
  if (!args.Valid()) return 0;
  body->ApplyTorque(torque, true);
  return 0;
}

// destroy(): at once, or right after the step when the world is stepping;
// a body already destroyed is left as it is
int KAMOBox2DBody::_destroy(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DBody, "U")
  if (KAMOBox2DWorld* world = self->GetWorld()) world->ScheduleDestruction(*self);
  return 0;
}

// getAngle() -> degrees
int KAMOBox2DBody::_getAngle(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  state.PushFloat(body->GetAngle() * kBox2DRadToDeg);
  return 1;
}

// getAngularVelocity() -> degrees per second
int KAMOBox2DBody::_getAngularVelocity(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  state.PushFloat(body->GetAngularVelocity() * kBox2DRadToDeg);
  return 1;
}

// getInertia() -> inertia about the body origin (mass times length squared)
int KAMOBox2DBody::_getInertia(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  float u = self->GetUnitsToMeters();
  state.PushFloat(body->GetInertia() / (u * u));
  return 1;
}

// getGravityScale() -> scale
int KAMOBox2DBody::_getGravityScale(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  state.PushFloat(body->GetGravityScale());
  return 1;
}

// getLinearVelocity() -> x, y
int KAMOBox2DBody::_getLinearVelocity(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  kamo_box2d::PushVec(state, self->GetLinearVelocity());
  return 2;
}

// getLocalCenter() -> x, y
int KAMOBox2DBody::_getLocalCenter(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  float u = self->GetUnitsToMeters();
  state.PushFloat(body->GetLocalCenter().x / u);
  state.PushFloat(body->GetLocalCenter().y / u);
  return 2;
}

// getMass() -> mass (never scaled)
int KAMOBox2DBody::_getMass(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  state.PushFloat(body->GetMass());
  return 1;
}

// getPosition() -> x, y of the body origin
int KAMOBox2DBody::_getPosition(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  kamo_box2d::PushVec(state, self->GetPosition());
  return 2;
}

// getWorldCenter() -> x, y of the centre of mass
int KAMOBox2DBody::_getWorldCenter(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  float u = self->GetUnitsToMeters();
  state.PushFloat(body->GetWorldCenter().x / u);
  state.PushFloat(body->GetWorldCenter().y / u);
  return 2;
}

// isActive() -> boolean
int KAMOBox2DBody::_isActive(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  state.PushBoolean(body->IsEnabled());
  return 1;
}

// isAwake() -> boolean
int KAMOBox2DBody::_isAwake(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  state.PushBoolean(body->IsAwake());
  return 1;
}

// isBullet() -> boolean
int KAMOBox2DBody::_isBullet(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  state.PushBoolean(body->IsBullet());
  return 1;
}

// isFixedRotation() -> boolean
int KAMOBox2DBody::_isFixedRotation(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  state.PushBoolean(body->IsFixedRotation());
  return 1;
}

// resetMassData(): the mass from the fixtures' densities
int KAMOBox2DBody::_resetMassData(lua_State* L) {
  KAMO_BOX2D_BODY_CHANGE_SETUP("U")
  self->ResetMassData();
  return 0;
}

// setActive(active): an inactive body takes no part in the simulation
int KAMOBox2DBody::_setActive(lua_State* L) {
  KAMO_BOX2D_BODY_CHANGE_SETUP("U")
  // Switching off ends contacts, whose handlers run inside.
  bool enabled = state.GetBoolean(2, false);
  self->GetWorld()->CallBox2D([&] { body->SetEnabled(enabled); });
  return 0;
}

// setAngularDamping(damping)
int KAMOBox2DBody::_setAngularDamping(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("UN")
  KAMOBox2DArgs args(state);
  float damping = args.Num(2, 0.0f);
  if (!args.Valid()) return 0;
  body->SetAngularDamping(damping);
  return 0;
}

// setAngularVelocity(degrees per second)
int KAMOBox2DBody::_setAngularVelocity(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  KAMOBox2DArgs args(state);
  float velocity = args.Num(2, 0.0f) * kBox2DDegToRad;
  if (!args.Valid()) return 0;
  body->SetAngularVelocity(velocity);
  return 0;
}

// setAwake(awake)
int KAMOBox2DBody::_setAwake(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  body->SetAwake(state.GetBoolean(2, true));
  return 0;
}

// setBullet(bullet)
int KAMOBox2DBody::_setBullet(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  body->SetBullet(state.GetBoolean(2, true));
  return 0;
}

// setFixedRotation(fixed): also recomputes the mass data
int KAMOBox2DBody::_setFixedRotation(lua_State* L) {
  KAMO_BOX2D_BODY_CHANGE_SETUP("U")
  body->SetFixedRotation(state.GetBoolean(2, true));
  return 0;
}

// setGravityScale(scale)
int KAMOBox2DBody::_setGravityScale(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("UN")
  KAMOBox2DArgs args(state);
  float scale = args.Num(2, 0.0f);
  if (!args.Valid()) return 0;
  body->SetGravityScale(scale);
  return 0;
}

// setLinearDamping(damping)
int KAMOBox2DBody::_setLinearDamping(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("UN")
  KAMOBox2DArgs args(state);
  float damping = args.Num(2, 0.0f);
  if (!args.Valid()) return 0;
  body->SetLinearDamping(damping);
  return 0;
}

// setLinearVelocity(x, y)
int KAMOBox2DBody::_setLinearVelocity(lua_State* L) {
  KAMO_BOX2D_BODY_SETUP("U")
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  b2Vec2 velocity(args.Num(2, 0.0f) * u, args.Num(3, 0.0f) * u);
  if (!args.Valid()) return 0;
  body->SetLinearVelocity(velocity);
  return 0;
}

// setMassData(mass, inertia, centerX, centerY): a value left out keeps its
// current value; the inertia is about the body origin and must exceed
// mass x |centre|^2
int KAMOBox2DBody::_setMassData(lua_State* L) {
  KAMO_BOX2D_BODY_CHANGE_SETUP("UN")
  float u = self->GetUnitsToMeters();
  b2MassData data;
  body->GetMassData(&data);
  KAMOBox2DArgs args(state);
  data.mass = args.Num(2, data.mass);
  data.I = args.Num(3, data.I / (u * u)) * u * u;
  data.center.Set(args.Num(4, data.center.x / u) * u, args.Num(5, data.center.y / u) * u);
  if (!args.Valid()) return 0;
  // Box2D takes a mass of 0 or less as 1, and asserts on an inertia about
  // the centre of mass that is not positive.
  float mass = data.mass > 0.0f ? data.mass : 1.0f;
  float offset = mass * b2Dot(data.center, data.center);
  if (body->GetType() == b2_dynamicBody && !body->IsFixedRotation() && data.I > 0.0f && data.I - offset <= 0.0f) {
    kamo_log(&state, KAMOBox2DBody_BadInertia_FF, static_cast<double>(data.I / (u * u)),
             static_cast<double>(offset / (u * u)));
    return 0;
  }
  body->SetMassData(&data);
  return 0;
}

// setTransform(x, y, degrees)
int KAMOBox2DBody::_setTransform(lua_State* L) {
  KAMO_BOX2D_BODY_CHANGE_SETUP("U")
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  b2Vec2 position(args.Num(2, 0.0f) * u, args.Num(3, 0.0f) * u);
  float angle = args.Num(4, 0.0f) * kBox2DDegToRad;
  if (!args.Valid()) return 0;
  self->MoveTo(position, angle);
  return 0;
}

// setType(type): STATIC, KINEMATIC or DYNAMIC
int KAMOBox2DBody::_setType(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DBody, "UN")
  self->SetType(state.GetU32(2, b2_staticBody), &state);
  return 0;
}
