#include "physics/KAMOBox2DWorld.h"

#include <cmath>

#include "deck/KAMODraw.h"
#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "physics/KAMOBox2DArbiter.h"
#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DDebugDraw.h"
#include "physics/KAMOBox2DFixture.h"
#include "physics/KAMOBox2DJoint.h"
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
  def.position = position;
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

void KAMOBox2DWorld::OnUpdate(float step) {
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
      {"addPrismaticJoint", &_addPrismaticJoint},
      {"addPulleyJoint", &_addPulleyJoint},
      {"addRevoluteJoint", &_addRevoluteJoint},
      {"addRopeJoint", &_addRopeJoint},
      {"addWeldJoint", &_addWeldJoint},
      {"addWheelJoint", &_addWheelJoint},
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

// The live bodies at arguments 2 and 3 of a joint method, checked for what
// Box2D asserts on; false (with a message) when the joint cannot be made.
bool jointBodies(KAMOLuaState& state, KAMOBox2DWorld& world, KAMOBox2DBody*& a, KAMOBox2DBody*& b) {
  a = state.GetObject<KAMOBox2DBody>(2, true);
  b = state.GetObject<KAMOBox2DBody>(3, true);
  if (!a || !b) return false;
  if (!a->LiveBody(state) || !b->LiveBody(state)) return false;
  if (a->GetWorld() != &world || b->GetWorld() != &world) {
    kamo_log(&state, KAMOBox2DWorld_JointRefused_S, "a body belongs to another world");
    return false;
  }
  if (a == b) {
    kamo_log(&state, KAMOBox2DWorld_JointRefused_S, "both ends are the same body");
    return false;
  }
  return true;
}

b2Vec2 scaled(float x, float y, float u) { return b2Vec2(x * u, y * u); }

bool checkSpring(KAMOLuaState& state, float frequency, float dampingRatio) {
  return kamo_box2d::CheckNotNegative(state, "A frequency", frequency) &&
         kamo_box2d::CheckNotNegative(state, "A damping ratio", dampingRatio);
}

bool checkAxis(KAMOLuaState& state, float x, float y) {
  if (x * x + y * y > b2_epsilon * b2_epsilon) return true;
  kamo_log(&state, KAMOBox2DWorld_JointRefused_S, "the axis has no length");
  return false;
}

}  // namespace

template <typename JointWrapper>
int KAMOBox2DWorld::AddJoint(KAMOLuaState& state, KAMOBox2DWorld* self, const b2JointDef& def, JointWrapper* joint,
                             KAMOBox2DBody* bodyA, KAMOBox2DBody* bodyB) {
  self->AdoptJoint(*joint, def, bodyA, bodyB);
  joint->PushUserdata(state);
  return 1;
}

// addBody(type, x, y) -> body
int KAMOBox2DWorld::_addBody(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "UN")
  if (self->RefuseWhileLocked(&state)) return 0;
  KAMOBox2DArgs args(state);
  uint32_t type = args.U32(2, b2_staticBody);
  float u = self->GetUnitsToMeters();
  b2Vec2 position = scaled(args.Num(3, 0.0f), args.Num(4, 0.0f), u);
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
  KAMO_LUA_SETUP(KAMOBox2DWorld, "UUUNNNN")
  if (self->RefuseWhileLocked(&state)) return 0;
  KAMOBox2DBody *a, *b;
  if (!jointBodies(state, *self, a, b)) return 0;
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  b2Vec2 anchorA = scaled(args.Num(4, 0.0f), args.Num(5, 0.0f), u);
  b2Vec2 anchorB = scaled(args.Num(6, 0.0f), args.Num(7, 0.0f), u);
  float frequency = args.Num(8, 0.0f);
  float dampingRatio = args.Num(9, 0.0f);
  if (!args.Valid() || !checkSpring(state, frequency, dampingRatio)) return 0;
  b2DistanceJointDef def;
  def.Initialize(a->GetBody(), b->GetBody(), anchorA, anchorB);
  def.collideConnected = args.Bool(10, false);
  auto* joint = new KAMOBox2DDistanceJoint();
  AddJoint(state, self, def, joint, a, b);
  joint->SetSpring(frequency, dampingRatio);
  return 1;
}

