/*
 * Gives scripts a stream backed by growable memory: Open clears and reserves the memory, then
 * makes it the active stream; Close detaches it before clearing it. GetString copies out every
 * byte while leaving the cursor where it was, and the script methods forward to these calls.
 */
#include "data/KAMOMemStream.h"

#include "data/KAMODataConversion.h"
#include "script/KAMOLogMgr.h"

void KAMOMemStream::RegisterClassTable(KAMOLuaState& state) {
  KAMOStream::RegisterClassTable(state);
  state.SetFields({{"DEFAULT_CHUNK_SIZE", DEFAULT_CHUNK_SIZE}});
}

void KAMOMemStream::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOStream::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"close", &_close}, {"getString", &_getString}, {"open", &_open}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

bool KAMOMemStream::Open(uint32_t reserve, uint32_t chunkSize, KAMOLuaState* state) {
  // Closing first means every refusal below leaves the stream closed, not holding old data.
  Close();
  if (chunkSize == 0) return false;
  constexpr size_t limit = KAMODataConversion::MAX_DATA_SIZE;
  if (reserve > limit) {
    kamo_log(state, KAMOMemStream_ReserveRefused_FF, static_cast<double>(reserve), static_cast<double>(limit));
    return false;
  }
  memory_.ClearWithChunkSize(chunkSize);
  // If the reservation fails, the memory is cleared and the stream is never attached.
  if (!memory_.Reserve(reserve)) {
    memory_.Clear();
    return false;
  }
  SetStream(&memory_);
  return true;
}

void KAMOMemStream::Close() {
  // The stream is detached before its memory is cleared.
  SetStream(nullptr);
  memory_.Clear();
}

std::string KAMOMemStream::GetString() {
  std::string bytes(memory_.GetLength(), '\0');
  if (bytes.empty()) return bytes;
  uint32_t cursor = memory_.GetCursor();
  // Reading starts at byte 0 whatever the cursor; the saved cursor is restored after.
  memory_.SetCursor(0);
  // Shrinks to the count actually read if fewer bytes came back than the length promised.
  bytes.resize(memory_.ReadBytes(&bytes[0], static_cast<uint32_t>(bytes.size())));
  memory_.SetCursor(cursor);
  return bytes;
}

// close()
int KAMOMemStream::_close(lua_State* L) {
  KAMO_LUA_SETUP(KAMOMemStream, "U")
  self->Close();
  return 0;
}

// getString() -> every byte; nothing when empty
int KAMOMemStream::_getString(lua_State* L) {
  KAMO_LUA_SETUP(KAMOMemStream, "U")
  std::string bytes = self->GetString();
  if (bytes.empty()) return 0;
  state.PushString(bytes);
  return 1;
}

// open(reserve = 0, chunkSize = DEFAULT_CHUNK_SIZE) -> whether it is open
int KAMOMemStream::_open(lua_State* L) {
  KAMO_LUA_SETUP(KAMOMemStream, "U")
  state.PushBoolean(self->Open(state.GetU32(2, 0), state.GetU32(3, DEFAULT_CHUNK_SIZE), &state));
  return 1;
}
