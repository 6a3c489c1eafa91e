/*
 * Adapts a data buffer to the script stream interface: Open retains the buffer and points the
 * inner BufferBytes at it with the cursor at 0, and Close undoes both. Each read or write takes
 * the buffer's lock and is clamped to the bytes the buffer holds at that moment.
 */
#include "data/KAMODataBufferStream.h"

#include <algorithm>
#include <cstring>

uint32_t KAMODataBufferStream::BufferBytes::ReadBytes(void* buffer, uint32_t size) {
  if (!buffer_ || !buffer || size == 0) return 0;
  KAMODataBufferLock lock(*buffer_);
  // A cursor set past the end, or a buffer shrunk since, reads 0 bytes; with size 10 and cursor 8,
  // asking for 5 bytes reads 2.
  if (cursor_ >= lock.Size()) return 0;
  uint32_t count = std::min(size, lock.Size() - cursor_);
  std::memcpy(buffer, lock.Bytes() + cursor_, count);
  cursor_ += count;
  return count;
}

uint32_t KAMODataBufferStream::BufferBytes::WriteBytes(const void* buffer, uint32_t size) {
  if (!buffer_ || !buffer || size == 0) return 0;
  KAMODataBufferLock lock(*buffer_);
  // Writes only overwrite in place: with size 10 and cursor 8, writing 5 bytes stores 2 and the
  // buffer stays 10 bytes.
  if (cursor_ >= lock.Size()) return 0;
  uint32_t count = std::min(size, lock.Size() - cursor_);
  std::memcpy(lock.Bytes() + cursor_, buffer, count);
  cursor_ += count;
  return count;
}

KAMODataBufferStream::~KAMODataBufferStream() { Close(); }

void KAMODataBufferStream::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOStream::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {{"close", &_close}, {"open", &_open}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

bool KAMODataBufferStream::Open(KAMODataBuffer* buffer) {
  Close();
  if (!buffer) return false;
  buffer_.Set(*this, buffer);
  bytes_.SetBuffer(buffer);
  SetStream(&bytes_);
  return true;
}

void KAMODataBufferStream::Close() {
  // The stream is detached before the retained buffer is released, so no read or write reaches the
  // buffer after it is let go.
  SetStream(nullptr);
  bytes_.SetBuffer(nullptr);
  buffer_.Set(*this, nullptr);
}

// close()
int KAMODataBufferStream::_close(lua_State* L) {
  KAMO_LUA_SETUP(KAMODataBufferStream, "U")
  self->Close();
  return 0;
}

// open(buffer) -> true; nothing when buffer is not a data buffer (the
// stream is closed all the same)
int KAMODataBufferStream::_open(lua_State* L) {
  KAMO_LUA_SETUP(KAMODataBufferStream, "UU")
  self->Close();
  KAMODataBuffer* buffer = state.GetObject<KAMODataBuffer>(2, true);
  if (!buffer) return 0;
  state.PushBoolean(self->Open(buffer));
  return 1;
}
