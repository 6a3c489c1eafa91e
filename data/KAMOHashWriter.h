#pragma once

#include <memory>
#include <string>

#include "data/KAMOStreamReader.h"
#include "util/RKHashWriter.h"

// A script stream that computes a checksum or digest, optionally as an
// HMAC, of everything written through it, passing the bytes on to an
// optional target stream. close finishes the hash and keeps it, so the
// getters work until the next open.
class KAMOHashWriter : public KAMOStreamFilter {
  KAMO_LUA_FACTORY_CLASS(KAMOHashWriter)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Starts a new hash; target may be null (every byte then counts as written).
  bool OpenWriter(std::unique_ptr<RKHashWriter> hash, KAMOStream* target, KAMOLuaState* state = nullptr);
  // Null until the first open.
  RKHashWriter* GetHashWriter() const { return static_cast<RKHashWriter*>(GetFilter()); }
  // Finishes the hash (twice changes nothing); writes then reach nothing.
  void Finish();
  std::string GetHashHex();

 private:
  template <typename Hash>
  static int _open(lua_State* L);
  template <uint32_t Mode>
  static int _openCRC32(lua_State* L);
  static int _close(lua_State* L);
  static int _getChecksum(lua_State* L);
  static int _getHash(lua_State* L);
  static int _getHashBase64(lua_State* L);
  static int _getHashHex(lua_State* L);
  static int _setHMACKey(lua_State* L);
};
