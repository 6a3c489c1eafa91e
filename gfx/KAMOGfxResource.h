#pragma once

#include <cstdint>

#include "script/KAMOLuaObject.h"
#include "util/RKList.h"

class KAMOGfxResource;

// Anything the graphics device can make current (textures, multi-textures,
// shaders).
class KAMOGfxState : public virtual KAMOLuaObject {
 public:
  // Makes this state current on the device; the base does nothing.
  virtual bool Apply() { return false; }
  static bool ApplyIfSet(KAMOGfxState* state) { return state && state->Apply(); }
};

// A state that owns GL objects. It makes them lazily, on its first bind after
// it was given data, and can lose them at any time: when the context is made
// again (every resource is invalidated and reloaded), when a script releases
// it for memory (softRelease), or when it is cleared. GL names are never
// deleted on the spot: OnDestroy hands them to the device's deleter queue.
//
// Life cycle (the state a resource is in):
//   CLEAR   no data, no GL objects          --Reload-->  PENDING
//   PENDING data, GL objects to make        --Bind/Affirm: OnCreate, IsValid-->  READY (else ERROR)
//   READY   GL objects exist                --Reload-->  PENDING (names queued for deletion)
//                                           --Invalidate-->  CLEAR (names forgotten)
//   ERROR   creation failed; stays so until Clear
//   any     --Clear-->  CLEAR (names queued, data freed)
//
// A kind supplies the hooks below; the constructor lists the resource with
// the context's device (so context detection reaches it) and the destructor
// unlists it. A kind's destructor calls Clear itself: the hooks are its own.
class KAMOGfxResource : public KAMOGfxState {
 public:
  enum ResourceState : uint32_t { STATE_READY = 0, STATE_ERROR = 1, STATE_PENDING = 2, STATE_CLEAR = 3 };
  using Link = RKListLink<KAMOGfxResource*>;

  KAMOGfxResource();
  ~KAMOGfxResource() override;

  // getAge and softRelease; every resource kind with a script class calls
  // this from its own RegisterInstanceMethods.
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  uint32_t GetResourceState() const { return resourceState_; }
  bool IsClear() const { return resourceState_ == STATE_CLEAR; }
  bool IsReady() const { return resourceState_ == STATE_READY; }

  // Makes the resource current, creating its GL objects first when pending.
  // Without a context it logs and fails, changing nothing. True when bound.
  bool Bind();
  // Creates the GL objects when pending, without binding and without a
  // context check; true when READY.
  bool Affirm();
  // New data was given, or the GL objects must be made again: a READY
  // resource destroys and forgets its GL objects; then OnLoad; PENDING. An
  // ERROR resource stays as it is.
  void Reload();
  // The context is gone: its GL names are forgotten, not deleted; CLEAR.
  void Invalidate();
  // Drops GL objects (queued for deletion while a device exists) and data.
  void Clear();

  // Frames rendered since the last bind (the render manager's frame count).
  uint32_t GetAge() const;
  uint32_t GetLastBind() const { return lastBind_; }
  // Releases the GL objects of a READY, reloadable resource unused for at
  // least age frames; they are made again at its next bind.
  bool SoftRelease(uint32_t age);

  Link& GetDeviceLink() { return deviceLink_; }

 protected:
  // For kinds that can update their GL objects in place: a READY resource
  // keeps them and becomes PENDING, so its next bind runs OnCreate with the
  // objects still there; any other state reloads as Reload does.
  void ReloadInPlace();
  // For kinds whose data outlives a failed creation: an ERROR resource
  // becomes CLEAR, so the next Reload arms it again.
  void ForgetError() {
    if (resourceState_ == STATE_ERROR) resourceState_ = STATE_CLEAR;
  }

  // Whether the data can be produced again once the GL objects are dropped.
  virtual bool IsReloadable() { return false; }
  // Binds the GL objects.
  virtual void OnBind() {}
  // Frees CPU-side data and settings.
  virtual void OnClear() {}
  // Creates the GL objects from the loaded data.
  virtual void OnCreate() {}
  // Hands the GL names to the device's deleter queue.
  virtual void OnDestroy() {}
  // Forgets the GL names without deleting them.
  virtual void OnInvalidate() {}
  // Prepares the data for the next OnCreate.
  virtual void OnLoad() {}
  // Whether the GL objects exist.
  virtual bool IsValid() { return false; }

 private:
  static int _getAge(lua_State* L);
  static int _softRelease(lua_State* L);

  uint32_t resourceState_ = STATE_CLEAR;
  uint32_t lastBind_ = 0;
  Link deviceLink_;
};
