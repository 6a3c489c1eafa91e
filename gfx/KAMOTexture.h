#pragma once

#include <cstdint>
#include <string>

#include "gfx/KAMOImage.h"
#include "gfx/KAMOTextureBase.h"
#include "gfx/KAMOTextureData.h"
#include "script/KAMOLuaClass.h"

class KAMODataBuffer;
class KAMOGfxState;
class RKStream;

// The texture that can rebuild itself: made from an image file (through the
// virtual file layer), a KAMOImage, a data buffer or a stream, it keeps what
// it needs to upload again after a context loss (the file's path, or its own
// copy of the pixels) and uploads at its first bind. A file texture drops its
// pixels after the upload and reads the file again when it must. It
// serializes as its path, relative to the working directory ("mPath").
//
// Bytes that are no image but PowerVR texture data are kept as they came (a
// file's only until the first bind) and size the texture from their header;
// they are never uploaded, so such a texture ends not valid at its first bind
// and draws as an empty one.
class KAMOTexture : public KAMOTextureBase {
  KAMO_LUA_FACTORY_CLASS(KAMOTexture)

 public:
  // Image transform flags of file loads by default: truecolor, premultiplied.
  static constexpr uint32_t DEFAULT_TRANSFORM = KAMOImage::TRUECOLOR | KAMOImage::PREMULTIPLY_ALPHA;

  KAMOTexture() = default;
  ~KAMOTexture() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;
  void SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) override;
  void DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) override;

  // Each form clears the texture first, then arms it when there is something
  // to show (the image is read now; the GL texture is made at the first bind).
  void Init(const KAMOImage& image, const char* debugName);
  void Init(const KAMOImage& image, int32_t x, int32_t y, int32_t width, int32_t height, const char* debugName);
  // A missing file logs "File not found" with its absolute path, once.
  void Init(const char* filename, uint32_t transform, const char* debugName);
  // The buffer's bytes as the stream form reads them.
  void Init(KAMODataBuffer& buffer, uint32_t transform, const char* debugName);
  // From the cursor on: an image, or PowerVR data of the length its header
  // names (dropped, with a logged error, when fewer bytes arrive).
  void Init(RKStream& stream, uint32_t transform, const char* debugName);
  // The source at index: a file name, a KAMOImage (image textures included),
  // a data buffer or a stream; the transform (default DEFAULT_TRANSFORM) and
  // a debug name follow it. False for anything else.
  bool LoadFromLua(KAMOLuaState& state, int index);
  // What a texture argument of props, decks and drawing stands for: a
  // texture as it is, or a new texture loaded from any other source
  // (null when none loads). The caller retains the result.
  static KAMOGfxState* AffirmTexture(KAMOLuaState& state, int index);

  const std::string& GetFilename() const { return filename_; }
  // The pixels it uploads from (empty after a file texture's upload).
  const KAMOImage& GetImage() const { return image_; }
  // The PowerVR data it keeps (empty for images).
  const KAMOTextureData& GetTextureData() const { return textureData_; }

 protected:
  bool IsReloadable() override;
  void OnCreate() override;
  void OnLoad() override;
  void OnClear() override;

 private:
  // Fills the image or the texture data from the stream; sourceName names
  // it in messages.
  void LoadStream(RKStream& stream, uint32_t transform, const char* sourceName);
  // The file form of OnLoad: the file is opened once, read as an image, or
  // as a whole when it holds PowerVR data.
  void LoadFile();
  // Arms the texture when the load gave something to show; clears it else.
  void Arm(const char* debugName);

  static int _load(lua_State* L);
  static int _loadFromBuffer(lua_State* L);

  std::string filename_;
  uint32_t transform_ = DEFAULT_TRANSFORM;
  KAMOImage image_;
  KAMOTextureData textureData_;
};
