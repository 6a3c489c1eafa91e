// The test renderable: its render log, its flat rectangle and its draw
// callback, then its script functions.
#include "tests/support/KAMOTestRenderable.h"

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "gfx/RGL.h"
#include "script/KAMOLuaRuntime.h"
#include "tests/support/KAMOTestFlatShader.h"

KAMOTestRenderable::KAMOTestRenderable() = default;
KAMOTestRenderable::~KAMOTestRenderable() = default;

bool KAMOTestRenderable::GetShaderAge(uint32_t& age) const {
  if (!shader_) return false;
  age = shader_->GetAge();
  return true;
}

void KAMOTestRenderable::SetRect(const RKMetaRect<float>& rect) {
  rect_ = rect;
  hasRect_ = true;
}

void KAMOTestRenderable::SetOnDraw(KAMOLuaState& state, int index) {
  if (lua_isfunction(state, index)) {
    onDraw_.Assign(this, state, index);
  } else {
    onDraw_.Reset();
  }
}

std::vector<std::string> KAMOTestRenderable::TakeRenderLog() {
  std::vector<std::string> log;
  log.swap(renderLog_);
  return log;
}

void KAMOTestRenderable::Render() {
  ++renderCount_;
  renderLog_.push_back(name_);
  if (hasRect_) DrawQuad();
  if (!onDraw_.IsEmpty()) RunOnDraw();
}

// A script run inside the render, as script decks' callbacks are: errors go
// to the traceback function, or on to the render's caller without one.
void KAMOTestRenderable::RunOnDraw() {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  if (onDraw_.PushTo(state)) state.CallWithTraceback(0, 0);
}

void KAMOTestRenderable::DrawQuad() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device || !device->HasContext() || !device->IsProgrammable()) return;
  float width = static_cast<float>(device->GetWidth());
  float height = static_cast<float>(device->GetHeight());
  if (width <= 0.0f || height <= 0.0f) return;

  if (!shader_) shader_ = std::make_unique<KAMOTestFlatShader>();
  RKMetaRect<float> whole;
  whole.Init(0.0f, 0.0f, width, height);
  device->SetViewRect(whole);
  device->SetTexture(nullptr);
  device->SetShader(shader_.get());
  device->SetVertexPreset(KAMOVertexFormatMgr::XYZWC);
  // Window pixels (y down) to clip space, on the CPU.
  RKMatrix4 proj, shift;
  proj.Scale(2.0f / width, -2.0f / height, 1.0f);
  shift.Translate(-1.0f, 1.0f, 0.0f);
  proj.Append(shift);
  device->SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM);
  device->SetVertexTransform(KAMOGfxDevice::VIEW_TRANSFORM);
  device->SetVertexTransform(KAMOGfxDevice::PROJ_TRANSFORM, proj);
  device->SetVertexMtxMode(KAMOGfxDevice::MODEL, KAMOGfxDevice::CLIP);
  device->SetPenColor(color_);
  device->SetPrimType(RGL_TRIANGLES);
  const float x0 = rect_.xMin, y0 = rect_.yMin, x1 = rect_.xMax, y1 = rect_.yMax;
  const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
  for (int t = 0; t < 2; ++t) {
    device->BeginPrim();
    for (int i = 0; i < 3; ++i) {
      device->WriteVtx(corners[t * 3 + i][0], corners[t * 3 + i][1]);
      device->WriteFinalColor4b();
    }
    device->EndPrim();
  }
  // Drawn now, under this shader: the device must not keep it once this
  // object goes.
  device->SetShader(nullptr);
}

// --- Script functions ---

void KAMOTestRenderable::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"takeRenderLog", &_takeRenderLog},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

void KAMOTestRenderable::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMORenderable::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getRenderCount", &_getRenderCount},
      {"getShaderAge", &_getShaderAge},
      {"setColor", &_setColor},
      {"setOnDraw", &_setOnDraw},
      {"setName", &_setName},
      {"setRect", &_setRect},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getRenderCount() -> how often it was rendered
int KAMOTestRenderable::_getRenderCount(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "U")
  state.PushU32(self->GetRenderCount());
  return 1;
}

// getShaderAge() -> the frames since its shader was last bound; nil before
// its first draw
int KAMOTestRenderable::_getShaderAge(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "U")
  uint32_t age = 0;
  if (!self->GetShaderAge(age)) return 0;
  state.PushU32(age);
  return 1;
}

// setColor(r = 1, g = 1, b = 1, a = 1)
int KAMOTestRenderable::_setColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "U")
  self->SetColor(state.GetColorArgs(2, 1.0f, 1.0f, 1.0f, 1.0f));
  return 0;
}

// setOnDraw(fn or nil): called in each render
int KAMOTestRenderable::_setOnDraw(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "U")
  self->SetOnDraw(state, 2);
  return 0;
}

// setName(name): what the render log records for it
int KAMOTestRenderable::_setName(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "US")
  self->SetName(state.GetCString(2, ""));
  return 0;
}

// setRect(xMin, yMin, xMax, yMax): the quad to draw, in window pixels
int KAMOTestRenderable::_setRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "UNNNN")
  RKMetaRect<float> rect;
  rect.Init(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f));
  self->SetRect(rect);
  return 0;
}

// takeRenderLog() -> the names rendered since the last take, in order
int KAMOTestRenderable::_takeRenderLog(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  std::vector<std::string> log = TakeRenderLog();
  lua_createtable(L, static_cast<int>(log.size()), 0);
  for (size_t i = 0; i < log.size(); ++i) {
    state.PushString(log[i]);
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  return 1;
}
