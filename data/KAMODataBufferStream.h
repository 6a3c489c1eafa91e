#pragma once

#include "data/KAMODataBuffer.h"
#include "data/KAMOStream.h"
#include "script/KAMORetainedPtr.h"

// A script stream over the bytes of a data buffer: reads stop at the
// buffer's size and writes never grow it. Every access takes the buffer's
// lock and works on its bytes of the moment, so the buffer may be refilled
// (by the main thread or a task thread) while the stream is open; the
// stream keeps the buffer alive.
class KAMODataBufferStream : public KAMOStream {
  KAMO_LUA_FACTORY_CLASS(KAMODataBufferStream)

 public:
  ~KAMODataBufferStream() override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Closes first; false (and closed) without a buffer.
  bool Open(KAMODataBuffer* buffer);
  void Close();

 private:
  class BufferBytes : public RKStream {
   public:
    void SetBuffer(KAMODataBuffer* buffer) {
      buffer_ = buffer;
      cursor_ = 0;
    }
    uint32_t GetCapabilities() override { return buffer_ ? CAN_READ | CAN_WRITE | CAN_SEEK : 0; }
    uint32_t GetCursor() override { return cursor_; }
    uint32_t GetLength() override { return buffer_ ? buffer_->GetSize() : 0; }
    uint32_t ReadBytes(void* buffer, uint32_t size) override;
    int32_t SetCursor(uint32_t offset) override {
      cursor_ = offset;
      return 0;
    }
    uint32_t WriteBytes(const void* buffer, uint32_t size) override;

   private:
    KAMODataBuffer* buffer_ = nullptr;
    uint32_t cursor_ = 0;
  };

  static int _close(lua_State* L);
  static int _open(lua_State* L);

  BufferBytes bytes_;
  KAMORetainedPtr<KAMODataBuffer> buffer_;
};
