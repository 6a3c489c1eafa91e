#pragma once

#include <string>

#include "data/KAMOStream.h"
#include "util/RKMemStream.h"

// A script stream over growable memory.
class KAMOMemStream : public KAMOStream {
  KAMO_LUA_FACTORY_CLASS(KAMOMemStream)

 public:
  static constexpr uint32_t DEFAULT_CHUNK_SIZE = RKMemStream::DEFAULT_CHUNK_SIZE;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Empty, with room for reserve bytes; false (and closed) for a chunk size
  // of 0, a reserve beyond MAX_DATA_SIZE (logged) or when the memory cannot
  // be had. The bytes themselves are allocated as they are written.
  bool Open(uint32_t reserve, uint32_t chunkSize, KAMOLuaState* state = nullptr);
  void Close();
  // Every byte, the cursor left where it was.
  std::string GetString();

 private:
  static int _close(lua_State* L);
  static int _getString(lua_State* L);
  static int _open(lua_State* L);

  RKMemStream memory_;
};
