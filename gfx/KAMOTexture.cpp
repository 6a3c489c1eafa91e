/*
 * Builds a texture from a file path, a KAMOImage, a data buffer, a stream or a Lua argument, and
 * supplies the hooks the resource base drives to rebuild it. Each Init clears first, then fills
 * image_ or textureData_ (or only records filename_) and calls Reload. OnLoad reads the file when
 * nothing is held yet and sets the size, and OnCreate uploads image_, then lets a file texture
 * drop what it holds. The first HEADER_SIZE bytes decide between the image reader and PowerVR
 * data. Scripts reach it through load and loadFromBuffer, and serialization keeps only the path.
 */
#include "gfx/KAMOTexture.h"

#include "data/KAMODataBuffer.h"
#include "data/KAMOStream.h"
#include "gfx/KAMOImageCodecs.h"
#include "gfx/KAMOMultiTexture.h"
#include "script/KAMOLogMgr.h"
#include "util/RKByteStream.h"
#include "util/RKFileStream.h"
#include "util/RKFileSys.h"

namespace {

// PowerVR data that no image reader claims: an image file comes first.
bool isTextureData(const uint8_t* bytes, uint32_t count) {
  // PNG and JPEG are tested first, so an image whose bytes happen to carry the tag at offset 44
  // still goes to the image reader. The count is what PeekBytes returned, so a source shorter than
  // the header is never taken as PowerVR.
  return !kamo_is_png(bytes, count) && !kamo_is_jpeg(bytes, count) && KAMOTextureData::IsPowerVR(bytes, count);
}

}  // namespace

KAMOTexture::~KAMOTexture() {
  // The base's Clear would no longer reach this kind's hooks.
  Clear();
}

// It is reloadable while any source remains: a path to read again, or pixels or PowerVR bytes held
// in memory. After its upload, a file texture has only the path.
bool KAMOTexture::IsReloadable() { return !filename_.empty() || image_.HasBitmap() || !textureData_.IsEmpty(); }

void KAMOTexture::OnCreate() {
  // Texture data is never uploaded: no GL texture results, and the resource
  // ends not valid.
  if (image_.HasBitmap()) CreateTextureFromImage(image_);
  if (filename_.empty()) return;
  // The file gives them again whenever they are needed; a failed upload
  // keeps the pixels for the next try, while texture data is never uploaded.
  textureData_.Clear();
  if (IsValid()) image_.Clear();
}

void KAMOTexture::OnLoad() {
  // Only a file texture that holds nothing reads the file, so a retry after a failed upload reuses
  // the pixels still kept in image_.
  if (!filename_.empty() && !image_.HasBitmap() && textureData_.IsEmpty()) LoadFile();
  // The image's size wins over the PowerVR header; with neither, the size is left untouched.
  if (image_.HasBitmap()) {
    SetSize(image_.GetWidth(), image_.GetHeight());
  } else if (!textureData_.IsEmpty()) {
    SetSize(textureData_.GetWidth(), textureData_.GetHeight());
  }
}

void KAMOTexture::OnClear() {
  KAMOTextureBase::OnClear();
  filename_.clear();
  SetDebugName("");
  image_.Clear();
  textureData_.Clear();
}

void KAMOTexture::LoadFile() {
  RKFileStream file;
  if (!file.OpenRead(filename_.c_str())) {
    // An unopenable file leaves both image_ and textureData_ empty, so OnLoad sets no size.
    kamo_log(nullptr, KAMO_CouldNotOpenFile_S, filename_.c_str());
    return;
  }
  uint8_t header[KAMOTextureData::HEADER_SIZE];
  // The header is only peeked, so whichever reader runs sees the file from its first byte.
  if (!isTextureData(header, file.PeekBytes(header, sizeof header))) {
    image_.Load(file, transform_, filename_.c_str());
    return;
  }
  std::string error;
  // ReadWhole takes everything up to the end of the file, not only the length the header names; on
  // failure textureData_ stays empty.
  if (!textureData_.ReadWhole(file, error)) {
    kamo_log(nullptr, KAMOTexture_DataDropped_SS, filename_.c_str(), error.c_str());
  }
}

