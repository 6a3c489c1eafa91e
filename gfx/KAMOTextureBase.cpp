/*
 * Handles the GL side that every texture kind shares: creating the 2-D texture from a KAMOImage or
 * blank, patching a region of it, applying sampler settings lazily and giving the GL name back on
 * release or context loss. CreateTextureFromImage and CreateBlankTexture record size, format and
 * byte count, then mark the parameters dirty. OnBind binds the name and sets wrap and filters only
 * while they are dirty. Memory is reported to the device when allocated and reported freed in
 * OnDestroy and OnInvalidate, which must stay paired. The script table exposes GL constants and
 * getSize, release, setFilter and setWrap.
 */
#include "gfx/KAMOTextureBase.h"

#include <algorithm>
#include <vector>

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOImage.h"
#include "gfx/RGL.h"
#include "script/KAMOLogMgr.h"

namespace {

bool isMipmapFilter(uint32_t filter) {
  // These are the four mipmapping minification filters; only they make CreateTextureFromImage
  // upload a level chain.
  return filter == RGL_LINEAR_MIPMAP_LINEAR || filter == RGL_LINEAR_MIPMAP_NEAREST ||
         filter == RGL_NEAREST_MIPMAP_LINEAR || filter == RGL_NEAREST_MIPMAP_NEAREST;
}

}  // namespace

KAMOTextureBase::~KAMOTextureBase() { Clear(); }

bool KAMOTextureBase::Apply() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  // False when there is no device or the device refuses the texture.
  return device && device->SetTexture(this);
}

bool KAMOTextureBase::UploadFormat(const KAMOImage& image, uint32_t& format, uint32_t& type) {
  // Only truecolor images map to a GL upload; index images return false.
  if (image.GetPixelFormat() != RKColorConv::PIXEL_FMT_TRUECOLOR) return false;
  switch (image.GetColorFormat()) {
    case RKColorConv::COLOR_FMT_A_8:
      format = RGL_ALPHA;
      type = RGL_UNSIGNED_BYTE;
      return true;
    case RKColorConv::COLOR_FMT_RGB_888:
      format = RGL_RGB;
      type = RGL_UNSIGNED_BYTE;
      return true;
    case RKColorConv::COLOR_FMT_RGB_565:
      format = RGL_RGB;
      type = RGL_UNSIGNED_SHORT_5_6_5;
      return true;
    case RKColorConv::COLOR_FMT_RGBA_5551:
      format = RGL_RGBA;
      type = RGL_UNSIGNED_SHORT_5_5_5_1;
      return true;
    case RKColorConv::COLOR_FMT_RGBA_4444:
      format = RGL_RGBA;
      type = RGL_UNSIGNED_SHORT_4_4_4_4;
      return true;
    case RKColorConv::COLOR_FMT_RGBA_8888:
      format = RGL_RGBA;
      type = RGL_UNSIGNED_BYTE;
      return true;
    default:
      return false;
  }
}

void KAMOTextureBase::CreateTextureFromImage(const KAMOImage& image) {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  // Without a context there is no upload, and the recorded size does not change.
  if (!image.HasBitmap() || !device || !device->HasContext()) return;
  // Old errors are cleared first, so LogErrors below reports only this upload's errors.
  device->ClearErrors();
  width_ = image.GetWidth();
  height_ = image.GetHeight();
  // A non-power-of-two size is only logged; the upload still goes ahead.
  if (!image.IsPow2()) {
    kamo_log(nullptr, KAMOTexture_NonPowerOfTwo_SDD, debugName_.c_str(), static_cast<int>(width_),
             static_cast<int>(height_));
  }
  glTexture_ = rglCreateTexture();
  if (!glTexture_) return;
  rglBindTexture(glTexture_);
  // Index images stop here. The texture object exists but gets no image, no allocation is reported
  // and the parameters are not marked dirty.
  if (!UploadFormat(image, internalFormat_, pixelType_)) return;

  // The internal format equals the pixel format, as OpenGL ES requires for glTexImage2D.
  rglTexImage2D(0, internalFormat_, static_cast<int32_t>(width_), static_cast<int32_t>(height_), internalFormat_,
                pixelType_, image.GetBitmap());
  byteSize_ = static_cast<uint32_t>(image.GetBitmapSize());
  if (device->LogErrors() != 0) return FailCreation();

  if (isMipmapFilter(minFilter_)) {
    KAMOImage level;
    level.Copy(image);
    // Level indices count up from 1 while Bisect succeeds. Each level adds its bytes to byteSize_,
    // so the reported size covers the whole chain, and any failed level deletes the texture.
    for (int32_t index = 1; level.Bisect(); ++index) {
      rglTexImage2D(index, internalFormat_, static_cast<int32_t>(level.GetWidth()),
                    static_cast<int32_t>(level.GetHeight()), internalFormat_, pixelType_, level.GetBitmap());
      if (device->LogErrors() != 0) return FailCreation();
      byteSize_ += static_cast<uint32_t>(level.GetBitmapSize());
    }
  }
  device->ReportTextureAlloc(debugName_.c_str(), byteSize_);
  // A new GL texture starts with GL's own sampler defaults, so the dirty flag makes the next
  // OnBind set this resource's wrap and filters.
  parametersDirty_ = true;
}

