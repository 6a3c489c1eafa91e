#include "gfx/KAMOClearableView.h"

#include "gfx/KAMOGfxDevice.h"
#include "gfx/RGL.h"

KAMOClearableView::~KAMOClearableView() { SetClearColorNode(nullptr); }

void KAMOClearableView::ClearSurface() {
  if (clearFlags_ & CLEAR_COLOR) {
    RKColorVec color = GetEffectiveClearColor();
    rglClearColor(color.r, color.g, color.b, color.a);
  }
  if (clearFlags_ == 0) return;
  // A depth clear needs depth writes on.
  if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) device->SetDepthMask(true);
  rglClear(clearFlags_);
}

void KAMOClearableView::SetClearDepth(bool clear) {
  clearFlags_ = clear ? clearFlags_ | CLEAR_DEPTH : clearFlags_ & ~CLEAR_DEPTH;
}

void KAMOClearableView::SetClearColor(uint32_t packedRGBA) {
  clearColor_ = packedRGBA;
  clearFlags_ |= CLEAR_COLOR;
}

bool KAMOClearableView::SetClearColorNode(KAMOLuaObject* node) {
  KAMOColorSource* source = node ? dynamic_cast<KAMOColorSource*>(node) : nullptr;
  if (node && !source) return false;
  clearColorNode_.Set(*this, node);
  clearColorSource_ = source;
  return true;
}

RKColorVec KAMOClearableView::GetEffectiveClearColor() const {
  RKColorVec color;
  if (clearColorSource_) {
    clearColorSource_->GetFinalColor(color);
  } else {
    color.SetRGBA(clearColor_);
  }
  return color;
}

// --- Script methods ---

void KAMOClearableView::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"setClearColor", &_setClearColor},
      {"setClearDepth", &_setClearDepth},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// setClearColor(color) follows a colour node; setClearColor(r, g, b = 0,
// a = 1) clears to that colour; setClearColor() turns colour clearing off
int KAMOClearableView::_setClearColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOClearableView, "U")
  KAMOLuaObject* node = state.GetObject<KAMOLuaObject>(2, false);
  if (node && self->SetClearColorNode(node)) {
    self->SetClearFlags(self->GetClearFlags() | CLEAR_COLOR);
    return 0;
  }
  self->SetClearColorNode(nullptr);
  self->SetClearFlags(self->GetClearFlags() & ~CLEAR_COLOR);
  // A nil second argument counts as none, so a wrapper that passes its
  // missing arguments on turns clearing off like the bare call.
  if (!lua_isnoneornil(L, 2)) self->SetClearColor(state.GetPackedColorArgs(2, 0.0f, 0.0f, 0.0f, 1.0f));
  return 0;
}

// setClearDepth(clear = false)
int KAMOClearableView::_setClearDepth(lua_State* L) {
  KAMO_LUA_SETUP(KAMOClearableView, "U")
  self->SetClearDepth(state.GetBoolean(2, false));
  return 0;
}
