// Box2D fixtures and their collision handlers.
#include "physics/KAMOBox2DFixture.h"

#include "physics/KAMOBox2DArbiter.h"
#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DWorld.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOScriptCall.h"

KAMOBox2DFixture::~KAMOBox2DFixture() {
  // Only a world in its own teardown leaves a live fixture to its wrapper.
  if (fixture_ && GetWorld() && !GetWorld()->IsLocked()) Destroy();
}

void KAMOBox2DFixture::SetFixture(b2Fixture* fixture) {
  fixture_ = fixture;
  if (fixture) fixture->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

KAMOBox2DFixture* KAMOBox2DFixture::Of(b2Fixture* fixture) {
  return fixture ? reinterpret_cast<KAMOBox2DFixture*>(fixture->GetUserData().pointer) : nullptr;
}

b2Fixture* KAMOBox2DFixture::LiveFixture(KAMOLuaState& state) const {
  if (!fixture_) kamo_log(&state, KAMOBox2DFixture_MissingInstance);
  return fixture_;
}

bool KAMOBox2DFixture::SetDensity(float density, KAMOLuaState* state) {
  float u = GetUnitsToMeters();
  float value = density / (u * u);
  if (!kamo_box2d::CheckNotNegative(state, "A density", value)) return false;
  fixture_->SetDensity(value);
  return true;
}

void KAMOBox2DFixture::Destroy() {
  if (!fixture_) return;
  fixture_->GetBody()->DestroyFixture(fixture_);
  fixture_ = nullptr;
}

void KAMOBox2DFixture::SetCollisionHandler(KAMOLuaState& state, int index, uint32_t phaseMask, uint32_t categoryMask) {
  if (lua_isnoneornil(state, index)) {
    collisionHandler_.Reset();
  } else {
    collisionHandler_.Assign(this, state, index);
  }
  collisionPhaseMask_ = phaseMask;
  collisionCategoryMask_ = categoryMask;
}

void KAMOBox2DFixture::HandleCollision(uint32_t phase, KAMOBox2DFixture& other, KAMOBox2DArbiter& arbiter) {
  if ((collisionPhaseMask_ & phase) == 0) return;
  b2Fixture* otherFixture = other.GetFixture();
  uint32_t otherCategory = otherFixture ? otherFixture->GetFilterData().categoryBits : 0;
  if ((collisionCategoryMask_ & otherCategory) == 0) return;
  if (collisionHandler_.IsEmpty()) return;
  KAMOBox2DWorld* world = GetWorld();
  kamo_script_call([&](KAMOLuaState& state) {
    if (!collisionHandler_.PushTo(state)) return;
    state.PushU32(phase);
    PushUserdata(state);
    other.PushUserdata(state);
    if (world) {
      world->PushArbiter(state);
    } else {
      arbiter.PushUserdata(state);
    }
    state.CallWithTraceback(4, 0);
  });
}

void KAMOBox2DFixture::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"destroy", &_destroy},         {"getBody", &_getBody},
      {"getFilter", &_getFilter},     {"setCollisionHandler", &_setCollisionHandler},
      {"setDensity", &_setDensity},   {"setFilter", &_setFilter},
      {"setFriction", &_setFriction}, {"setRestitution", &_setRestitution},
      {"setSensor", &_setSensor},     {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// destroy(): at once, or right after the step when the world is stepping
int KAMOBox2DFixture::_destroy(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DFixture, "U")
  if (KAMOBox2DWorld* world = self->GetWorld()) world->ScheduleDestruction(*self);
  return 0;
}

// getBody() -> body; nothing without a Box2D fixture
int KAMOBox2DFixture::_getBody(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DFixture, "U")
  b2Fixture* fixture = self->GetFixture();
  KAMOBox2DBody* body = fixture ? KAMOBox2DBody::Of(fixture->GetBody()) : nullptr;
  if (!body) return 0;
  body->PushUserdata(state);
  return 1;
}

// getFilter() -> categoryBits, maskBits, groupIndex; nothing without a Box2D fixture
int KAMOBox2DFixture::_getFilter(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DFixture, "U")
  b2Fixture* fixture = self->GetFixture();
  if (!fixture) return 0;
  const b2Filter& filter = fixture->GetFilterData();
  state.PushU32(filter.categoryBits);
  state.PushU32(filter.maskBits);
  state.PushInt(filter.groupIndex);
  return 3;
}

// setCollisionHandler(handler, phaseMask, categoryMask): handler(phase,
// fixture, other, arbiter) for the phases in the mask, when the other
// fixture's category bits meet the category mask
int KAMOBox2DFixture::_setCollisionHandler(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DFixture, "UF")
  self->SetCollisionHandler(state, 2, state.GetU32(3, KAMOBox2DArbiter::ALL), state.GetU32(4, 0xFFFFFFFFu));
  return 0;
}

// setDensity(density): mass per area; the body's mass follows with resetMassData
int KAMOBox2DFixture::_setDensity(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DFixture, "UN")
  if (!self->LiveFixture(state)) return 0;
  KAMOBox2DArgs args(state);
  float density = args.Num(2, 0.0f);
  if (args.Valid()) self->SetDensity(density, &state);
  return 0;
}

// setFilter(categoryBits, maskBits, groupIndex): 16 bits each. Allowed while
// the world steps: Box2D only flags the contacts for filtering and buffers
// the proxies' moves, which its next step takes up.
int KAMOBox2DFixture::_setFilter(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DFixture, "UN")
  b2Fixture* fixture = self->LiveFixture(state);
  if (!fixture) return 0;
  b2Filter filter = fixture->GetFilterData();
  filter.categoryBits = static_cast<uint16>(state.GetU32(2, 0));
  filter.maskBits = static_cast<uint16>(state.GetU32(3, 0xFFFF));
  filter.groupIndex = static_cast<int16>(state.GetInt(4, filter.groupIndex));
  fixture->SetFilterData(filter);
  return 0;
}

// setFriction(friction): 0 or more (Box2D mixes frictions by square root)
int KAMOBox2DFixture::_setFriction(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DFixture, "UN")
  b2Fixture* fixture = self->LiveFixture(state);
  if (!fixture) return 0;
  KAMOBox2DArgs args(state);
  float friction = args.Num(2, 0.0f);
  if (!args.Valid() || !kamo_box2d::CheckNotNegative(&state, "A friction", friction)) return 0;
  fixture->SetFriction(friction);
  return 0;
}

// setRestitution(restitution)
int KAMOBox2DFixture::_setRestitution(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DFixture, "UN")
  b2Fixture* fixture = self->LiveFixture(state);
  if (!fixture) return 0;
  KAMOBox2DArgs args(state);
  float restitution = args.Num(2, 0.0f);
  if (!args.Valid()) return 0;
  fixture->SetRestitution(restitution);
  return 0;
}

// setSensor(sensor): a sensor reports contacts and stops nothing
int KAMOBox2DFixture::_setSensor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DFixture, "U")
  b2Fixture* fixture = self->LiveFixture(state);
  if (!fixture) return 0;
  fixture->SetSensor(state.GetBoolean(2, true));
  return 0;
}
