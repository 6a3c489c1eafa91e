// The Box2D world as an action.
// Sections: life and teardown, creation and deferred destruction, ray casts
// and debug drawing, stepping, then the script functions (bodies, joints
// through each kind's Create, settings).
#include "physics/KAMOBox2DWorld.h"

#include <cmath>

#include "deck/KAMODraw.h"
#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "physics/KAMOBox2DArbiter.h"
#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DDebugDraw.h"
#include "physics/KAMOBox2DDistanceJoint.h"
#include "physics/KAMOBox2DFixture.h"
#include "physics/KAMOBox2DFrictionJoint.h"
#include "physics/KAMOBox2DGearJoint.h"
#include "physics/KAMOBox2DJoint.h"
#include "physics/KAMOBox2DMouseJoint.h"
#include "physics/KAMOBox2DPrismaticJoint.h"
#include "physics/KAMOBox2DPulleyJoint.h"
#include "physics/KAMOBox2DRevoluteJoint.h"
#include "physics/KAMOBox2DRopeJoint.h"
#include "physics/KAMOBox2DWeldJoint.h"
#include "physics/KAMOBox2DWheelJoint.h"
#include "scene/KAMOLayer.h"
#include "script/KAMOHold.h"
#include "script/KAMOLogMgr.h"

namespace {

// Reports the closest fixture along the ray: each report shortens the ray.
class ClosestHit : public b2RayCastCallback {
 public:
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, float fraction) override {
    fixture_ = fixture;
    point_ = point;
    return fraction;
  }
  b2Fixture* fixture_ = nullptr;
  b2Vec2 point_{0.0f, 0.0f};
};

}  // namespace

KAMOBox2DWorld::LockScope::~LockScope() {
  world_.lock_ = previous_;
  if (!previous_) world_.DestroyPrims();
}

KAMOBox2DWorld::KAMOBox2DWorld()
    : box2d_(std::make_unique<b2World>(b2Vec2(0.0f, 0.0f))), debugDraw_(std::make_unique<KAMOBox2DDebugDraw>()) {
  SetAutoStop(false);
  arbiter_ = new KAMOBox2DArbiter(this);
  arbiter_->RetainObject();
  box2d_->SetContactListener(arbiter_);
  box2d_->SetDestructionListener(this);
  box2d_->SetAllowSleeping(true);
  box2d_->SetDebugDraw(debugDraw_.get());
  debugDraw_->SetFlags(DEBUG_DRAW_DEFAULT);
}

KAMOBox2DWorld::~KAMOBox2DWorld() {
  box2d_->SetContactListener(nullptr);
  lock_ = true;  // nothing queued from here on runs a pass of its own
  while (b2Body* body = box2d_->GetBodyList()) {
    KAMOBox2DBody* wrapper = KAMOBox2DBody::Of(body);
    for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next) DestroyGearsOf(edge->joint);
    box2d_->DestroyBody(body);
    if (!wrapper) continue;
    wrapper->Forget();
    Release(*wrapper);
  }
  // Objects whose destruction was queued but never ran lost their Box2D
  // objects with their bodies above.
  for (KAMOBox2DPrim** list : {&destroyFixtures_, &destroyJoints_, &destroyBodies_}) {
    while (KAMOBox2DPrim* prim = *list) {
      *list = prim->destroyNext_;
      prim->destroyNext_ = nullptr;
    }
  }
  // An arbiter never handed to a script goes with its last release.
  if (arbiterHeld_) {
    ReleaseMember(arbiter_);
  }
  arbiter_->ReleaseObject();
  arbiter_ = nullptr;
  box2d_->SetDebugDraw(nullptr);
}

bool KAMOBox2DWorld::SetUnitsToMeters(float factor) {
  if (!(std::isfinite(factor) && factor > 0.0f)) return false;
  unitsToMeters_ = factor;
  return true;
}

bool KAMOBox2DWorld::RefuseWhileLocked(KAMOLuaState* state) const {
  if (!IsLocked()) return false;
  kamo_log(state, KAMOBox2DWorld_IsLocked);
  return true;
}

void KAMOBox2DWorld::SetIterations(uint32_t velocity, uint32_t position) {
  velocityIterations_ = velocity;
  positionIterations_ = position;
}

uint32_t KAMOBox2DWorld::GetDebugDrawFlags() const { return debugDraw_->GetFlags(); }

void KAMOBox2DWorld::SetDebugDrawFlags(uint32_t flags) { debugDraw_->SetFlags(flags); }