bool KAMOTextureBase::CreateBlankTexture(uint32_t width, uint32_t height) {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device || !device->HasContext()) return false;
  device->ClearErrors();
  width_ = width;
  height_ = height;
  glTexture_ = rglCreateTexture();
  if (!glTexture_) return false;
  rglBindTexture(glTexture_);
  internalFormat_ = RGL_RGBA;
  pixelType_ = RGL_UNSIGNED_BYTE;
  rglTexImage2D(0, RGL_RGBA, static_cast<int32_t>(width), static_cast<int32_t>(height), RGL_RGBA, RGL_UNSIGNED_BYTE,
                nullptr);
  if (device->LogErrors() != 0) {
    FailCreation();
    return false;
  }
  // Each RGBA texel takes four bytes, so a 512 by 256 target counts 524288 bytes.
  byteSize_ = width * height * 4;
  device->ReportTextureAlloc(debugName_.c_str(), byteSize_);
  parametersDirty_ = true;
  return true;
}

void KAMOTextureBase::FailCreation() {
  byteSize_ = 0;
  rglDeleteTexture(glTexture_);
  glTexture_ = 0;
  // Only the GL object and the size go: the kind's data stays for another
  // upload, and the bind that called this ends in ERROR.
  width_ = 0;
  height_ = 0;
}

void KAMOTextureBase::UpdateTextureFromImage(const KAMOImage& image, const RKMetaRect<int32_t>& area) {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!image.HasBitmap() || !device || !device->HasContext()) return;
  // A size change cannot be patched with sub-image uploads. The old texture is released and queued
  // for deletion, and a new one is made from the whole image, ignoring area.
  if (glTexture_ && (width_ != image.GetWidth() || height_ != image.GetHeight())) OnDestroy();
  if (!glTexture_) return CreateTextureFromImage(image);
  uint32_t format = 0, type = 0;
  if (!UploadFormat(image, format, type)) return;
  rglBindTexture(glTexture_);
  KAMOIntRect rect = area;
  rect.Normalize();
  KAMOImage::ClipRect(image.GetRect(), rect);
  int32_t width = rect.xMax - rect.xMin, height = rect.yMax - rect.yMin;
  // An empty or fully clipped area uploads nothing.
  if (width <= 0 || height <= 0) return;
  // A rect that covers the whole texture uploads straight from the bitmap. A smaller one is first
  // copied into a tight bitmap, because the upload reads rows of exactly width texels; a 16 by 8
  // area of a 64 by 64 image, for example, goes through a 16 by 8 copy.
  if (uint32_t(width) == width_ && uint32_t(height) == height_) {
    rglTexSubImage2D(0, 0, 0, width, height, format, type, image.GetBitmap());
  } else {
    KAMOImage part;
    if (!part.Init(uint32_t(width), uint32_t(height), image.GetColorFormat(), image.GetPixelFormat())) return;
    part.CopyBits(image, rect.xMin, rect.yMin, 0, 0, width, height);
    rglTexSubImage2D(0, rect.xMin, rect.yMin, width, height, format, type, part.GetBitmap());
  }
  // Errors are only logged here; nothing is torn down.
  device->LogErrors();
}

