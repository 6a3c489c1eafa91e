#pragma once

#include <cstdint>
#include <string>

#include "gfx/KAMOGfxResource.h"
#include "util/RKMetaRect.h"

class KAMOImage;

// The GL texture every texture kind shares: one 2-D texture with its size,
// filters, wrap mode and upload format. It uploads a KAMOImage (with a
// mipmap chain when the minification filter asks for one), applies filters
// and wrap at the bind after they changed, reports its memory to the device
// and hands its GL name to the deleter queue when released. The kinds supply
// OnCreate (usually CreateTextureFromImage) and OnLoad.
//
// Uploads by colour format: A 8 as GL_ALPHA, RGB 888 and RGB 565 as GL_RGB,
// RGBA 5551, RGBA 4444 and RGBA 8888 as GL_RGBA (the 16-bit formats as GL's
// packed 5_6_5, 5_5_5_1 and 4_4_4_4 shorts); index images make a texture
// object without data.
class KAMOTextureBase : public KAMOGfxResource {
 public:
  ~KAMOTextureBase() override;

  // The filter constants, and the frame-buffer formats.
  void RegisterClassTable(KAMOLuaState& state) override;
  // getAge, softRelease, getSize, release, setFilter, setWrap.
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  bool Apply() override;

  // Creates and fills the GL texture from the image; on a GL error the
  // texture is deleted and the resource cleared of its GL object (kinds keep
  // their data, so it can be uploaded again).
  void CreateTextureFromImage(const KAMOImage& image);
  // Uploads the rect of the image into the existing texture (made anew when
  // the size changed).
  void UpdateTextureFromImage(const KAMOImage& image, const RKMetaRect<int32_t>& rect);

  void SetFilter(uint32_t minFilter, uint32_t magFilter);
  void SetWrap(bool repeat);
  uint32_t GetMinFilter() const { return minFilter_; }
  uint32_t GetMagFilter() const { return magFilter_; }
  uint32_t GetWrap() const { return wrap_; }
  uint32_t GetWidth() const { return width_; }
  uint32_t GetHeight() const { return height_; }
  uint32_t GetGLTexture() const { return glTexture_; }
  // Bytes of every uploaded level.
  uint32_t GetByteSize() const { return byteSize_; }
  const std::string& GetDebugName() const { return debugName_; }
  void SetDebugName(const std::string& name) { debugName_ = name; }

 protected:
  void OnBind() override;
  void OnClear() override;
  void OnDestroy() override;
  void OnInvalidate() override;
  bool IsValid() override { return glTexture_ != 0; }

  // Creates an empty RGBA texture of the size, for render targets to draw
  // into; false (nothing kept) when GL gives none.
  bool CreateBlankTexture(uint32_t width, uint32_t height);

  void SetSize(uint32_t width, uint32_t height) {
    width_ = width;
    height_ = height;
  }

 private:
  // Deletes the texture after a failed upload and clears the resource.
  void FailCreation();
  // The GL format and type for the image's colour format; false when it has
  // no upload.
  static bool UploadFormat(const KAMOImage& image, uint32_t& format, uint32_t& type);

  static int _getSize(lua_State* L);
  static int _release(lua_State* L);
  static int _setFilter(lua_State* L);
  static int _setWrap(lua_State* L);

  std::string debugName_;
  uint32_t glTexture_ = 0;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t minFilter_ = 122;  // GL_LINEAR
  uint32_t magFilter_ = 125;  // GL_NEAREST
  uint32_t wrap_ = 167;       // GL_CLAMP_TO_EDGE
  uint32_t internalFormat_ = 0;
  uint32_t pixelType_ = 0;
  uint32_t byteSize_ = 0;
  bool parametersDirty_ = false;
};