KAMOBox2DBody* KAMOBox2DWorld::AddBody(b2BodyType type, const b2Vec2& position) {
  if (IsLocked()) return nullptr;
  b2BodyDef def;
  def.type = type;
  def.position = unitsToMeters_ * position;
  auto* body = new KAMOBox2DBody();
  body->SetBody(box2d_->CreateBody(&def));
  body->SetWorld(this);
  AcquireMember(body);
  body->SyncTransform();
  return body;
}

void KAMOBox2DWorld::AdoptFixture(KAMOBox2DFixture& fixture, b2Fixture* box2dFixture) {
  fixture.SetFixture(box2dFixture);
  fixture.SetWorld(this);
  AcquireMember(&fixture);
}

void KAMOBox2DWorld::AdoptJoint(KAMOBox2DJoint& joint, const b2JointDef& def, KAMOBox2DBody* bodyA,
                                KAMOBox2DBody* bodyB) {
  joint.SetJoint(box2d_->CreateJoint(&def));
  joint.SetWorld(this);
  joint.HoldBodies(bodyA, bodyB);
  AcquireMember(&joint);
}

void KAMOBox2DWorld::ScheduleDestruction(KAMOBox2DPrim& prim) {
  if (!prim.destroy_) {
    KAMOBox2DPrim*& list = dynamic_cast<KAMOBox2DBody*>(&prim)      ? destroyBodies_
                           : dynamic_cast<KAMOBox2DFixture*>(&prim) ? destroyFixtures_
                                                                    : destroyJoints_;
    prim.destroyNext_ = list;
    list = &prim;
    prim.destroy_ = true;
  }
  // Destroying fixtures ends their contacts: Box2D runs handlers inside.
  KAMOLibraryScope box2dCalls;
  DestroyPrims();
  box2dCalls.RaiseCaught();
}

void KAMOBox2DWorld::DestroyPrims() {
  if (lock_) return;
  KAMOHold<KAMOBox2DWorld> hold(this);
  lock_ = true;
  // A body takes its fixtures and joints along: those go first.
  while (destroyFixtures_) DestroyHead(destroyFixtures_);
  while (destroyJoints_) DestroyHead(destroyJoints_);
  while (destroyBodies_) DestroyHead(destroyBodies_);
  lock_ = false;
}

void KAMOBox2DWorld::DestroyHead(KAMOBox2DPrim*& list) {
  KAMOBox2DPrim* prim = list;
  list = prim->destroyNext_;
  prim->destroyNext_ = nullptr;
  prim->Destroy();
  Release(*prim);
}

void KAMOBox2DWorld::Release(KAMOBox2DPrim& prim) {
  // Giving up the hold may delete the object: it must not stay queued.
  for (KAMOBox2DPrim** link : {&destroyFixtures_, &destroyJoints_, &destroyBodies_}) {
    while (*link && *link != &prim) link = &(*link)->destroyNext_;
    if (*link) *link = prim.destroyNext_;
  }
  prim.destroyNext_ = nullptr;
  prim.world_ = nullptr;
  ReleaseMember(&prim);
}

void KAMOBox2DWorld::Forget(KAMOBox2DJoint& joint) {
  if (!joint.GetJoint()) return;
  joint.Forget();
  Release(joint);
}

void KAMOBox2DWorld::DestroyGearsOf(b2Joint* joint) {
  if (!joint || joint->GetType() == e_gearJoint) return;
  bool found = true;
  while (found) {
    found = false;
    for (b2Joint* other = box2d_->GetJointList(); other; other = other->GetNext()) {
      if (other->GetType() != e_gearJoint) continue;
      auto* gear = static_cast<b2GearJoint*>(other);
      if (gear->GetJoint1() != joint && gear->GetJoint2() != joint) continue;
      KAMOBox2DJoint* wrapper = KAMOBox2DJoint::Of(gear);
      if (wrapper) {
        wrapper->Destroy();
        Release(*wrapper);
      } else {
        box2d_->DestroyJoint(gear);
      }
      found = true;  // the list changed: look again from its head
      break;
    }
  }
}

// Box2D is walking the body's joint list here: gears were destroyed before.
void KAMOBox2DWorld::SayGoodbye(b2Joint* joint) {
  if (KAMOBox2DJoint* wrapper = KAMOBox2DJoint::Of(joint)) Forget(*wrapper);
}

void KAMOBox2DWorld::SayGoodbye(b2Fixture* fixture) {
  KAMOBox2DFixture* wrapper = KAMOBox2DFixture::Of(fixture);
  if (!wrapper || !wrapper->GetFixture()) return;
  wrapper->Forget();
  Release(*wrapper);
}

