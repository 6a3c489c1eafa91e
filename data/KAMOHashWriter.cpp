/*
 * Wraps a hash writer as a script stream: an open call builds one algorithm's writer, attaches it
 * ahead of an optional target stream and makes it this stream, so script writes pass through the
 * hash. Close or GetHashHex finishes it, and the getters read the result from the same writer
 * until the next open replaces it.
 */
#include "data/KAMOHashWriter.h"

#include <cstdio>

#include "util/RKHashWriterChecksum.h"
#include "util/RKHashWriterDigest.h"
#include "util/RKHashWriterWhirlpool.h"
#include "util/RKString.h"

void KAMOHashWriter::RegisterInstanceMethods(KAMOLuaState& state) {
  // Base stream methods come first, so any same-named entry registered after them here, such as
  // close, takes their place.
  KAMOStream::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"close", &_close},
      {"getChecksum", &_getChecksum},
      {"getHash", &_getHash},
      {"getHashBase64", &_getHashBase64},
      {"getHashHex", &_getHashHex},
      {"openAdler32", &_open<RKHashWriterAdler32>},
      {"openCRC32", &_openCRC32<RKHashWriterCRC32::MODE_CRC32>},
      {"openCRC32b", &_openCRC32<RKHashWriterCRC32::MODE_CRC32B>},
      {"openMD5", &_open<RKHashWriterMD5>},
      {"openSHA1", &_open<RKHashWriterSHA1>},
      {"openSHA224", &_open<RKHashWriterSHA224>},
      {"openSHA256", &_open<RKHashWriterSHA256>},
      {"openSHA384", &_open<RKHashWriterSHA384>},
      {"openSHA512", &_open<RKHashWriterSHA512>},
      {"openWhirlpool", &_open<RKHashWriterWhirlpool>},
      {"setHMACKey", &_setHMACKey},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

bool KAMOHashWriter::OpenWriter(std::unique_ptr<RKHashWriter> hash, KAMOStream* target, KAMOLuaState* state) {
  // The raw pointer is taken before ownership moves into Attach, since hash is empty afterwards.
  RKHashWriter* writer = hash.get();
  RKStream* link = Attach(target, std::move(hash), state);
  // The writer becomes this stream only after it opens over the link; on failure false is returned
  // and SetStream is not called.
  if (!writer->Open(link)) return false;
  SetStream(writer);
  return true;
}

void KAMOHashWriter::Finish() {
  if (RKHashWriter* hash = GetHashWriter()) hash->Close();
}

std::string KAMOHashWriter::GetHashHex() {
  // Finishing first means the digest is complete before its bytes are read.
  Finish();
  RKHashWriter* hash = GetHashWriter();
  std::string text;
  if (!hash) return text;
  const uint8_t* digest = hash->GetHash();
  for (uint32_t i = 0; i < hash->GetHashSize(); ++i) {
    char pair[3];
    // Each byte becomes two lower-case digits (byte 10 gives "0a"); pair holds three chars for the
    // terminating zero.
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    text += pair;
  }
  return text;
}

// openMD5(target) and the other algorithms -> true
template <typename Hash>
int KAMOHashWriter::_open(lua_State* L) {
  KAMO_LUA_SETUP(KAMOHashWriter, "U")
  KAMOStream* target = state.GetObject<KAMOStream>(2, true);
  state.PushBoolean(self->OpenWriter(std::make_unique<Hash>(), target, &state));
  return 1;
}

// openCRC32(target), openCRC32b(target) -> true
template <uint32_t Mode>
int KAMOHashWriter::_openCRC32(lua_State* L) {
  KAMO_LUA_SETUP(KAMOHashWriter, "U")
  KAMOStream* target = state.GetObject<KAMOStream>(2, true);
  auto hash = std::make_unique<RKHashWriterCRC32>();
  // The mode is set before OpenWriter opens the writer.
  hash->SetMode(Mode);
  state.PushBoolean(self->OpenWriter(std::move(hash), target, &state));
  return 1;
}

// close(): finishes the hash, which the getters then give
int KAMOHashWriter::_close(lua_State* L) {
  KAMO_LUA_SETUP(KAMOHashWriter, "U")
  self->Finish();
  return 0;
}

// getChecksum() -> the 32-bit checksum so far (0 for digests); nothing
// before the first open
int KAMOHashWriter::_getChecksum(lua_State* L) {
  KAMO_LUA_SETUP(KAMOHashWriter, "U")
  RKHashWriter* hash = self->GetHashWriter();
  // Does not finish the hash, so the value reflects the bytes written up to now.
  if (!hash) return 0;
  state.PushU32(hash->GetChecksum());
  return 1;
}

// getHash() -> the digest bytes; nothing before the first open
int KAMOHashWriter::_getHash(lua_State* L) {
  KAMO_LUA_SETUP(KAMOHashWriter, "U")
  RKHashWriter* hash = self->GetHashWriter();
  if (!hash) return 0;
  // Unlike getHashHex, this does not finish the hash first.
  lua_pushlstring(L, reinterpret_cast<const char*>(hash->GetHash()), hash->GetHashSize());
  return 1;
}

// getHashBase64() -> the digest as Base64; nothing before the first open
int KAMOHashWriter::_getHashBase64(lua_State* L) {
  KAMO_LUA_SETUP(KAMOHashWriter, "U")
  RKHashWriter* hash = self->GetHashWriter();
  if (!hash) return 0;
  RKString text;
  text.Base64Encode(hash->GetHash(), hash->GetHashSize());
  state.PushString(text);
  return 1;
}

// getHashHex() -> the finished digest as lower-case hexadecimal; nothing
// before the first open
int KAMOHashWriter::_getHashHex(lua_State* L) {
  KAMO_LUA_SETUP(KAMOHashWriter, "U")
  if (!self->GetHashWriter()) return 0;
  state.PushString(self->GetHashHex());
  return 1;
}

// setHMACKey(key): makes the hash an HMAC; right after open only
int KAMOHashWriter::_setHMACKey(lua_State* L) {
  KAMO_LUA_SETUP(KAMOHashWriter, "US")
  RKHashWriter* hash = self->GetHashWriter();
  size_t length = 0;
  const char* key = lua_tolstring(L, 2, &length);
  // A key that is not a string or whose length exceeds 32 bits is ignored.
  if (hash && key && length <= UINT32_MAX) hash->SetHMACKey(key, static_cast<uint32_t>(length));
  return 0;
}
