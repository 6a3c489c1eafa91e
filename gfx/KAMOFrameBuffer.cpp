#include "gfx/KAMOFrameBuffer.h"

#include <cstring>
#include <vector>

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOImage.h"
#include "gfx/KAMORenderMgr.h"
#include "gfx/KAMORenderable.h"
#include "gfx/RGL.h"
#include "script/KAMOHold.h"
#include "script/KAMOLuaRuntime.h"
#include "script/KAMOScriptCall.h"

KAMOFrameBuffer::~KAMOFrameBuffer() { grabImage_.Set(*this, nullptr); }

RKMetaRect<float> KAMOFrameBuffer::GetBufferRect() const {
  RKMetaRect<float> rect;
  rect.Init(0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_));
  return rect;
}

RKMetaRect<float> KAMOFrameBuffer::WndRectToDevice(const RKMetaRect<float>& rect) const {
  RKMetaRect<float> window = rect;
  window.Normalize();
  float height = static_cast<float>(height_);
  RKMetaRect<float> device = window;
  device.yMin = height - window.yMax;
  device.yMax = height - window.yMin;
  return device;
}

uint32_t KAMOFrameBuffer::Render() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device) return 0;
  uint32_t start = device->GetDrawCount();
  device->SetFrameBuffer(this);
  device->ResetScissorRect();
  ClearSurface();

  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!renderTable_.IsEmpty() && runtime && runtime->GetMainState().IsValid()) {
    KAMOScopedLuaState state = runtime->GetScopedState();
    renderTable_.PushTo(state);
    KAMORenderMgr::WalkTable(state, -1, [](KAMOLuaObject* object) {
      if (auto* renderable = dynamic_cast<KAMORenderable*>(object)) {
        // A script run while drawing may drop the table's last reference.
        KAMOHold<KAMOLuaObject> hold(object);
        renderable->Render();
      }
    });
  }

  device->Flush();
  device->ProcessDeleters();
  if (grabNextFrame_) FinishGrab();
  drawCount_ = device->GetDrawCount() - start;
  return drawCount_;
}

void KAMOFrameBuffer::FinishGrab() {
  grabNextFrame_ = false;
  // The image stays held until the copy is made, whatever scripts did with it.
  KAMOHold<KAMOLuaObject> hold(grabImage_.Get());
  KAMOImage* image = grabImage_.Get();
  grabImage_.Set(*this, nullptr);
  GrabFrame(image);
  kamo_script_call([this](KAMOLuaState& state) {
    if (!grabCallback_.PushTo(state)) return;
    state.CallWithTraceback(0, 0);
  });
}

bool KAMOFrameBuffer::GrabFrame(KAMOImage* image) {
  if (!image || width_ == 0 || height_ == 0) return false;
  // Too large for an image: Init logs the refusal before anything is read.
  if (!KAMOImage::IsSizeAllowed(width_, height_)) {
    return image->Init(nullptr, width_, height_, RKColorConv::COLOR_FMT_RGBA_8888);
  }
  size_t rowSize = size_t(width_) * 4;
  std::vector<uint8_t> pixels(rowSize * height_);
  rglReadPixels(0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_), pixels.data());
  // GL delivers the bottom row first; images keep the top row first.
  std::vector<uint8_t> row(rowSize);
  for (uint32_t y = 0; y < height_ / 2; ++y) {
    uint8_t* top = pixels.data() + y * rowSize;
    uint8_t* bottom = pixels.data() + (height_ - 1 - y) * rowSize;
    std::memcpy(row.data(), top, rowSize);
    std::memcpy(top, bottom, rowSize);
    std::memcpy(bottom, row.data(), rowSize);
  }
  return image->Init(pixels.data(), width_, height_, RKColorConv::COLOR_FMT_RGBA_8888);
}

void KAMOFrameBuffer::SetRenderTable(KAMOLuaState& state, int index) { renderTable_.Assign(state, index); }

bool KAMOFrameBuffer::PushRenderTable(KAMOLuaState& state) { return renderTable_.PushTo(state); }

void KAMOFrameBuffer::GrabNextFrame(KAMOImage* image, KAMOLuaState& state, int callbackIndex) {
  if (image) {
    image->AssignSelfTo(lastGrabImage_);
  } else {
    image = LastGrabImage(state);
  }
  if (image) grabImage_.Set(*this, image);
  if (callbackIndex != 0 && !lua_isnoneornil(state, callbackIndex)) {
    grabCallback_.Assign(this, state, callbackIndex);
  } else {
    grabCallback_.Reset();
  }
  grabNextFrame_ = true;
}

KAMOImage* KAMOFrameBuffer::LastGrabImage(KAMOLuaState& state) {
  lastGrabImage_.PushTo(state);
  KAMOImage* image = state.GetObject<KAMOImage>(-1, false);
  state.PopValues(1);
  return image;
}

// --- Script methods ---

void KAMOFrameBuffer::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOClearableView::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getPerformanceDrawCount", &_getPerformanceDrawCount},
      {"getRenderTable", &_getRenderTable},
      {"grabNextFrame", &_grabNextFrame},
      {"setRenderTable", &_setRenderTable},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getPerformanceDrawCount() -> the draw calls of the last render
int KAMOFrameBuffer::_getPerformanceDrawCount(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFrameBuffer, "U")
  state.PushU32(self->GetPerformanceDrawCount());
  return 1;
}

// getRenderTable() -> the render table, or nil
int KAMOFrameBuffer::_getRenderTable(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFrameBuffer, "U")
  self->PushRenderTable(state);
  return 1;
}

// grabNextFrame(image = the one given before, callback = none): the next
// frame's pixels go into the image, then the callback runs
int KAMOFrameBuffer::_grabNextFrame(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFrameBuffer, "Uu")
  // The callback is optional: a function or nil.
  if (!lua_isnoneornil(L, 3) && !state.VerifyParamTypes(3, "F", true)) return 0;
  KAMOImage* image = state.GetObject<KAMOImage>(2, true);
  if (!image && !lua_isnoneornil(L, 2)) return 0;
  self->GrabNextFrame(image, state, 3);
  return 0;
}

// setRenderTable(table or nil): what the buffer renders each frame
int KAMOFrameBuffer::_setRenderTable(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFrameBuffer, "U")
  self->SetRenderTable(state, 2);
  return 0;
}