bool KAMOBox2DWorld::RayCast(const b2Vec2& p1, const b2Vec2& p2, b2Vec2& point, b2Fixture*& fixture) {
  fixture = nullptr;
  // Box2D asserts on a ray of no length; such a ray hits nothing.
  if (b2DistanceSquared(p1, p2) <= 0.0f) return false;
  ClosestHit hit;
  box2d_->RayCast(&hit, p1, p2);
  if (!hit.fixture_) return false;
  fixture = hit.fixture_;
  point = hit.point_;
  return true;
}

void KAMOBox2DWorld::DrawDebug() {
  if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) DrawDebug(*device);
}

void KAMOBox2DWorld::InstallLayerHooks() {
  KAMOLayer::PhysicsHooks hooks;
  hooks.getWorld = [](KAMOLuaState& state, int index) -> KAMOLuaObject* {
    return state.GetObject<KAMOBox2DWorld>(index, true);
  };
  hooks.drawDebug = [](KAMOLuaObject& world) {
    auto* box2DWorld = RTTIBase::CastTo<KAMOBox2DWorld>(&world);
    if (!box2DWorld) return;
    // A layer's draw starts from a reset device: no shader is bound yet.
    KAMODraw::Bind();
    box2DWorld->DrawDebug();
  };
  KAMOLayer::SetPhysicsHooks(hooks);
}

// Lines and fills of position and colour, in world units taken through the
// view and projection that the caller (a layer) has set.
void KAMOBox2DWorld::DrawDebug(KAMOGfxDevice& device) {
  if (!debugDraw_ || lock_) return;
  device.ClearTextures();
  device.SetVertexPreset(KAMOVertexFormatMgr::XYZWC);
  device.SetVertexMtxMode(KAMOGfxDevice::WORLD, KAMOGfxDevice::CLIP);
  device.SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM);
  debugDraw_->Begin(device, 1.0f / unitsToMeters_);
  box2d_->DebugDraw();
  debugDraw_->End();
}

bool KAMOBox2DWorld::PushArbiter(KAMOLuaState& state) {
  if (!arbiterHeld_) {
    AcquireMember(arbiter_);
    arbiterHeld_ = true;
  }
  return arbiter_->PushUserdata(state);
}

b2Vec2 KAMOBox2DWorld::GetGravity() const { return kamo_box2d::ToUnits(box2d_->GetGravity(), unitsToMeters_); }

void KAMOBox2DWorld::SetGravity(const b2Vec2& gravity) { box2d_->SetGravity(unitsToMeters_ * gravity); }

void KAMOBox2DWorld::OnUpdate(float step) { Step(step); }

void KAMOBox2DWorld::Step(float step) {
  KAMOHold<KAMOBox2DWorld> hold(this);
  KAMOLibraryScope box2dCalls;
  {
    LockScope lock(*this);
    box2d_->Step(step, static_cast<int32>(velocityIterations_), static_cast<int32>(positionIterations_));
  }
  // The bodies moved even when a handler failed: their transforms follow
  // before the error goes on.
  for (b2Body* body = box2d_->GetBodyList(); body; body = body->GetNext()) {
    if (!body->IsAwake() || !body->IsEnabled()) continue;
    if (KAMOBox2DBody* wrapper = KAMOBox2DBody::Of(body)) wrapper->MarkDirty();
  }
  box2dCalls.RaiseCaught();
}

void KAMOBox2DWorld::RegisterClassTable(KAMOLuaState& state) {
  KAMOAction::RegisterClassTable(state);
  state.SetFields({
      {"DEBUG_DRAW_SHAPES", DEBUG_DRAW_SHAPES},
      {"DEBUG_DRAW_JOINTS", DEBUG_DRAW_JOINTS},
      {"DEBUG_DRAW_BOUNDS", DEBUG_DRAW_BOUNDS},
      {"DEBUG_DRAW_PAIRS", DEBUG_DRAW_PAIRS},
      {"DEBUG_DRAW_CENTERS", DEBUG_DRAW_CENTERS},
      {"DEBUG_DRAW_DEFAULT", DEBUG_DRAW_DEFAULT},
  });
}