// addFrictionJoint(bodyA, bodyB, anchorX, anchorY, maxForce, maxTorque) -> joint
int KAMOBox2DWorld::_addFrictionJoint(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "UUUNN")
  if (self->RefuseWhileLocked(&state)) return 0;
  KAMOBox2DBody *a, *b;
  if (!jointBodies(state, *self, a, b)) return 0;
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  b2Vec2 anchor = scaled(args.Num(4, 0.0f), args.Num(5, 0.0f), u);
  float maxForce = args.Num(6, 0.0f) * u;
  float maxTorque = args.Num(7, 0.0f) * u * u;
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A maximum force", maxForce) ||
      !kamo_box2d::CheckNotNegative(state, "A maximum torque", maxTorque)) {
    return 0;
  }
  b2FrictionJointDef def;
  def.Initialize(a->GetBody(), b->GetBody(), anchor);
  def.maxForce = maxForce;
  def.maxTorque = maxTorque;
  return AddJoint(state, self, def, new KAMOBox2DFrictionJoint(), a, b);
}

// addGearJoint(jointA, jointB, ratio) -> joint: couples two live revolute or
// prismatic joints
int KAMOBox2DWorld::_addGearJoint(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "UUUN")
  if (self->RefuseWhileLocked(&state)) return 0;
  auto* jointA = state.GetObject<KAMOBox2DJoint>(2, true);
  auto* jointB = state.GetObject<KAMOBox2DJoint>(3, true);
  if (!jointA || !jointB) return 0;
  b2Joint* boxA = jointA->LiveJoint(state);
  b2Joint* boxB = boxA ? jointB->LiveJoint(state) : nullptr;
  if (!boxA || !boxB) return 0;
  auto suitable = [](b2Joint* joint) {
    return joint->GetType() == e_revoluteJoint || joint->GetType() == e_prismaticJoint;
  };
  if (jointA->GetWorld() != self || jointB->GetWorld() != self) {
    kamo_log(&state, KAMOBox2DWorld_JointRefused_S, "a joint belongs to another world");
    return 0;
  }
  if (!suitable(boxA) || !suitable(boxB)) {
    kamo_log(&state, KAMOBox2DWorld_JointRefused_S, "a gear couples only revolute and prismatic joints");
    return 0;
  }
  if (jointA == jointB) {
    kamo_log(&state, KAMOBox2DWorld_JointRefused_S, "a gear couples two different joints");
    return 0;
  }
  KAMOBox2DArgs args(state);
  float ratio = args.Num(4, 0.0f);
  if (!args.Valid()) return 0;
  b2GearJointDef def;
  def.bodyA = boxA->GetBodyA();
  def.bodyB = boxB->GetBodyB();
  def.joint1 = boxA;
  def.joint2 = boxB;
  def.ratio = ratio;
  auto* gear = new KAMOBox2DGearJoint();
  self->AdoptJoint(*gear, def, nullptr, nullptr);
  gear->SetCoupled(jointA, jointB);
  gear->PushUserdata(state);
  return 1;
}

// addMouseJoint(bodyA, bodyB, targetX, targetY, maxForce, frequency, dampingRatio) -> joint
int KAMOBox2DWorld::_addMouseJoint(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "UUUNNN")
  if (self->RefuseWhileLocked(&state)) return 0;
  KAMOBox2DBody *a, *b;
  if (!jointBodies(state, *self, a, b)) return 0;
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  b2MouseJointDef def;
  def.bodyA = a->GetBody();
  def.bodyB = b->GetBody();
  def.target = scaled(args.Num(4, 0.0f), args.Num(5, 0.0f), u);
  def.maxForce = args.Num(6, 0.0f) * u;
  float frequency = args.Num(7, 5.0f);
  float dampingRatio = args.Num(8, 0.7f);
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A maximum force", def.maxForce) ||
      !checkSpring(state, frequency, dampingRatio)) {
    return 0;
  }
  b2LinearStiffness(def.stiffness, def.damping, frequency, dampingRatio, def.bodyA, def.bodyB);
  auto* joint = new KAMOBox2DMouseJoint();
  AddJoint(state, self, def, joint, a, b);
  joint->SetSpring(frequency, dampingRatio);
  return 1;
}

