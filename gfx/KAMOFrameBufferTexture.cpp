/*
 * Renders into a GL texture through a frame buffer object with optional depth and stencil render
 * buffers. Init checks and stores the formats, then reloads; OnCreate builds the GL objects and
 * leaves the device's current frame buffer bound. Render affirms a pending resource after flushing
 * the device, then draws through KAMOFrameBuffer::Render. OnDestroy queues the GL names for
 * deletion on the device, while OnInvalidate only forgets them.
 */
#include "gfx/KAMOFrameBufferTexture.h"

#include "gfx/KAMOGfxDevice.h"
#include "gfx/RGL.h"
#include "script/KAMOLogMgr.h"

namespace {

// Indexed by attachment slot (colour, then depth, then stencil), matching the formats array in
// OnCreate.
constexpr uint32_t kAttachments[] = {RGL_COLOR_ATTACHMENT0, RGL_DEPTH_ATTACHMENT, RGL_STENCIL_ATTACHMENT};

// Zero counts as a colour format, so Init accepts a texture that has no colour render buffer
// format.
bool isColorFormat(uint32_t format) {
  return format == 0 || format == RGL_RGBA4 || format == RGL_RGB5_A1 || format == RGL_RGBA8;
}

}  // namespace

KAMOFrameBufferTexture::~KAMOFrameBufferTexture() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  // If this buffer is the device's current target, it is unbound first so the device is left
  // holding no pointer to it.
  if (device && device->GetFrameBuffer() == this) device->SetFrameBuffer(nullptr);
  KAMOGfxResource::Clear();
}

bool KAMOFrameBufferTexture::Init(uint32_t width, uint32_t height, uint32_t colorFormat, uint32_t depthFormat,
                                  uint32_t stencilFormat) {
  KAMOGfxResource::Clear();
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  // Support is checked only with a live context; without one, Init goes on to store the formats.
  if (device && device->HasContext() && !device->IsFramebufferSupported()) {
    kamo_log(nullptr, KAMOTexture_NoFramebuffer);
    return false;
  }
  // The first kind that fails is reported: a bad colour format wins over a bad depth, which wins
  // over a bad stencil; depth and stencil may each be zero for none.
  const char* refused = !isColorFormat(colorFormat)                                 ? "colour"
                        : depthFormat != 0 && depthFormat != RGL_DEPTH_COMPONENT16  ? "depth"
                        : stencilFormat != 0 && stencilFormat != RGL_STENCIL_INDEX8 ? "stencil"
                                                                                    : nullptr;
  if (refused) {
    // The first letter of the refused kind picks which format value goes into the log.
    uint32_t format = refused[0] == 'c' ? colorFormat : refused[0] == 'd' ? depthFormat : stencilFormat;
    kamo_log(nullptr, KAMOFrameBufferTexture_BadFormat_DS, static_cast<int>(format), refused);
    return false;
  }
  SetSize(width, height);
  colorFormat_ = colorFormat;
  depthFormat_ = depthFormat;
  stencilFormat_ = stencilFormat;
  Reload();
  return true;
}

uint32_t KAMOFrameBufferTexture::Render() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device || !device->HasContext()) return 0;
  if (GetResourceState() == STATE_PENDING) {
    device->Flush();
    Affirm();
    // Creation bound the new texture behind the device's back: whatever it
    // thinks is bound is bound again at the next draw.
    device->ClearTextures();
  }
  if (!IsReady()) return 0;
  return KAMOFrameBuffer::Render();
}