void KAMOTexture::LoadStream(RKStream& stream, uint32_t transform, const char* sourceName) {
  uint8_t header[KAMOTextureData::HEADER_SIZE];
  if (!isTextureData(header, stream.PeekBytes(header, sizeof header))) {
    image_.Load(stream, transform, sourceName);
    return;
  }
  std::string error;
  // Read stops at the length the header names. On failure nothing is kept, and Arm then clears the
  // texture.
  if (!textureData_.Read(stream, error)) kamo_log(nullptr, KAMOTexture_DataDropped_SS, sourceName, error.c_str());
}

void KAMOTexture::Arm(const char* debugName) {
  // When nothing was loaded, Clear replaces Reload, so a failed stream or buffer load leaves an
  // empty texture whose debug name is also cleared.
  if (!image_.HasBitmap() && textureData_.IsEmpty()) return Clear();
  SetDebugName(debugName ? debugName : "");
  Reload();
}

void KAMOTexture::Init(const KAMOImage& image, const char* debugName) {
  Clear();
  if (!image.HasBitmap()) return;
  image_.Copy(image);
  SetDebugName(debugName ? debugName : "");
  Reload();
}

void KAMOTexture::Init(const KAMOImage& image, int32_t x, int32_t y, int32_t width, int32_t height,
                       const char* debugName) {
  Clear();
  if (!image.HasBitmap() || width <= 0 || height <= 0) return;
  // image_ gets a fresh bitmap of exactly width by height in the source's formats. For example,
  // Init(image, 16, 8, 32, 32, name) gives a 32 by 32 texture whose origin holds source pixel (16,
  // 8).
  if (!image_.Init(uint32_t(width), uint32_t(height), image.GetColorFormat(), image.GetPixelFormat())) return;
  image_.CopyBits(image, x, y, 0, 0, width, height);
  SetDebugName(debugName ? debugName : "");
  Reload();
}

void KAMOTexture::Init(const char* filename, uint32_t transform, const char* debugName) {
  Clear();
  // A null or missing name leaves the texture cleared. The stored path is absolute, so later
  // reloads do not depend on the working directory.
  if (!filename || !kamo_check_file_exists(filename, nullptr)) return;
  filename_ = RKFileSys::GetAbsoluteFilePath(filename, true);
  SetDebugName(debugName ? debugName : filename_);
  transform_ = transform;
  Reload();
}

void KAMOTexture::Init(KAMODataBuffer& buffer, uint32_t transform, const char* debugName) {
  Clear();
  {
    // The lock is scoped to the read, so it ends before Arm runs.
    KAMODataBufferLock lock(buffer);
    RKByteStream bytes;
    bytes.SetBuffer(lock.Bytes(), lock.Size(), lock.Size());
    LoadStream(bytes, transform, debugName ? debugName : "(buffer)");
  }
  // Arm gets the caller's debugName, which may be null; the "(buffer)" fallback only names the
  // source in messages.
  Arm(debugName);
}

void KAMOTexture::Init(RKStream& stream, uint32_t transform, const char* debugName) {
  Clear();
  LoadStream(stream, transform, debugName ? debugName : "(stream)");
  Arm(debugName);
}

