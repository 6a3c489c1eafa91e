#pragma once

#include <cstdint>

#include "gfx/KAMOFrameBuffer.h"
#include "gfx/KAMOTextureBase.h"
#include "script/KAMOLuaClass.h"

// An off-screen frame buffer whose colour lands in a texture: put in the
// render manager's buffer table it renders its own render table each frame
// (before the window), and props draw it like any texture. Its GL objects (a
// frame buffer, up to three render buffers, the colour texture) are made at
// its first render or bind after init.
//
// Render-buffer formats: colour GL_RGBA4, GL_RGB5_A1 or GL_RGBA8; depth
// GL_DEPTH_COMPONENT16; stencil GL_STENCIL_INDEX8; 0 for none. Any other
// value is refused at init. A combination the driver cannot complete is
// logged at creation and leaves the texture in ERROR, rendering nothing.
//
//   local target = KAMOFrameBufferTexture.new()
//   target:init(128, 128)            -- GL_RGBA8 colour, no depth, no stencil
//   target:setRenderTable({ ... })
//   KAMORenderMgr.setBufferTable({ target })
//   deck:setTexture(target)
class KAMOFrameBufferTexture : public KAMOFrameBuffer, public KAMOTextureBase {
  KAMO_LUA_FACTORY_CLASS(KAMOFrameBufferTexture)

 public:
  KAMOFrameBufferTexture() = default;
  ~KAMOFrameBufferTexture() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Drops what was made before; the objects are made at the next render or
  // bind. Refused (logged, the texture left CLEAR) without frame-buffer
  // support or for a format that is not one of the above.
  bool Init(uint32_t width, uint32_t height, uint32_t colorFormat, uint32_t depthFormat, uint32_t stencilFormat);

  uint32_t GetGLFrameBuffer() const override { return frameBuffer_; }
  // Renders the table into the texture while READY; the draw calls issued.
  uint32_t Render() override;

  uint32_t GetColorFormat() const { return colorFormat_; }
  uint32_t GetDepthFormat() const { return depthFormat_; }
  uint32_t GetStencilFormat() const { return stencilFormat_; }

 protected:
  bool IsReloadable() override { return true; }
  void OnCreate() override;
  void OnDestroy() override;
  void OnInvalidate() override;
  bool IsValid() override { return frameBuffer_ != 0; }

 private:
  enum Attachment : uint32_t { COLOR = 0, DEPTH = 1, STENCIL = 2, TOTAL_ATTACHMENTS = 3 };

  static int _init(lua_State* L);

  uint32_t colorFormat_ = 0;
  uint32_t depthFormat_ = 0;
  uint32_t stencilFormat_ = 0;
  uint32_t frameBuffer_ = 0;
  uint32_t renderBuffers_[TOTAL_ATTACHMENTS] = {0, 0, 0};
};
