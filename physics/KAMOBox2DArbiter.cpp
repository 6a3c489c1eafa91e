#include "physics/KAMOBox2DArbiter.h"

#include "physics/KAMOBox2DFixture.h"
#include "physics/KAMOBox2DWorld.h"
#include "script/KAMOHold.h"
#include "script/KAMOLogMgr.h"

float KAMOBox2DArbiter::GetUnitsToMeters() const { return world_ ? world_->GetUnitsToMeters() : 1.0f; }

void KAMOBox2DArbiter::Dispatch(b2Contact* contact, uint32_t phase) {
  KAMOBox2DFixture* a = KAMOBox2DFixture::Of(contact->GetFixtureA());
  KAMOBox2DFixture* b = KAMOBox2DFixture::Of(contact->GetFixtureB());
  b2Contact* outer = contact_;
  contact_ = contact;
  if (a && b) {
    // A handler may let go of either fixture's last script reference.
    KAMOHold<KAMOBox2DFixture> holdA(a);
    KAMOHold<KAMOBox2DFixture> holdB(b);
    a->HandleCollision(phase, *b, *this);
    b->HandleCollision(phase, *a, *this);
  }
  // Box2D may free the contact once the callback returns.
  contact_ = outer;
}

void KAMOBox2DArbiter::BeginContact(b2Contact* contact) {
  normal_.SetZero();
  normalImpulse_ = 0.0f;
  tangentImpulse_ = 0.0f;
  Dispatch(contact, BEGIN);
}

void KAMOBox2DArbiter::EndContact(b2Contact* contact) { Dispatch(contact, END); }

void KAMOBox2DArbiter::PreSolve(b2Contact* contact, const b2Manifold*) { Dispatch(contact, PRE_SOLVE); }

void KAMOBox2DArbiter::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
  b2WorldManifold manifold;
  contact->GetWorldManifold(&manifold);
  normal_ = manifold.normal;
  normalImpulse_ = 0.0f;
  tangentImpulse_ = 0.0f;
  int count = contact->GetManifold()->pointCount;
  for (int i = 0; i < count && i < impulse->count; ++i) {
    normalImpulse_ += impulse->normalImpulses[i];
    tangentImpulse_ += impulse->tangentImpulses[i];
  }
  Dispatch(contact, POST_SOLVE);
}

void KAMOBox2DArbiter::RegisterClassTable(KAMOLuaState& state) {
  state.SetFields({{"ALL", ALL}, {"BEGIN", BEGIN}, {"END", END}, {"PRE_SOLVE", PRE_SOLVE}, {"POST_SOLVE", POST_SOLVE}});
  // Arbiters come only as the fourth argument of collision handlers.
  state.PushCFunction(&kamo_new_unsupported);
  lua_setfield(state, -2, "new");
}

void KAMOBox2DArbiter::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getContactNormal", &_getContactNormal},
      {"getNormalImpulse", &_getNormalImpulse},
      {"getTangentImpulse", &_getTangentImpulse},
      {"setContactEnabled", &_setContactEnabled},
      {"new", &kamo_new_unsupported},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getContactNormal() -> x, y: the unit normal from fixture A to B (0, 0 at the begin)
int KAMOBox2DArbiter::_getContactNormal(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DArbiter, "U")
  state.PushFloat(self->GetContactNormal().x);
  state.PushFloat(self->GetContactNormal().y);
  return 2;
}

// getNormalImpulse() -> the summed normal impulse of the latest post-solve
int KAMOBox2DArbiter::_getNormalImpulse(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DArbiter, "U")
  state.PushFloat(self->GetNormalImpulse() / self->GetUnitsToMeters());
  return 1;
}

// getTangentImpulse() -> the summed tangent impulse of the latest post-solve
int KAMOBox2DArbiter::_getTangentImpulse(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DArbiter, "U")
  state.PushFloat(self->GetTangentImpulse() / self->GetUnitsToMeters());
  return 1;
}

// setContactEnabled(enabled): only inside a collision handler (a pre-solve
// disables the contact for the step)
int KAMOBox2DArbiter::_setContactEnabled(lua_State* L) {
  KAMO_LUA_SETUP(KAMOBox2DArbiter, "U")
  b2Contact* contact = self->GetContact();
  if (!contact) {
    kamo_log(&state, KAMOBox2DArbiter_NoContact);
    return 0;
  }
  contact->SetEnabled(state.GetBoolean(2, false));
  return 0;
}