void KAMOBox2DWorld::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOAction::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"addBody", &_addBody},
      {"addDistanceJoint", &_addDistanceJoint},
      {"addFrictionJoint", &_addFrictionJoint},
      {"addGearJoint", &_addGearJoint},
      {"addMouseJoint", &_addMouseJoint},
      {"addPrismaticJoint", &_addAxisJoint<KAMOBox2DPrismaticJoint>},
      {"addPulleyJoint", &_addPulleyJoint},
      {"addRevoluteJoint", &_addAnchorJoint<KAMOBox2DRevoluteJoint>},
      {"addRopeJoint", &_addRopeJoint},
      {"addWeldJoint", &_addAnchorJoint<KAMOBox2DWeldJoint>},
      {"addWheelJoint", &_addAxisJoint<KAMOBox2DWheelJoint>},
      {"getAngularSleepTolerance", &_getAngularSleepTolerance},
      {"getAutoClearForces", &_getAutoClearForces},
      {"getGravity", &_getGravity},
      {"getLinearSleepTolerance", &_getLinearSleepTolerance},
      {"getTimeToSleep", &_getTimeToSleep},
      {"setAngularSleepTolerance", &_setAngularSleepTolerance},
      {"setAutoClearForces", &_setAutoClearForces},
      {"setDebugDrawEnabled", &_setDebugDrawEnabled},
      {"setDebugDrawFlags", &_setDebugDrawFlags},
      {"setGravity", &_setGravity},
      {"setIterations", &_setIterations},
      {"setLinearSleepTolerance", &_setLinearSleepTolerance},
      {"setTimeToSleep", &_setTimeToSleep},
      {"setUnitsToMeters", &_setUnitsToMeters},
      {"getRayCast", &_getRayCast},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

namespace {

// Pushes a joint just made; nothing when it was refused.
int pushJoint(KAMOLuaState& state, KAMOBox2DJoint* joint) {
  if (!joint) return 0;
  joint->PushUserdata(state);
  return 1;
}

}  // namespace

// The prologue of the add-joint methods: self, the bodies at arguments 2 and
// 3, and a reader of the numbers that follow.
#define KAMO_BOX2D_ADD_JOINT_SETUP(signature)            \
  KAMO_LUA_SETUP(KAMOBox2DWorld, signature)              \
  auto* bodyA = state.GetObject<KAMOBox2DBody>(2, true); \
  auto* bodyB = state.GetObject<KAMOBox2DBody>(3, true); \
  if (!bodyA || !bodyB) return 0;                        \
  KAMOBox2DArgs args(state);

// addBody(type, x, y) -> body
int KAMOBox2DWorld::_addBody(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "UN")
  if (self->RefuseWhileLocked(&state)) return 0;
  KAMOBox2DArgs args(state);
  uint32_t type = args.U32(2, b2_staticBody);
  b2Vec2 position = args.Vec(3);
  if (!args.Valid()) return 0;
  if (type > b2_dynamicBody) {
    kamo_log(&state, KAMOBox2D_BadValue_SSF, "A body type", "STATIC, KINEMATIC or DYNAMIC", static_cast<double>(type));
    return 0;
  }
  KAMOBox2DBody* body = self->AddBody(static_cast<b2BodyType>(type), position);
  body->PushUserdata(state);
  return 1;
}

// addDistanceJoint(bodyA, bodyB, anchorAX, anchorAY, anchorBX, anchorBY, frequency, dampingRatio,
// collideConnected) -> joint; the anchors are world points
int KAMOBox2DWorld::_addDistanceJoint(lua_State* L) {
  KAMO_BOX2D_ADD_JOINT_SETUP("UUUNNNN")
  b2Vec2 anchorA = args.Vec(4);
  b2Vec2 anchorB = args.Vec(6);
  float frequency = args.Num(8, 0.0f);
  float dampingRatio = args.Num(9, 0.0f);
  if (!args.Valid()) return 0;
  return pushJoint(state, KAMOBox2DDistanceJoint::Create(*self, *bodyA, *bodyB, anchorA, anchorB, frequency,
                                                         dampingRatio, args.Bool(10, false), &state));
}

// addFrictionJoint(bodyA, bodyB, anchorX, anchorY, maxForce, maxTorque) -> joint
int KAMOBox2DWorld::_addFrictionJoint(lua_State* L) {
  KAMO_BOX2D_ADD_JOINT_SETUP("UUUNN")
  b2Vec2 anchor = args.Vec(4);
  float maxForce = args.Num(6, 0.0f);
  float maxTorque = args.Num(7, 0.0f);
  if (!args.Valid()) return 0;
  return pushJoint(state, KAMOBox2DFrictionJoint::Create(*self, *bodyA, *bodyB, anchor, maxForce, maxTorque, &state));
}

