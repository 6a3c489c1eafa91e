#pragma once

#include <cstdint>
#include <memory>

#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaObject.h"
#include "script/KAMORetainedPtr.h"
#include "util/RKBox.h"
#include "util/RKByteStream.h"

class KAMOVertexFormat;

// A block of vertex bytes that scripts fill value by value, laid out by a
// vertex format. The bytes stay in main memory: meshes point the format's
// attributes at them and draw them where they lie. Writes go through a byte
// stream over the reserved storage, so writing past the reservation drops
// the excess; the vertices are the whole vertices written so far.
//
//   local vb = KAMOVertexBuffer.new()
//   vb:setFormat(format); vb:reserveVerts(3)
//   vb:writeFloat(0, 0); vb:writeColor32(1, 0, 0, 1) ... vb:bless()
class KAMOVertexBuffer : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOVertexBuffer)

 public:
  KAMOVertexBuffer() = default;
  ~KAMOVertexBuffer() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Makes the format and the bytes the device's vertex source; false without
  // a format or without reserved bytes.
  bool Bind();
  // Whole vertices written; 0 without a format.
  uint32_t GetVertexCount() const;
  // A format is set and something was written.
  bool IsValid() const;
  // Frees the bytes and releases the format.
  void Clear();

  // Frees the old bytes and reserves this many (none for 0); false, with a
  // logged message, when they cannot be had.
  bool Reserve(uint64_t bytes);
  // Reserve for count vertices of the format; nothing without a format.
  bool ReserveVerts(uint64_t count);
  // Writing starts again at the first byte.
  void Reset();
  void SetFormat(KAMOVertexFormat* format) { format_.Set(*this, format); }
  KAMOVertexFormat* GetFormat() const { return format_.Get(); }
  // The bounds of the coordinates written so far (all 0 when the format has
  // none to read).
  void Bless();
  const RKBox& GetBounds() const { return bounds_; }

  // Reservations above this many bytes are refused.
  static constexpr uint64_t MAX_BYTES = uint64_t{1} << 28;

  uint32_t GetReservedBytes() const { return stream_.GetCapacity(); }
  uint32_t GetWrittenBytes() const { return stream_.GetLength(); }
  // Copies at most what is left of the reservation; the bytes copied.
  uint32_t Write(const void* data, uint32_t size) { return stream_.WriteBytes(data, size); }

 private:
  static int _bless(lua_State* L);
  static int _release(lua_State* L);
  static int _reserve(lua_State* L);
  static int _reserveVerts(lua_State* L);
  static int _reset(lua_State* L);
  static int _setFormat(lua_State* L);
  static int _writeColor32(lua_State* L);
  static int _writeFloat(lua_State* L);
  static int _writeInt8(lua_State* L);
  static int _writeInt16(lua_State* L);
  static int _writeInt32(lua_State* L);

  KAMORetainedPtr<KAMOVertexFormat> format_;
  std::unique_ptr<uint8_t[]> bytes_;
  // Its length is the bytes written; reading it does not move it.
  mutable RKByteStream stream_;
  RKBox bounds_{};
};
