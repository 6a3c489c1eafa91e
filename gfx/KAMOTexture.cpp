#include "gfx/KAMOTexture.h"

#include "data/KAMODataBuffer.h"
#include "data/KAMOStream.h"
#include "gfx/KAMOMultiTexture.h"
#include "script/KAMOLogMgr.h"
#include "util/RKFileSys.h"

KAMOTexture::~KAMOTexture() {
  // The base's Clear would no longer reach this kind's hooks.
  Clear();
}

bool KAMOTexture::IsReloadable() { return !filename_.empty() || image_.HasBitmap(); }

void KAMOTexture::OnCreate() {
  if (image_.HasBitmap()) CreateTextureFromImage(image_);
  // The file gives the pixels again whenever they are needed; a failed
  // upload keeps them for the next try.
  if (!filename_.empty() && IsValid()) image_.Clear();
}

void KAMOTexture::OnLoad() {
  if (!filename_.empty() && !image_.HasBitmap()) image_.Load(filename_.c_str(), transform_);
  if (image_.HasBitmap()) SetSize(image_.GetWidth(), image_.GetHeight());
}

void KAMOTexture::OnClear() {
  KAMOTextureBase::OnClear();
  filename_.clear();
  SetDebugName("");
  image_.Clear();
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
  if (!image_.Init(uint32_t(width), uint32_t(height), image.GetColorFormat(), image.GetPixelFormat())) return;
  image_.CopyBits(image, x, y, 0, 0, width, height);
  SetDebugName(debugName ? debugName : "");
  Reload();
}

void KAMOTexture::Init(const char* filename, uint32_t transform, const char* debugName) {
  Clear();
  if (!filename || !kamo_check_file_exists(filename, nullptr)) return;
  filename_ = RKFileSys::GetAbsoluteFilePath(filename, true);
  SetDebugName(debugName ? debugName : filename_);
  transform_ = transform;
  Reload();
}

void KAMOTexture::Init(KAMODataBuffer& buffer, uint32_t transform, const char* debugName) {
  Clear();
  {
    KAMODataBufferLock lock(buffer);
    image_.Load(lock.Bytes(), lock.Size(), transform, debugName ? debugName : "(buffer)");
  }
  if (!image_.HasBitmap()) return Clear();
  SetDebugName(debugName ? debugName : "");
  Reload();
}

void KAMOTexture::Init(RKStream& stream, uint32_t transform, const char* debugName) {
  Clear();
  image_.Load(stream, transform, debugName ? debugName : "(stream)");
  if (!image_.HasBitmap()) return Clear();
  SetDebugName(debugName ? debugName : "");
  Reload();
}

bool KAMOTexture::LoadFromLua(KAMOLuaState& state, int index) {
  index = state.ToAbsoluteIndex(index);
  uint32_t transform = state.GetU32(index + 1, DEFAULT_TRANSFORM);
  const char* debugName = state.GetCString(index + 2, nullptr);
  int type = lua_type(state, index);
  if (type == LUA_TSTRING) {
    Init(lua_tostring(state, index), transform, debugName);
    return true;
  }
  if (type != LUA_TUSERDATA) return false;
  if (KAMOImage* image = state.GetObject<KAMOImage>(index, false)) {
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
  if (KAMOGfxState* texture = state.GetObject<KAMOTextureBase>(index, false)) return texture;
  if (KAMOGfxState* textures = state.GetObject<KAMOMultiTexture>(index, false)) return textures;
  KAMOTexture* texture = new KAMOTexture();
  if (texture->LoadFromLua(state, index)) return texture;
  delete texture;
  return nullptr;
}

void KAMOTexture::SerializeState(KAMOLuaState& state, KAMOSerializer&) {
  std::string path = filename_.empty() ? "" : RKFileSys::GetRelativePath(filename_.c_str());
  state.PushString(path);
  lua_setfield(state, -2, "mPath");
}

void KAMOTexture::DeserializeState(KAMOLuaState& state, KAMODeserializer&) {
  std::string path = state.GetFieldString(-1, "mPath", "");
  if (!path.empty()) Init(path.c_str(), DEFAULT_TRANSFORM, nullptr);
}

// --- Script methods ---

void KAMOTexture::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOTextureBase::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"load", &_load},
      {"loadFromBuffer", &_loadFromBuffer},
      {nullptr, nullptr},
  };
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
