#include "gfx/KAMOIndexBuffer.h"

#include <algorithm>
#include <new>

#include "gfx/KAMOGfxDevice.h"
#include "gfx/RGL.h"
#include "script/KAMOLogMgr.h"

KAMOIndexBuffer::~KAMOIndexBuffer() { Clear(); }

bool KAMOIndexBuffer::Reserve(uint64_t count) {
  Clear();
  count_ = 0;
  if (count != 0) {
    if (count <= MAX_INDICES) indices_.reset(new (std::nothrow) uint16_t[count]());
    if (!indices_) {
      kamo_log(nullptr, KAMOIndexBuffer_ReserveRefused_F, static_cast<double>(count));
      return false;
    }
    count_ = static_cast<uint32_t>(count);
  }
  Reload();
  return true;
}

void KAMOIndexBuffer::SetIndex(uint32_t position, uint16_t value) {
  if (position < count_ && indices_) indices_[position] = value;
}

void KAMOIndexBuffer::OnBind() {
  if (buffer_) rglBindBuffer(RGL_ELEMENT_ARRAY_BUFFER, buffer_);
}

void KAMOIndexBuffer::OnClear() { indices_.reset(); }

void KAMOIndexBuffer::OnCreate() {
  if (!indices_) return;
  buffer_ = rglCreateBuffer();
  if (!buffer_) return;
  rglBindBuffer(RGL_ELEMENT_ARRAY_BUFFER, buffer_);
  rglBufferData(RGL_ELEMENT_ARRAY_BUFFER, size_t{count_} * 2, indices_.get(), usage_);
  uploadedCount_ = count_;
  uploadedMax_ = count_ ? *std::max_element(indices_.get(), indices_.get() + count_) : 0;
}

void KAMOIndexBuffer::OnDestroy() {
  if (!buffer_) return;
  // Deleted at once while the context lives; without one it went with it.
  if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) device->PushDeleter(KAMOGfxDevice::DELETE_BUFFER, buffer_);
  OnInvalidate();
}

void KAMOIndexBuffer::OnInvalidate() {
  buffer_ = 0;
  uploadedCount_ = 0;
  uploadedMax_ = 0;
}

// --- Script methods ---

void KAMOIndexBuffer::RegisterInstanceMethods(KAMOLuaState& state) {
  // The resource's getAge and softRelease are not offered here.
  KAMOGfxState::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"release", &_release},
      {"reserve", &_reserve},
      {"setIndex", &_setIndex},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// release(): the GL buffer and the indices go
int KAMOIndexBuffer::_release(lua_State* L) {
  KAMO_LUA_SETUP(KAMOIndexBuffer, "U")
  self->Clear();
  return 0;
}

// reserve(count = 0): count indices, all 0, uploaded at the next bind
int KAMOIndexBuffer::_reserve(lua_State* L) {
  KAMO_LUA_SETUP(KAMOIndexBuffer, "UN")
  double count = state.GetDouble(2, 0.0);
  self->Reserve(count > 0.0 ? (count >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(count)) : 0);
  return 0;
}

// setIndex(position = 1, vertex = 1): both counted from 1; the vertex number
// is kept as its low 16 bits after the shift, so 0 stores 65535
int KAMOIndexBuffer::_setIndex(lua_State* L) {
  KAMO_LUA_SETUP(KAMOIndexBuffer, "UNN")
  self->SetIndex(state.GetU32(2, 1) - 1, static_cast<uint16_t>(state.GetU32(3, 1) - 1));
  return 0;
}