void KAMOFrameBufferTexture::OnCreate() {
  const uint32_t width = GetWidth(), height = GetHeight();
  const uint32_t formats[TOTAL_ATTACHMENTS] = {colorFormat_, depthFormat_, stencilFormat_};
  // Nothing is built for an empty size or when every format is zero, so the resource then holds no
  // names.
  if (width == 0 || height == 0 || (!colorFormat_ && !depthFormat_ && !stencilFormat_)) return;
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device || !device->HasContext()) return;
  device->ClearErrors();

  SetBufferSize(width, height);
  frameBuffer_ = rglCreateFramebuffer();
  if (!frameBuffer_) return;
  // Depth with stencil takes one packed buffer, attached at both points:
  // separate ones are refused by many drivers.
  const bool packed = depthFormat_ && stencilFormat_;
  // In the packed case the loop stops before the stencil slot, so only colour and the shared
  // depth-stencil buffer are created.
  for (uint32_t i = 0; i < (packed ? STENCIL : TOTAL_ATTACHMENTS); ++i) {
    if (!formats[i]) continue;
    renderBuffers_[i] = rglCreateRenderbuffer();
    rglBindRenderbuffer(renderBuffers_[i]);
    if (packed && i == DEPTH) {
      rglRenderbufferStorageDepthStencil(static_cast<int32_t>(width), static_cast<int32_t>(height));
    } else {
      rglRenderbufferStorage(formats[i], static_cast<int32_t>(width), static_cast<int32_t>(height));
    }
  }
  rglBindRenderbuffer(0);
  rglBindFramebuffer(RGL_FRAMEBUFFER, frameBuffer_);
  for (uint32_t i = 0; i < TOTAL_ATTACHMENTS; ++i) {
    // In the packed case the stencil point gets the depth slot's buffer.
    uint32_t buffer = packed && i == STENCIL ? renderBuffers_[DEPTH] : renderBuffers_[i];
    if (buffer) rglFramebufferRenderbuffer(RGL_FRAMEBUFFER, kAttachments[i], buffer);
  }
  // Checked with the colour render buffer, then again once the texture took
  // its place.
  bool complete =
      rglCheckFramebufferStatus(RGL_FRAMEBUFFER) == RGL_FRAMEBUFFER_COMPLETE && CreateBlankTexture(width, height);
  if (complete) {
    rglFramebufferTexture2D(RGL_FRAMEBUFFER, RGL_COLOR_ATTACHMENT0, GetGLTexture(), 0);
    complete = rglCheckFramebufferStatus(RGL_FRAMEBUFFER) == RGL_FRAMEBUFFER_COMPLETE;
  }
  // The frame buffer the device is drawing into stays the bound one.
  KAMOFrameBuffer* current = device->GetFrameBuffer();
  rglBindFramebuffer(RGL_FRAMEBUFFER, current ? current->GetGLFrameBuffer() : 0);
  device->LogErrors();
  if (complete) return;

  // Logs the size and the three formats of the incomplete buffer.
  kamo_log(nullptr, KAMOFrameBufferTexture_Incomplete_DDDDD, static_cast<int>(width), static_cast<int>(height),
           static_cast<int>(colorFormat_), static_cast<int>(depthFormat_), static_cast<int>(stencilFormat_));
  // The names go to the deleter queue; the texture ends in ERROR.
  KAMOGfxResource::Clear();
}

void KAMOFrameBufferTexture::OnDestroy() {
  if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) {
    if (frameBuffer_) device->PushDeleter(KAMOGfxDevice::DELETE_FRAMEBUFFER, frameBuffer_);
    for (uint32_t buffer : renderBuffers_) {
      if (buffer) device->PushDeleter(KAMOGfxDevice::DELETE_RENDERBUFFER, buffer);
    }
  }
  frameBuffer_ = 0;
  // Zeroed so that a later destroy or invalidate queues nothing a second time.
  for (uint32_t& buffer : renderBuffers_) buffer = 0;
  KAMOTextureBase::OnDestroy();
}

void KAMOFrameBufferTexture::OnInvalidate() {
  // Unlike OnDestroy, the names are dropped without queueing their deletion.
  frameBuffer_ = 0;
  for (uint32_t& buffer : renderBuffers_) buffer = 0;
  KAMOTextureBase::OnInvalidate();
}

// --- Script methods ---

void KAMOFrameBufferTexture::RegisterClassTable(KAMOLuaState& state) { KAMOTextureBase::RegisterClassTable(state); }

void KAMOFrameBufferTexture::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOFrameBuffer::RegisterInstanceMethods(state);
  // The texture base registers after the frame buffer, so a method name that both define ends up
  // with the texture base's function.
  KAMOTextureBase::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"init", &_init},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// init(width = 0, height = 0, colour = GL_RGBA8, depth = 0, stencil = 0)
int KAMOFrameBufferTexture::_init(lua_State* L) {
  // A refused format or missing frame buffer support shows only in the log; the script gets no
  // value back.
  KAMO_LUA_SETUP(KAMOFrameBufferTexture, "UNN")
  self->Init(state.GetU32(2, 0), state.GetU32(3, 0), state.GetU32(4, RGL_RGBA8), state.GetU32(5, 0),
             state.GetU32(6, 0));
  return 0;
}
