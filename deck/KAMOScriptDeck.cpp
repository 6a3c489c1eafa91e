// The script deck: items drawn and bounded by script callbacks.
#include "deck/KAMOScriptDeck.h"

#include "deck/KAMOGfxQuad2D.h"
#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOShaderMgr.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "script/KAMOHold.h"
#include "script/KAMOScriptCall.h"

KAMOScriptDeck::KAMOScriptDeck() { SetDefaultShaderId(KAMOShaderMgr::LINE_SHADER); }

KAMOScriptDeck::~KAMOScriptDeck() {
  onDraw_.Reset();
  onRect_.Reset();
  onTotalRect_.Reset();
}

void KAMOScriptDeck::SetRect(const RKMetaRect<float>& rect) {
  rect_ = rect;
  SetBoundsDirty();
}

RKBox KAMOScriptDeck::CallRect(KAMOLuaOwnerRef& callback, bool passItem, uint32_t item) {
  RKMetaRect<float> rect = rect_;
  if (callback.IsEmpty()) return kamo_flat_box(rect);
  // The callback may drop the last reference to this deck.
  KAMOHold<KAMOScriptDeck> hold(this);
  kamo_script_call([&](KAMOLuaState& state) {
    if (!callback.PushTo(state)) return;
    int base = lua_gettop(state);  // where the results will start
    if (passItem) state.PushU32(item);
    // A failed call has been reported; the fixed rect stands in.
    if (state.CallWithTraceback(passItem ? 1 : 0, 4) != 0) return;
    rect.Init(state.GetFloat(base, 0.0f), state.GetFloat(base + 1, 0.0f), state.GetFloat(base + 2, 0.0f),
              state.GetFloat(base + 3, 0.0f));
    rect.Normalize();
  });
  return kamo_flat_box(rect);
}

RKBox KAMOScriptDeck::CalcOverallBounds() { return CallRect(onTotalRect_, false, 0); }

RKBox KAMOScriptDeck::GetItemBounds(uint32_t item) { return CallRect(onRect_, true, item); }

void KAMOScriptDeck::DrawItem(uint32_t item, float xOff, float yOff, float, float xScale, float yScale, float) {
  if (onDraw_.IsEmpty()) return;
  KAMOHold<KAMOScriptDeck> hold(this);
  kamo_script_call([&](KAMOLuaState& state) {
    if (!onDraw_.PushTo(state)) return;
    if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) {
      device->SetVertexPreset(KAMOVertexFormatMgr::XYZWC);
      device->SetVertexMtxMode(KAMOGfxDevice::MODEL, KAMOGfxDevice::CLIP);
      device->SetUVMtxMode(KAMOGfxDevice::UV_MODEL, KAMOGfxDevice::UV_TEXTURE);
    }
    state.PushU32(item);
    state.PushFloat(xOff);
    state.PushFloat(yOff);
    state.PushFloat(xScale);
    state.PushFloat(yScale);
    state.CallWithTraceback(5, 0);
  });
}

// --- Script methods ---

void KAMOScriptDeck::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMODeck::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"setDrawCallback", &_setDrawCallback},           {"setRect", &_setRect}, {"setRectCallback", &_setRectCallback},
      {"setTotalRectCallback", &_setTotalRectCallback}, {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// setDrawCallback(function or nil)
int KAMOScriptDeck::_setDrawCallback(lua_State* L) {
  KAMO_LUA_SETUP(KAMOScriptDeck, "Uf")
  self->onDraw_.Assign(self, state, 2);
  return 0;
}

// setRect(xMin = 0, yMin = 0, xMax = 0, yMax = 0): every item's bounds
// without a rect callback
int KAMOScriptDeck::_setRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOScriptDeck, "Unnnn")
  self->SetRect(state.GetRectArgs(2));
  return 0;
}

// setRectCallback(function or nil): called with the item on every bounds
// request
int KAMOScriptDeck::_setRectCallback(lua_State* L) {
  KAMO_LUA_SETUP(KAMOScriptDeck, "Uf")
  self->onRect_.Assign(self, state, 2);
  return 0;
}

// setTotalRectCallback(function or nil): called when the overall bounds are
// stale
int KAMOScriptDeck::_setTotalRectCallback(lua_State* L) {
  KAMO_LUA_SETUP(KAMOScriptDeck, "Uf")
  self->onTotalRect_.Assign(self, state, 2);
  self->SetBoundsDirty();
  return 0;
}
