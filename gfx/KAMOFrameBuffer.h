#pragma once

#include <cstdint>

#include "gfx/KAMOClearableView.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaRef.h"
#include "script/KAMORetainedPtr.h"
#include "util/RKMetaRect.h"

class KAMOImage;

// A render target with a script-set render table. Each frame it binds
// itself, clears, renders every renderable of its table in order (nested
// tables depth-first; a hole or a value that is neither table nor userdata
// ends a table; other userdata are skipped; a table met again inside itself is
// not walked again), flushes the device, processes the device's deleters
// and, when asked, copies its pixels into an image (rows top first) and
// calls the grab callback.
//
// The device owns the window's frame buffer (GL name 0,
// KAMOGfxDevice::GetDefaultFrameBuffer); scripts make others, and
// frame-buffer textures render into a texture by overriding GetGLFrameBuffer
// and Render.
//
// Window rectangles grow down from the top-left; device (GL) rectangles grow
// up from the bottom-left: WndRectToDevice converts.
class KAMOFrameBuffer : public KAMOClearableView {
  KAMO_LUA_FACTORY_CLASS(KAMOFrameBuffer)

 public:
  KAMOFrameBuffer() = default;
  ~KAMOFrameBuffer() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  virtual uint32_t GetGLFrameBuffer() const { return 0; }
  uint32_t GetBufferWidth() const { return width_; }
  uint32_t GetBufferHeight() const { return height_; }
  void SetBufferSize(uint32_t width, uint32_t height) {
    width_ = width;
    height_ = height;
  }
  // The whole buffer as a window rectangle.
  RKMetaRect<float> GetBufferRect() const;
  // The window rectangle (normalised first) in device coordinates.
  RKMetaRect<float> WndRectToDevice(const RKMetaRect<float>& rect) const;

  // Renders one frame of this buffer; the draw calls it issued.
  virtual uint32_t Render();
  // The draw calls of the last render.
  uint32_t GetPerformanceDrawCount() const { return drawCount_; }

  // The render table: the value at index (nil empties it).
  void SetRenderTable(KAMOLuaState& state, int index);
  // Pushes the render table, or nil; true when one is set.
  bool PushRenderTable(KAMOLuaState& state);

  // Asks for a copy of the next frame's pixels into image (the one given
  // last when null, while scripts keep it) and a call of the function at
  // callbackIndex (0 or a nil value: none) afterwards. The image is held
  // until the grab, and only remembered after it.
  void GrabNextFrame(KAMOImage* image, KAMOLuaState& state, int callbackIndex);
  bool IsGrabPending() const { return grabNextFrame_; }
  // Copies the buffer's pixels into image, top row first; false when there
  // is nothing to copy (no image, no size, or too large an image).
  bool GrabFrame(KAMOImage* image);

 private:
  static int _getPerformanceDrawCount(lua_State* L);
  static int _getRenderTable(lua_State* L);
  static int _grabNextFrame(lua_State* L);
  static int _setRenderTable(lua_State* L);

  void FinishGrab();
  // The image given last, while it lives; null else.
  KAMOImage* LastGrabImage(KAMOLuaState& state);

  uint32_t width_ = 0;
  uint32_t height_ = 0;
  bool grabNextFrame_ = false;
  KAMORetainedPtr<KAMOImage> grabImage_;
  KAMOLuaWeakRef lastGrabImage_;
  KAMOLuaOwnerRef grabCallback_;
  uint32_t drawCount_ = 0;
  KAMOLuaStrongRef renderTable_;
};