// addGearJoint(jointA, jointB, ratio) -> joint: couples two live revolute or
// prismatic joints
int KAMOBox2DWorld::_addGearJoint(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "UUUN")
  auto* jointA = state.GetObject<KAMOBox2DJoint>(2, true);
  auto* jointB = state.GetObject<KAMOBox2DJoint>(3, true);
  if (!jointA || !jointB) return 0;
  KAMOBox2DArgs args(state);
  float ratio = args.Num(4, 0.0f);
  if (!args.Valid()) return 0;
  return pushJoint(state, KAMOBox2DGearJoint::Create(*self, *jointA, *jointB, ratio, &state));
}

// addMouseJoint(bodyA, bodyB, targetX, targetY, maxForce, frequency, dampingRatio) -> joint
int KAMOBox2DWorld::_addMouseJoint(lua_State* L) {
  KAMO_BOX2D_ADD_JOINT_SETUP("UUUNNN")
  b2Vec2 target = args.Vec(4);
  float maxForce = args.Num(6, 0.0f);
  float frequency = args.Num(7, 5.0f);
  float dampingRatio = args.Num(8, 0.7f);
  if (!args.Valid()) return 0;
  return pushJoint(
      state, KAMOBox2DMouseJoint::Create(*self, *bodyA, *bodyB, target, maxForce, frequency, dampingRatio, &state));
}

// addPrismaticJoint / addWheelJoint(bodyA, bodyB, anchorX, anchorY, axisX, axisY) -> joint
template <typename Kind>
int KAMOBox2DWorld::_addAxisJoint(lua_State* L) {
  KAMO_BOX2D_ADD_JOINT_SETUP("UUUNNNN")
  b2Vec2 anchor = args.Vec(4);
  b2Vec2 axis = args.Vec(6);
  if (!args.Valid()) return 0;
  return pushJoint(state, Kind::Create(*self, *bodyA, *bodyB, anchor, axis, &state));
}

// addRevoluteJoint / addWeldJoint(bodyA, bodyB, anchorX, anchorY) -> joint
template <typename Kind>
int KAMOBox2DWorld::_addAnchorJoint(lua_State* L) {
  KAMO_BOX2D_ADD_JOINT_SETUP("UUUNN")
  b2Vec2 anchor = args.Vec(4);
  if (!args.Valid()) return 0;
  return pushJoint(state, Kind::Create(*self, *bodyA, *bodyB, anchor, &state));
}

// addPulleyJoint(bodyA, bodyB, groundAnchorAX, groundAnchorAY, groundAnchorBX, groundAnchorBY, anchorAX,
// anchorAY, anchorBX, anchorBY, ratio, lengthA, lengthB) -> joint
int KAMOBox2DWorld::_addPulleyJoint(lua_State* L) {
  KAMO_BOX2D_ADD_JOINT_SETUP("UUUNNNNNNNNNNN")
  b2Vec2 groundA = args.Vec(4);
  b2Vec2 groundB = args.Vec(6);
  b2Vec2 anchorA = args.Vec(8);
  b2Vec2 anchorB = args.Vec(10);
  float ratio = args.Num(12, 0.0f);
  float lengthA = args.Num(13, 0.0f);
  float lengthB = args.Num(14, 0.0f);
  if (!args.Valid()) return 0;
  return pushJoint(state, KAMOBox2DPulleyJoint::Create(*self, *bodyA, *bodyB, groundA, groundB, anchorA, anchorB, ratio,
                                                       lengthA, lengthB, &state));
}

// addRopeJoint(bodyA, bodyB, maxLength, localAnchorAX, localAnchorAY, localAnchorBX, localAnchorBY,
// collideConnected) -> joint; the anchors are in each body's own frame
int KAMOBox2DWorld::_addRopeJoint(lua_State* L) {
  KAMO_BOX2D_ADD_JOINT_SETUP("UUU")
  float maxLength = args.Num(4, 1.0f);
  b2Vec2 localAnchorA = args.Vec(5);
  b2Vec2 localAnchorB = args.Vec(7);
  if (!args.Valid()) return 0;
  return pushJoint(state, KAMOBox2DRopeJoint::Create(*self, *bodyA, *bodyB, maxLength, localAnchorA, localAnchorB,
                                                     args.Bool(9, false), &state));
}

// getAngularSleepTolerance() -> degrees
int KAMOBox2DWorld::_getAngularSleepTolerance(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  state.PushFloat(self->GetAngularSleepTolerance() * kBox2DRadToDeg);
  return 1;
}