// addPrismaticJoint(bodyA, bodyB, anchorX, anchorY, axisX, axisY) -> joint
int KAMOBox2DWorld::_addPrismaticJoint(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "UUUNNNN")
  if (self->RefuseWhileLocked(&state)) return 0;
  KAMOBox2DBody *a, *b;
  if (!jointBodies(state, *self, a, b)) return 0;
  KAMOBox2DArgs args(state);
  b2Vec2 anchor = scaled(args.Num(4, 0.0f), args.Num(5, 0.0f), self->GetUnitsToMeters());
  b2Vec2 axis(args.Num(6, 0.0f), args.Num(7, 0.0f));
  if (!args.Valid() || !checkAxis(state, axis.x, axis.y)) return 0;
  b2PrismaticJointDef def;
  def.Initialize(a->GetBody(), b->GetBody(), anchor, axis);
  return AddJoint(state, self, def, new KAMOBox2DPrismaticJoint(), a, b);
}

// addPulleyJoint(bodyA, bodyB, groundAnchorAX, groundAnchorAY, groundAnchorBX, groundAnchorBY, anchorAX,
// anchorAY, anchorBX, anchorBY, ratio, lengthA, lengthB) -> joint
int KAMOBox2DWorld::_addPulleyJoint(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "UUUNNNNNNNNNNN")
  if (self->RefuseWhileLocked(&state)) return 0;
  KAMOBox2DBody *a, *b;
  if (!jointBodies(state, *self, a, b)) return 0;
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  b2Vec2 groundA = scaled(args.Num(4, 0.0f), args.Num(5, 0.0f), u);
  b2Vec2 groundB = scaled(args.Num(6, 0.0f), args.Num(7, 0.0f), u);
  b2Vec2 anchorA = scaled(args.Num(8, 0.0f), args.Num(9, 0.0f), u);
  b2Vec2 anchorB = scaled(args.Num(10, 0.0f), args.Num(11, 0.0f), u);
  float ratio = args.Num(12, 0.0f);
  float lengthA = args.Num(13, 0.0f) * u;
  float lengthB = args.Num(14, 0.0f) * u;
  if (!args.Valid()) return 0;
  if (!(ratio > b2_epsilon)) {
    kamo_log(&state, KAMOBox2D_BadValue_SSF, "A pulley ratio", "above 0", static_cast<double>(ratio));
    return 0;
  }
  if (!kamo_box2d::CheckNotNegative(state, "A pulley length", lengthA) ||
      !kamo_box2d::CheckNotNegative(state, "A pulley length", lengthB)) {
    return 0;
  }
  b2PulleyJointDef def;
  def.Initialize(a->GetBody(), b->GetBody(), groundA, groundB, anchorA, anchorB, ratio);
  def.lengthA = lengthA;
  def.lengthB = lengthB;
  return AddJoint(state, self, def, new KAMOBox2DPulleyJoint(), a, b);
}

// addRevoluteJoint(bodyA, bodyB, anchorX, anchorY) -> joint
int KAMOBox2DWorld::_addRevoluteJoint(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "UUUNN")
  if (self->RefuseWhileLocked(&state)) return 0;
  KAMOBox2DBody *a, *b;
  if (!jointBodies(state, *self, a, b)) return 0;
  KAMOBox2DArgs args(state);
  b2Vec2 anchor = scaled(args.Num(4, 0.0f), args.Num(5, 0.0f), self->GetUnitsToMeters());
  if (!args.Valid()) return 0;
  b2RevoluteJointDef def;
  def.Initialize(a->GetBody(), b->GetBody(), anchor);
  return AddJoint(state, self, def, new KAMOBox2DRevoluteJoint(), a, b);
}

