#pragma once

#include <cstdint>

#include "script/KAMOLuaObject.h"

// Anything the graphics device can make current (textures, shaders).
class KAMOGfxState : public virtual KAMOLuaObject {
 public:
  // Makes this state current on the device; the base does nothing.
  virtual bool Apply() { return false; }
  static bool ApplyIfSet(KAMOGfxState* state) { return state && state->Apply(); }
};

// A state that owns GL objects, made on its first bind after new data. The
// device binds textures and shaders through Bind; each kind supplies OnBind
// (and, as the kinds arrive, the rest of the life cycle).
class KAMOGfxResource : public KAMOGfxState {
 public:
  enum ResourceState : uint32_t { STATE_READY = 0, STATE_ERROR = 1, STATE_PENDING = 2, STATE_CLEAR = 3 };

  uint32_t GetResourceState() const { return resourceState_; }
  bool IsClear() const { return resourceState_ == STATE_CLEAR; }

  // Creates the GL objects when pending, then binds them; false when there
  // are none.
  bool Bind();

 protected:
  virtual bool OnCreate() { return true; }
  virtual void OnBind() {}
  void SetResourceState(uint32_t state) { resourceState_ = state; }

 private:
  uint32_t resourceState_ = STATE_CLEAR;
};

// The base of every texture the device binds to a texture unit.
class KAMOTextureBase : public KAMOGfxResource {};
