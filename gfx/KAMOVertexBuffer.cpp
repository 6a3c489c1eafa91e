#include "gfx/KAMOVertexBuffer.h"

#include <new>

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOVertexFormat.h"
#include "script/KAMOLogMgr.h"

KAMOVertexBuffer::~KAMOVertexBuffer() { Clear(); }

bool KAMOVertexBuffer::Bind() {
  KAMOVertexFormat* format = format_.Get();
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!format || !bytes_ || !device) return false;
  device->SetVertexFormat(*format, bytes_.get());
  return true;
}

uint32_t KAMOVertexBuffer::GetVertexCount() const {
  KAMOVertexFormat* format = format_.Get();
  if (!format || format->GetVertexSize() == 0) return 0;
  return stream_.GetLength() / format->GetVertexSize();
}

bool KAMOVertexBuffer::IsValid() const { return format_.Get() && stream_.GetLength() != 0; }

void KAMOVertexBuffer::Clear() {
  // The device may still point at the bytes: it forgets them first.
  if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) device->ForgetVertexData(bytes_.get());
  bytes_.reset();
  stream_.SetBuffer(nullptr, 0, 0);
  format_.Set(*this, nullptr);
}

bool KAMOVertexBuffer::Reserve(uint64_t bytes) {
  if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) device->ForgetVertexData(bytes_.get());
  bytes_.reset();
  stream_.SetBuffer(nullptr, 0, 0);
  if (bytes == 0) return true;
  if (bytes <= MAX_BYTES) bytes_.reset(new (std::nothrow) uint8_t[bytes]());
  if (!bytes_) {
    kamo_log(nullptr, KAMOVertexBuffer_ReserveRefused_F, static_cast<double>(bytes));
    return false;
  }
  stream_.SetBuffer(bytes_.get(), static_cast<uint32_t>(bytes), 0);
  return true;
}

bool KAMOVertexBuffer::ReserveVerts(uint64_t count) {
  KAMOVertexFormat* format = format_.Get();
  if (!format) return false;
  // Counts too large to multiply are refused like any other beyond the limit.
  return Reserve(count > MAX_BYTES ? UINT64_MAX : count * format->GetVertexSize());
}

void KAMOVertexBuffer::Reset() { stream_.SetBuffer(bytes_.get(), stream_.GetCapacity(), 0); }

void KAMOVertexBuffer::Bless() {
  bounds_.Init(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  KAMOVertexFormat* format = format_.Get();
  if (!format) return;
  RKBox box;
  if (format->ComputeBounds(bytes_.get(), stream_.GetLength(), box)) bounds_ = box;
}

// --- Script methods ---

void KAMOVertexBuffer::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"bless", &_bless},
      {"release", &_release},
      {"reserve", &_reserve},
      {"reserveVerts", &_reserveVerts},
      {"reset", &_reset},
      {"setFormat", &_setFormat},
      {"writeColor32", &_writeColor32},
      {"writeFloat", &_writeFloat},
      {"writeInt8", &_writeInt8},
      {"writeInt16", &_writeInt16},
      {"writeInt32", &_writeInt32},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

namespace {

// A count argument: negative or fractional values as 0 and the integer part;
// above what 64 bits hold, the most (the reservation then refuses it).
uint64_t sizeArg(KAMOLuaState& state, int index) {
  double value = state.GetDouble(index, 0.0);
  if (!(value > 0.0)) return 0;
  return value >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(value);
}

// Writes every argument from the second on as one T made by convert.
template <typename T, typename Convert>
void writeEach(KAMOLuaState& state, KAMOVertexBuffer& buffer, Convert convert) {
  for (int i = 2, top = lua_gettop(state); i <= top; ++i) {
    T value = convert(i);
    buffer.Write(&value, sizeof value);
  }
}

}  // namespace

// bless(): the bounds of the coordinates written so far
int KAMOVertexBuffer::_bless(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexBuffer, "U")
  self->Bless();
  return 0;
}

// release(): frees the bytes and drops the format
int KAMOVertexBuffer::_release(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexBuffer, "U")
  self->Clear();
  return 0;
}

// reserve(bytes = 0): new storage, nothing written
int KAMOVertexBuffer::_reserve(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexBuffer, "UN")
  self->Reserve(sizeArg(state, 2));
  return 0;
}

// reserveVerts(count = 0): storage for count vertices of the format
int KAMOVertexBuffer::_reserveVerts(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexBuffer, "UN")
  self->ReserveVerts(sizeArg(state, 2));
  return 0;
}

// reset(): writing starts again at the first byte
int KAMOVertexBuffer::_reset(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexBuffer, "U")
  self->Reset();
  return 0;
}

// setFormat(format or nil): an object of another class is reported and
// removes the format
int KAMOVertexBuffer::_setFormat(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexBuffer, "U")
  self->SetFormat(state.GetObject<KAMOVertexFormat>(2, !lua_isnoneornil(L, 2)));
  return 0;
}

// writeColor32(r = 1, g = 1, b = 1, a = 1): four bytes, red first
int KAMOVertexBuffer::_writeColor32(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexBuffer, "U")
  uint8_t rgba[4];
  for (int i = 0; i < 4; ++i) {
    double value = state.GetDouble(2 + i, 1.0) * 255.0;
    // Truncated; out of the byte's range it keeps the low byte of the integer.
    rgba[i] = static_cast<uint8_t>(value > -2147483649.0 && value < 2147483648.0 ? static_cast<int32_t>(value) : 0);
  }
  self->Write(rgba, sizeof rgba);
  return 0;
}

// writeFloat(...): each value as a 4-byte float (0 for a non-number)
int KAMOVertexBuffer::_writeFloat(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexBuffer, "U")
  writeEach<float>(state, *self, [&](int i) { return state.GetFloat(i, 0.0f); });
  return 0;
}

// writeInt8(...): each value's low byte
int KAMOVertexBuffer::_writeInt8(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexBuffer, "U")
  writeEach<uint8_t>(state, *self, [&](int i) { return static_cast<uint8_t>(state.GetInt(i, 0)); });
  return 0;
}

// writeInt16(...): each value's low 16 bits
int KAMOVertexBuffer::_writeInt16(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexBuffer, "U")
  writeEach<uint16_t>(state, *self, [&](int i) { return static_cast<uint16_t>(state.GetInt(i, 0)); });
  return 0;
}

// writeInt32(...): each value as a signed 32-bit integer
int KAMOVertexBuffer::_writeInt32(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexBuffer, "U")
  writeEach<int32_t>(state, *self, [&](int i) { return state.GetInt(i, 0); });
  return 0;
}