// getAutoClearForces() -> boolean
int KAMOBox2DWorld::_getAutoClearForces(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  state.PushBoolean(self->GetBox2DWorld().GetAutoClearForces());
  return 1;
}

// getGravity() -> x, y
int KAMOBox2DWorld::_getGravity(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  kamo_box2d::PushVec(state, self->GetGravity());
  return 2;
}

// getLinearSleepTolerance() -> units per second
int KAMOBox2DWorld::_getLinearSleepTolerance(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  state.PushFloat(self->GetLinearSleepTolerance() / self->GetUnitsToMeters());
  return 1;
}

// getTimeToSleep() -> seconds
int KAMOBox2DWorld::_getTimeToSleep(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  state.PushFloat(self->GetTimeToSleep());
  return 1;
}

// setAngularSleepTolerance(degrees)
int KAMOBox2DWorld::_setAngularSleepTolerance(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  KAMOBox2DArgs args(state);
  float degrees = args.Num(2, 0.0f);
  if (!args.Valid()) return 0;
  self->SetAngularSleepTolerance(degrees / kBox2DRadToDeg);
  return 0;
}

// setAutoClearForces(enabled)
int KAMOBox2DWorld::_setAutoClearForces(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  self->GetBox2DWorld().SetAutoClearForces(state.GetBoolean(2, true));
  return 0;
}

// setDebugDrawEnabled(enabled): the default flags, or none
int KAMOBox2DWorld::_setDebugDrawEnabled(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  self->SetDebugDrawFlags(state.GetBoolean(2, false) ? uint32_t{DEBUG_DRAW_DEFAULT} : 0u);
  return 0;
}

// setDebugDrawFlags(flags)
int KAMOBox2DWorld::_setDebugDrawFlags(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  self->SetDebugDrawFlags(state.GetU32(2, DEBUG_DRAW_DEFAULT));
  return 0;
}

// setGravity(x, y)
int KAMOBox2DWorld::_setGravity(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  KAMOBox2DArgs args(state);
  b2Vec2 gravity = args.Vec(2);
  if (args.Valid()) self->SetGravity(gravity);
  return 0;
}

// setIterations(velocity, position): a missing value stays as it is
int KAMOBox2DWorld::_setIterations(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  self->SetIterations(state.GetU32(2, self->GetVelocityIterations()), state.GetU32(3, self->GetPositionIterations()));
  return 0;
}

// setLinearSleepTolerance(units per second)
int KAMOBox2DWorld::_setLinearSleepTolerance(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  KAMOBox2DArgs args(state);
  float tolerance = args.Num(2, 0.0f) * self->GetUnitsToMeters();
  if (!args.Valid()) return 0;
  self->SetLinearSleepTolerance(tolerance);
  return 0;
}

// setTimeToSleep(seconds)
int KAMOBox2DWorld::_setTimeToSleep(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  KAMOBox2DArgs args(state);
  float seconds = args.Num(2, 0.0f);
  if (!args.Valid()) return 0;
  self->SetTimeToSleep(seconds);
  return 0;
}

// setUnitsToMeters(factor): later conversions use it; a factor that is not
// above 0 is refused
int KAMOBox2DWorld::_setUnitsToMeters(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  KAMOBox2DArgs args(state);
  float factor = args.Num(2, 1.0f);
  if (!args.Valid()) return 0;
  if (!self->SetUnitsToMeters(factor)) {
    kamo_log(&state, KAMOBox2D_BadValue_SSF, "The units-to-meters factor", "above 0", static_cast<double>(factor));
  }
  return 0;
}

// getRayCast(x1, y1, x2, y2) -> false, or true, x, y[, fixture]: the hit
// nearest to (x1, y1)
int KAMOBox2DWorld::_getRayCast(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "U")
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  b2Vec2 p1 = u * args.Vec(2);
  b2Vec2 p2 = u * args.Vec(4);
  if (!args.Valid()) return 0;
  b2Vec2 point;
  b2Fixture* fixture = nullptr;
  if (!self->RayCast(p1, p2, point, fixture)) {
    state.PushBoolean(false);
    return 1;
  }
  state.PushBoolean(true);
  state.PushFloat(point.x / u);
  state.PushFloat(point.y / u);
  KAMOBox2DFixture* wrapper = KAMOBox2DFixture::Of(fixture);
  if (!wrapper) return 3;
  wrapper->PushUserdata(state);
  return 4;
}
