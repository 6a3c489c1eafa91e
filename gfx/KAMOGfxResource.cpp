/*
 * Carries each resource through its life cycle: the constructor lists it with the device that
 * exists at that moment and the destructor takes it off again, Bind and Affirm make the GL objects
 * lazily from a PENDING state, and Reload, Invalidate and Clear move it between states by calling
 * the kind's hooks in a fixed order. The render manager's frame count is stamped at each bind, and
 * GetAge and SoftRelease measure from that stamp. The two script methods wrap GetAge and
 * SoftRelease.
 */
#include "gfx/KAMOGfxResource.h"

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMORenderMgr.h"
#include "script/KAMOLogMgr.h"

KAMOGfxResource::KAMOGfxResource() {
  // The link carries its owner so the device's list can reach the resource from the link alone.
  deviceLink_.data = this;
  if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) device->InsertResource(this);
}

KAMOGfxResource::~KAMOGfxResource() {
  if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) device->RemoveResource(this);
  // Still in another device's list (a context made current since): leave it.
  if (deviceLink_.list) deviceLink_.list->Remove(deviceLink_);
}

bool KAMOGfxResource::Bind() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device || !device->HasContext()) {
    kamo_log(nullptr, KAMOGfxResource_MissingDevice);
    return false;
  }
  // Affirm runs OnCreate only from PENDING, so a READY resource goes straight to OnBind, while a
  // CLEAR or ERROR one fails here without being bound.
  Affirm();
  if (resourceState_ != STATE_READY) return false;
  OnBind();
  // The stamp is what GetAge and SoftRelease count frames from.
  lastBind_ = KAMORenderMgr::CurrentRenderCount();
  return true;
}

bool KAMOGfxResource::Affirm() {
  if (resourceState_ == STATE_PENDING) {
    OnCreate();
    resourceState_ = IsValid() ? STATE_READY : STATE_ERROR;
  }
  return resourceState_ == STATE_READY;
}

void KAMOGfxResource::Reload() {
  // A CLEAR resource has no GL objects, so it skips the destroy step and goes straight to OnLoad.
  if (resourceState_ == STATE_ERROR) return;
  if (resourceState_ == STATE_READY) {
    OnDestroy();
    OnInvalidate();
  }
  OnLoad();
  resourceState_ = STATE_PENDING;
}

void KAMOGfxResource::ReloadInPlace() {
  if (resourceState_ != STATE_READY) return Reload();
  OnLoad();
  resourceState_ = STATE_PENDING;
}

void KAMOGfxResource::Invalidate() {
  if (resourceState_ == STATE_READY) OnInvalidate();
  if (resourceState_ == STATE_READY || resourceState_ == STATE_PENDING) resourceState_ = STATE_CLEAR;
}

void KAMOGfxResource::Clear() {
  // Without a device the names cannot be queued; OnInvalidate then only forgets them.
  if (KAMOGfxDevice::Get()) OnDestroy();
  OnInvalidate();
  OnClear();
  resourceState_ = STATE_CLEAR;
}

// Unsigned subtraction: a stamp taken before the count wrapped still gives the right difference.
uint32_t KAMOGfxResource::GetAge() const { return KAMORenderMgr::CurrentRenderCount() - lastBind_; }

bool KAMOGfxResource::SoftRelease(uint32_t age) {
  // Unsigned on purpose: an age above the frame count wraps and releases.
  uint32_t renderCount = KAMORenderMgr::CurrentRenderCount();
  // With a count of 100 and an age of 10, the resource is released when lastBind_ is 90 or less;
  // an age of 0 releases any READY, reloadable resource.
  if (resourceState_ != STATE_READY || lastBind_ > renderCount - age || !IsReloadable()) return false;
  Reload();
  return true;
}

// --- Script methods ---

void KAMOGfxResource::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOGfxState::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getAge", &_getAge},
      {"softRelease", &_softRelease},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getAge() -> frames rendered since the resource was last bound
int KAMOGfxResource::_getAge(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxResource, "U")
  state.PushU32(self->GetAge());
  return 1;
}

// softRelease(age = 0) -> whether the GL objects were released for now
int KAMOGfxResource::_softRelease(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGfxResource, "U")
  state.PushBoolean(self->SoftRelease(state.GetU32(2, 0)));
  return 1;
}