// addRopeJoint(bodyA, bodyB, maxLength, localAnchorAX, localAnchorAY, localAnchorBX, localAnchorBY,
// collideConnected) -> joint; the anchors are in each body's own frame
int KAMOBox2DWorld::_addRopeJoint(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "UUU")
  if (self->RefuseWhileLocked(&state)) return 0;
  KAMOBox2DBody *a, *b;
  if (!jointBodies(state, *self, a, b)) return 0;
  KAMOBox2DArgs args(state);
  float u = self->GetUnitsToMeters();
  float maxLength = args.Num(4, 1.0f) * u;
  b2DistanceJointDef def;
  def.bodyA = a->GetBody();
  def.bodyB = b->GetBody();
  def.localAnchorA = scaled(args.Num(5, 0.0f), args.Num(6, 0.0f), u);
  def.localAnchorB = scaled(args.Num(7, 0.0f), args.Num(8, 0.0f), u);
  def.collideConnected = args.Bool(9, false);
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(state, "A rope length", maxLength)) return 0;
  KAMOBox2DRopeJoint::Configure(def, maxLength);
  return AddJoint(state, self, def, new KAMOBox2DRopeJoint(), a, b);
}

// addWeldJoint(bodyA, bodyB, anchorX, anchorY) -> joint
int KAMOBox2DWorld::_addWeldJoint(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "UUUNN")
  if (self->RefuseWhileLocked(&state)) return 0;
  KAMOBox2DBody *a, *b;
  if (!jointBodies(state, *self, a, b)) return 0;
  KAMOBox2DArgs args(state);
  b2Vec2 anchor = scaled(args.Num(4, 0.0f), args.Num(5, 0.0f), self->GetUnitsToMeters());
  if (!args.Valid()) return 0;
  b2WeldJointDef def;
  def.Initialize(a->GetBody(), b->GetBody(), anchor);
  return AddJoint(state, self, def, new KAMOBox2DWeldJoint(), a, b);
}

// addWheelJoint(bodyA, bodyB, anchorX, anchorY, axisX, axisY) -> joint
int KAMOBox2DWorld::_addWheelJoint(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DWorld, "UUUNNNN")
  if (self->RefuseWhileLocked(&state)) return 0;
  KAMOBox2DBody *a, *b;
  if (!jointBodies(state, *self, a, b)) return 0;
  KAMOBox2DArgs args(state);
  b2Vec2 anchor = scaled(args.Num(4, 0.0f), args.Num(5, 0.0f), self->GetUnitsToMeters());
  b2Vec2 axis(args.Num(6, 0.0f), args.Num(7, 0.0f));
  if (!args.Valid() || !checkAxis(state, axis.x, axis.y)) return 0;
  b2WheelJointDef def;
  def.Initialize(a->GetBody(), b->GetBody(), anchor, axis);
  auto* joint = new KAMOBox2DWheelJoint();
  AddJoint(state, self, def, joint, a, b);
  joint->SetSpring(joint->GetFrequency(), joint->GetDampingRatio());
  return 1;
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
  b2Vec2 gravity = self->GetBox2DWorld().GetGravity();
  float u = self->GetUnitsToMeters();
  state.PushFloat(gravity.x / u);
  state.PushFloat(gravity.y / u);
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
  b2Vec2 gravity = scaled(args.Num(2, 0.0f), args.Num(3, 0.0f), self->GetUnitsToMeters());
  if (!args.Valid()) return 0;
  self->GetBox2DWorld().SetGravity(gravity);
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
  b2Vec2 p1 = scaled(args.Num(2, 0.0f), args.Num(3, 0.0f), u);
  b2Vec2 p2 = scaled(args.Num(4, 0.0f), args.Num(5, 0.0f), u);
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