void KAMOTextureBase::SetFilter(uint32_t minFilter, uint32_t magFilter) {
  // The values are only recorded; GL sees them at the next bind. A mipmap filter set after upload
  // builds no chain until the next CreateTextureFromImage.
  minFilter_ = minFilter;
  magFilter_ = magFilter;
  parametersDirty_ = true;
}

void KAMOTextureBase::SetWrap(bool repeat) {
  wrap_ = repeat ? RGL_REPEAT : RGL_CLAMP_TO_EDGE;
  parametersDirty_ = true;
}

void KAMOTextureBase::OnBind() {
  // Parameters apply to whatever texture is bound, so the bind comes first.
  if (glTexture_) rglBindTexture(glTexture_);
  if (!parametersDirty_) return;
  rglTexParameteri(RGL_TEXTURE_WRAP_S, wrap_);
  rglTexParameteri(RGL_TEXTURE_WRAP_T, wrap_);
  rglTexParameteri(RGL_TEXTURE_MIN_FILTER, minFilter_);
  rglTexParameteri(RGL_TEXTURE_MAG_FILTER, magFilter_);
  parametersDirty_ = false;
}

void KAMOTextureBase::OnClear() {
  // Filters, wrap and the debug name survive a clear at this level; kinds clear their own data
  // after calling this.
  width_ = 0;
  height_ = 0;
}

void KAMOTextureBase::OnDestroy() {
  if (!glTexture_) return;
  if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) {
    device->ReportTextureFree(debugName_.c_str(), byteSize_);
    // The name goes to the device's deleter queue instead of being deleted here; without a device,
    // the name is just forgotten.
    device->PushDeleter(KAMOGfxDevice::DELETE_TEXTURE, glTexture_);
  }
  glTexture_ = 0;
  byteSize_ = 0;
}

void KAMOTextureBase::OnInvalidate() {
  // The memory went with the old context: counted out, or every context
  // loss would count the texture once more.
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (glTexture_ && device) device->ReportTextureFree(debugName_.c_str(), byteSize_);
  // The name is dropped, not deleted, because it belonged to the lost context.
  glTexture_ = 0;
  byteSize_ = 0;
}

// --- Script interface ---

void KAMOTextureBase::RegisterClassTable(KAMOLuaState& state) {
  // The last five entries are frame-buffer storage formats, not filters.
  state.SetFields({
      {"GL_LINEAR", RGL_LINEAR},
      {"GL_LINEAR_MIPMAP_LINEAR", RGL_LINEAR_MIPMAP_LINEAR},
      {"GL_LINEAR_MIPMAP_NEAREST", RGL_LINEAR_MIPMAP_NEAREST},
      {"GL_NEAREST", RGL_NEAREST},
      {"GL_NEAREST_MIPMAP_LINEAR", RGL_NEAREST_MIPMAP_LINEAR},
      {"GL_NEAREST_MIPMAP_NEAREST", RGL_NEAREST_MIPMAP_NEAREST},
      {"GL_RGBA4", RGL_RGBA4},
      {"GL_RGB5_A1", RGL_RGB5_A1},
      {"GL_DEPTH_COMPONENT16", RGL_DEPTH_COMPONENT16},
      {"GL_STENCIL_INDEX8", RGL_STENCIL_INDEX8},
      {"GL_RGBA8", RGL_RGBA8},
  });
}

void KAMOTextureBase::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOGfxResource::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getSize", &_getSize}, {"release", &_release}, {"setFilter", &_setFilter},
      {"setWrap", &_setWrap}, {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getSize() -> width, height
int KAMOTextureBase::_getSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextureBase, "U")
  state.PushU32(self->GetWidth());
  state.PushU32(self->GetHeight());
  return 2;
}

// release(): the GL texture and the data go; the texture is empty again
int KAMOTextureBase::_release(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextureBase, "U")
  self->Clear();
  return 0;
}

// setFilter(min = GL_LINEAR, mag = min)
int KAMOTextureBase::_setFilter(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextureBase, "UN")
  uint32_t minFilter = state.GetU32(2, RGL_LINEAR);
  self->SetFilter(minFilter, state.GetU32(3, minFilter));
  return 0;
}

// setWrap(repeat = false)
int KAMOTextureBase::_setWrap(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextureBase, "UB")
  self->SetWrap(state.GetBoolean(2, false));
  return 0;
}