bool KAMOTexture::LoadFromLua(KAMOLuaState& state, int index) {
  // The index is made absolute because the transform and debug name are read at index + 1 and
  // index + 2, which would point elsewhere for a negative index.
  index = state.ToAbsoluteIndex(index);
  uint32_t transform = state.GetU32(index + 1, DEFAULT_TRANSFORM);
  const char* debugName = state.GetCString(index + 2, nullptr);
  int type = lua_type(state, index);
  if (type == LUA_TSTRING) {
    const char* path = state.GetPath(index, "");
    if (!path) return false;
    Init(path, transform, debugName);
    return true;
  }
  if (type != LUA_TUSERDATA) return false;
  // Candidates are tried in order: image, data buffer, stream. GetObject with false yields null on
  // a mismatch, so each type gets its turn.
  if (KAMOImage* image = state.GetObject<KAMOImage>(index, false)) {
    // The transform argument is not applied to an image source; its pixels are copied as they are.
    Init(*image, debugName ? debugName : "(texture from KAMOImage)");
    return true;
  }
  if (KAMODataBuffer* buffer = state.GetObject<KAMODataBuffer>(index, false)) {
    Init(*buffer, transform, debugName ? debugName : "(texture from KAMODataBuffer)");
    return true;
  }
  // A stream is read from its cursor on; a closed one loads nothing.
  if (KAMOStream* stream = state.GetObject<KAMOStream>(index, false)) {
    if (RKStream* bytes = stream->GetStream()) {
      Init(*bytes, transform, debugName ? debugName : "(texture from KAMOStream)");
    } else {
      Clear();
    }
    return true;
  }
  return false;
}

KAMOGfxState* KAMOTexture::AffirmTexture(KAMOLuaState& state, int index) {
  // Existing textures and multi-textures pass through unchanged; only other sources make a new
  // KAMOTexture.
  if (KAMOGfxState* texture = state.GetObject<KAMOTextureBase>(index, false)) return texture;
  if (KAMOGfxState* textures = state.GetObject<KAMOMultiTexture>(index, false)) return textures;
  KAMOTexture* texture = new KAMOTexture();
  if (texture->LoadFromLua(state, index)) return texture;
  // Only a source that LoadFromLua rejects deletes the new texture. A source it accepts but cannot
  // load, such as a missing file, still returns the empty texture.
  delete texture;
  return nullptr;
}

void KAMOTexture::SerializeState(KAMOLuaState& state, KAMOSerializer&) {
  // An image, buffer or stream texture has no filename and saves an empty path, which
  // DeserializeState skips, so such a texture comes back empty.
  std::string path = filename_.empty() ? "" : RKFileSys::GetRelativePath(filename_.c_str());
  state.PushString(path);
  lua_setfield(state, -2, "mPath");
}

void KAMOTexture::DeserializeState(KAMOLuaState& state, KAMODeserializer&) {
  state.PushField(-1, "mPath");
  const char* path = state.GetPath(-1, "");
  // The transform is not saved, so a restored texture always uses DEFAULT_TRANSFORM.
  if (path && *path) Init(path, DEFAULT_TRANSFORM, nullptr);
  state.PopValues(1);
}

// --- Script methods ---

void KAMOTexture::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOTextureBase::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"load", &_load},
      {"loadFromBuffer", &_loadFromBuffer},
      {nullptr, nullptr},
  };
  // With a null name, luaL_register adds the methods to the table on top, after the base's, so a
  // method with the same name here would replace the base one.
  luaL_register(state, nullptr, methods);
}

// load(source, transform = TRUECOLOR + PREMULTIPLY_ALPHA, debugName): a
// file name, a KAMOImage, a data buffer or a stream
int KAMOTexture::_load(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTexture, "U")
  self->LoadFromLua(state, 2);
  return 0;
}

// loadFromBuffer(data buffer, transform = TRUECOLOR + PREMULTIPLY_ALPHA,
// debugName): load with a data buffer; anything else is reported as a bad
// cast and changes nothing
int KAMOTexture::_loadFromBuffer(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTexture, "UU")
  auto* buffer = state.GetObject<KAMODataBuffer>(2, true);
  if (!buffer) return 0;
  self->Init(*buffer, state.GetU32(3, DEFAULT_TRANSFORM), state.GetCString(4, "(texture from KAMODataBuffer)"));
  return 0;
}
