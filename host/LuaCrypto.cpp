/*
 * Gives Lua scripts OpenSSL message digests, HMACs and the random generator, as a `crypto` table
 * with `evp`, `hmac` and `rand` subtables. The one-shot `digest` functions build a digest type and
 * a context, feed one string and push the result. The `new` functions return a userdata object
 * instead; `update` feeds its context, and its `digest` method finishes a copy, so the object can
 * take more data. Digest names pass through checkDigestType and fetchDigest, and OpenSSL's legacy
 * provider is loaded only for a name the default providers cannot serve. luaopen_crypto must run
 * before any object is made, because newDigestObject and pushHmacObject look up their metatables
 * in the registry by these names.
 */
#include "host/LuaCrypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "util/RKHeap.h"

namespace {

// Registry keys of the two metatables; luaL_checkudata matches objects against them, and
// __tostring prints them.
constexpr const char* kEvpName = "crypto.evp";
constexpr const char* kHmacName = "crypto.hmac";
// Stored as __metatable, so getmetatable on an object returns this string and setmetatable on it
// raises an error.
constexpr const char* kHiddenMetatable = "LuaCrypto: you're not allowed to get this metatable";

// Userdata behind a digest object; ctx is null once __gc has run, which the method checks detect.
struct DigestObject {
  EVP_MD_CTX* ctx;
  // Kept because EVP_MD_CTX_reset wipes the context's type, so reset has to initialise it again
  // with this.
  EVP_MD* md;  // our own reference, for reset and clone
};

// Userdata behind an HMAC object; the context holds the key and digest type, so nothing else is
// stored.
struct HmacObject {
  EVP_MAC_CTX* ctx;
};

using MdPtr = std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using MacCtxPtr = std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)>;

// Frees with rk_free, matching the rk_malloc buffer randBytes uses for large counts.
struct HeapDeleter {
  void operator()(unsigned char* p) const { rk_free(p); }
};

// --- errors and results ---

// The text of libcrypto's oldest queued error; the queue is cleared.
void libraryErrorText(char* text, size_t size, const char* fallback) {
  // ERR_get_error pops the oldest entry only; the clear below drops the rest, so they cannot turn
  // up in a later message.
  unsigned long code = ERR_get_error();
  if (code) {
    ERR_error_string_n(code, text, size);
  } else {
    std::snprintf(text, size, "%s", fallback);
  }
  ERR_clear_error();
}

// Raises a script error; does not return.
void raiseLibraryError(lua_State* L, const char* what) {
  // Message and library text are joined into the Lua error, e.g. "digest failed: <libcrypto
  // text>".
  char text[256];
  libraryErrorText(text, sizeof text, "unknown error");
  luaL_error(L, "%s: %s", what, text);
}

// The random functions report failures as nil and the library's text.
int pushLibraryFailure(lua_State* L, const char* fallback) {
  // rand functions return (nil, text) instead of raising, so callers can test the first result.
  char text[256];
  libraryErrorText(text, sizeof text, fallback);
  lua_pushnil(L);
  lua_pushstring(L, text);
  return 2;
}

// raw is the script's truthiness of its flag argument: true gives the bytes, false lowercase hex,
// two characters per byte.
void pushDigest(lua_State* L, const unsigned char* bytes, size_t length, bool raw) {
  if (raw) {
    lua_pushlstring(L, reinterpret_cast<const char*>(bytes), length);
    return;
  }
  // Each byte gives its high nibble then its low nibble; byte 0x3c becomes "3c".
  static const char kDigits[] = "0123456789abcdef";
  // Large enough for the longest digest OpenSSL reports, at two characters per byte.
  char hex[2 * EVP_MAX_MD_SIZE];
  for (size_t i = 0; i < length; ++i) {
    hex[2 * i] = kDigits[bytes[i] >> 4];
    hex[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  lua_pushlstring(L, hex, 2 * length);
}

// --- digest types ---

// MD4, Whirlpool and other old digests live in OpenSSL's legacy provider,
// which is loaded the first time one of them is asked for, and unloaded at
// exit before libcrypto cleans up (its own exit handler was registered first).
OSSL_PROVIDER* gLegacyProvider = nullptr;

// Registered with atexit only after a successful load, so it never sees a null provider.
void unloadLegacyProvider() {
  OSSL_PROVIDER_unload(gLegacyProvider);
  gLegacyProvider = nullptr;
}

// Tries at most once per process; later calls report the first attempt's result without retrying.
bool loadLegacyProvider() {
  static bool tried = false;
  if (!tried) {
    tried = true;
    gLegacyProvider = OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
    // A failed load queues errors; clearing them keeps them out of the next script error text.
    ERR_clear_error();
    if (gLegacyProvider) std::atexit(unloadLegacyProvider);
  }
  return gLegacyProvider != nullptr;
}

// Returns an owned EVP_MD that the caller frees, or null; errors from a failed fetch are cleared
// either way.
EVP_MD* fetchDigest(const char* name) {
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  // Aliases that only the object table knows, such as "RSA-SHA256".
  const EVP_MD* known = md ? nullptr : EVP_get_digestbyname(name);
  // Fetches again under the canonical name of the object-table entry, since EVP_MD_fetch did not
  // know the alias.
  if (known) md = EVP_MD_fetch(nullptr, EVP_MD_get0_name(known), nullptr);
  ERR_clear_error();
  return md;
}

// The digest type named by argument arg, or an argument error. A name with a
// zero byte in it names nothing: OpenSSL would see only the part before it.
MdPtr checkDigestType(lua_State* L, int arg) {
  // luaL_checklstring gives the Lua length, which the strlen test compares to find an embedded
  // zero byte.
  size_t length = 0;
  const char* name = luaL_checklstring(L, arg, &length);
  if (std::strlen(name) != length) luaL_argerror(L, arg, "invalid digest type");
  MdPtr md(fetchDigest(name), EVP_MD_free);
  // A name the object table knows but no loaded provider offers is the case the legacy provider
  // may cover.
  bool known = EVP_get_digestbyname(name) != nullptr;
  // Only then is the legacy provider tried, and the fetch repeated with it present.
  if (!md && known && loadLegacyProvider()) md.reset(fetchDigest(name));
  if (md) return md;
  // The message tells a known-but-unavailable type apart from a name OpenSSL does not know at all.
  luaL_argerror(L, arg,
                known ? "digest type not available (OpenSSL's legacy provider is missing)" : "invalid digest type");
  return md;
}

// --- digest objects ---

DigestObject* checkDigestObject(lua_State* L) {
  // luaL_checkudata raises an argument error unless argument 1 carries this metatable.
  auto* object = static_cast<DigestObject*>(luaL_checkudata(L, 1, kEvpName));
  // ctx is null only after __gc; a call reaching a finalised object gets this error instead of
  // using freed memory.
  if (!object->ctx) luaL_argerror(L, 1, "digest object already released");
  return object;
}

// A new digest object on the stack, holding md, with a fresh context.
DigestObject* newDigestObject(lua_State* L, MdPtr md) {
  // The context is made before the userdata, so a failure here leaves no half-built Lua object.
  MdCtxPtr ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx) luaL_error(L, "out of memory");
  auto* object = static_cast<DigestObject*>(lua_newuserdata(L, sizeof(DigestObject)));
  // Fields are null until the metatable is attached, so __gc on an object stopped part way frees
  // nothing.
  object->ctx = nullptr;
  object->md = nullptr;
  luaL_getmetatable(L, kEvpName);
  lua_setmetatable(L, -2);
  // Ownership passes to the userdata here; from now on evpGc frees both.
  object->ctx = ctx.release();
  object->md = md.release();
  return object;
}

// The new object is already on the stack, so if init fails it is still collected and freed.
int evpNew(lua_State* L) {
  DigestObject* object = newDigestObject(L, checkDigestType(L, 1));
  if (!EVP_DigestInit_ex(object->ctx, object->md, nullptr)) raiseLibraryError(L, "cannot start the digest");
  return 1;
}

// The type and the data are checked before any digest work; argument 3 chooses raw bytes over hex.
int evpDigest(lua_State* L) {
  MdPtr md = checkDigestType(L, 1);
  size_t length = 0;
  const char* data = luaL_checklstring(L, 2, &length);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int outLength = 0;
  if (!EVP_Digest(data, length, out, &outLength, md.get(), nullptr)) raiseLibraryError(L, "digest failed");
  // outLength is the digest's size, e.g. 32 for SHA-256, giving 64 hex characters.
  pushDigest(L, out, outLength, lua_toboolean(L, 3));
  return 1;
}

// Returns the object itself so calls chain, as obj:update("a"):update("b").
int evpUpdate(lua_State* L) {
  DigestObject* object = checkDigestObject(L);
  size_t length = 0;
  const char* data = luaL_checklstring(L, 2, &length);
  if (!EVP_DigestUpdate(object->ctx, data, length)) raiseLibraryError(L, "digest update failed");
  lua_settop(L, 1);
  return 1;
}

// Finishes a copy, so the object goes on taking data afterwards.
int evpObjectDigest(lua_State* L) {
  // The optional data goes into the object, not just the copy, so later digests include it too.
  DigestObject* object = checkDigestObject(L);
  size_t length = 0;
  const char* data = luaL_optlstring(L, 2, nullptr, &length);
  if (data && !EVP_DigestUpdate(object->ctx, data, length)) raiseLibraryError(L, "digest update failed");
  MdCtxPtr copy(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!copy) luaL_error(L, "out of memory");
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int outLength = 0;
  // Copying then finishing leaves object->ctx still in progress for further update calls.
  if (!EVP_MD_CTX_copy_ex(copy.get(), object->ctx) || !EVP_DigestFinal_ex(copy.get(), out, &outLength)) {
    raiseLibraryError(L, "digest failed");
  }
  pushDigest(L, out, outLength, lua_toboolean(L, 3));
  return 1;
}

// Reset then init with the kept md returns the context to the state evpNew left it in.
int evpReset(lua_State* L) {
  DigestObject* object = checkDigestObject(L);
  if (!EVP_MD_CTX_reset(object->ctx) || !EVP_DigestInit_ex(object->ctx, object->md, nullptr)) {
    raiseLibraryError(L, "cannot restart the digest");
  }
  return 0;
}

// The clone gets its own reference to md through up_ref, because each object's __gc frees one.
int evpClone(lua_State* L) {
  DigestObject* object = checkDigestObject(L);
  if (!EVP_MD_up_ref(object->md)) raiseLibraryError(L, "cannot clone the digest");
  DigestObject* clone = newDigestObject(L, MdPtr(object->md, EVP_MD_free));
  // Copies the running state, so the clone continues from the data already fed to the original.
  if (!EVP_MD_CTX_copy_ex(clone->ctx, object->ctx)) raiseLibraryError(L, "cannot clone the digest");
  return 1;
}

int evpToString(lua_State* L) {
  lua_pushfstring(L, "%s %p", kEvpName, luaL_checkudata(L, 1, kEvpName));
  return 1;
}

// Nulls both fields so a second finaliser run or a later method call finds nothing to free or use.
int evpGc(lua_State* L) {
  auto* object = static_cast<DigestObject*>(luaL_checkudata(L, 1, kEvpName));
  EVP_MD_CTX_free(object->ctx);
  EVP_MD_free(object->md);
  object->ctx = nullptr;
  object->md = nullptr;
  return 0;
}

// --- HMAC objects ---

MacCtxPtr newHmacContext(lua_State* L, const EVP_MD* md, const char* key, size_t keyLength) {
  // Fetches the HMAC algorithm from the default library context; null when no provider offers it.
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  if (!mac) raiseLibraryError(L, "HMAC is not available");
  MacCtxPtr ctx(EVP_MAC_CTX_new(mac), EVP_MAC_CTX_free);
  // Freeing here drops only this function's reference, after the context has been made.
  EVP_MAC_free(mac);  // the context keeps its own reference
  if (!ctx) luaL_error(L, "out of memory");
  // The digest is passed by its canonical name; a size of zero lets OpenSSL take the string's
  // length itself.
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(EVP_MD_get0_name(md)), 0),
      OSSL_PARAM_construct_end()};
  // The key may be empty: keyLength zero is passed through as given.
  if (!EVP_MAC_init(ctx.get(), reinterpret_cast<const unsigned char*>(key), keyLength, params)) {
    raiseLibraryError(L, "cannot start the HMAC");
  }
  return ctx;
}

// As in newDigestObject, ctx is null until the metatable is set, so __gc on a partly made object
// is harmless.
void pushHmacObject(lua_State* L, MacCtxPtr ctx) {
  auto* object = static_cast<HmacObject*>(lua_newuserdata(L, sizeof(HmacObject)));
  object->ctx = nullptr;
  luaL_getmetatable(L, kHmacName);
  lua_setmetatable(L, -2);
  object->ctx = ctx.release();
}

// ctx is null only after hmacGc, which this check turns into an argument error.
HmacObject* checkHmacObject(lua_State* L) {
  auto* object = static_cast<HmacObject*>(luaL_checkudata(L, 1, kHmacName));
  if (!object->ctx) luaL_argerror(L, 1, "HMAC object already released");
  return object;
}

// EVP_MAC_final finishes the context passed in; callers pass a copy or a context used once.
void pushHmacResult(lua_State* L, EVP_MAC_CTX* ctx, bool raw) {
  unsigned char out[EVP_MAX_MD_SIZE];
  size_t outLength = 0;
  if (!EVP_MAC_final(ctx, out, &outLength, sizeof out)) raiseLibraryError(L, "HMAC failed");
  pushDigest(L, out, outLength, raw);
}

// The type is checked before anything is made, so an unknown one leaves no object.
int hmacNew(lua_State* L) {
  // Checks are made in argument order: type, then key, then the type's name lookup.
  luaL_checkstring(L, 1);
  size_t keyLength = 0;
  const char* key = luaL_checklstring(L, 2, &keyLength);
  MdPtr md = checkDigestType(L, 1);
  pushHmacObject(L, newHmacContext(L, md.get(), key, keyLength));
  return 1;
}

// Arguments are type, data, key, then the raw flag, unlike hmac.new, which takes type then key.
int hmacDigest(lua_State* L) {
  MdPtr md = checkDigestType(L, 1);
  size_t length = 0;
  const char* data = luaL_checklstring(L, 2, &length);
  size_t keyLength = 0;
  const char* key = luaL_checklstring(L, 3, &keyLength);
  MacCtxPtr ctx = newHmacContext(L, md.get(), key, keyLength);
  if (!EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(data), length)) {
    raiseLibraryError(L, "HMAC update failed");
  }
  pushHmacResult(L, ctx.get(), lua_toboolean(L, 4));
  return 1;
}

// Returns the object, so updates chain as with digest objects.
int hmacUpdate(lua_State* L) {
  HmacObject* object = checkHmacObject(L);
  size_t length = 0;
  const char* data = luaL_checklstring(L, 2, &length);
  if (!EVP_MAC_update(object->ctx, reinterpret_cast<const unsigned char*>(data), length)) {
    raiseLibraryError(L, "HMAC update failed");
  }
  lua_settop(L, 1);
  return 1;
}

// Finishes a copy: finishing the object itself would leave it unable to give
// a right result for a second digest or further data.
int hmacObjectDigest(lua_State* L) {
  // The optional data is added to the object itself before it is copied.
  HmacObject* object = checkHmacObject(L);
  size_t length = 0;
  const char* data = luaL_optlstring(L, 2, nullptr, &length);
  if (data && !EVP_MAC_update(object->ctx, reinterpret_cast<const unsigned char*>(data), length)) {
    raiseLibraryError(L, "HMAC update failed");
  }
  MacCtxPtr copy(EVP_MAC_CTX_dup(object->ctx), EVP_MAC_CTX_free);
  if (!copy) raiseLibraryError(L, "HMAC failed");
  pushHmacResult(L, copy.get(), lua_toboolean(L, 3));
  return 1;
}

// Restarts with the stored key and type.
int hmacReset(lua_State* L) {
  // A null key and null params keep the key and digest already set on the context.
  HmacObject* object = checkHmacObject(L);
  if (!EVP_MAC_init(object->ctx, nullptr, 0, nullptr)) raiseLibraryError(L, "cannot restart the HMAC");
  return 0;
}

// The duplicate carries the key and data so far; the two objects then go on separately.
int hmacClone(lua_State* L) {
  HmacObject* object = checkHmacObject(L);
  MacCtxPtr copy(EVP_MAC_CTX_dup(object->ctx), EVP_MAC_CTX_free);
  if (!copy) raiseLibraryError(L, "cannot clone the HMAC");
  pushHmacObject(L, std::move(copy));
  return 1;
}

int hmacToString(lua_State* L) {
  lua_pushfstring(L, "%s %p", kHmacName, luaL_checkudata(L, 1, kHmacName));
  return 1;
}

// Nulled so checkHmacObject rejects any later use.
int hmacGc(lua_State* L) {
  auto* object = static_cast<HmacObject*>(luaL_checkudata(L, 1, kHmacName));
  EVP_MAC_CTX_free(object->ctx);
  object->ctx = nullptr;
  return 0;
}

// --- random bytes ---

int randBytes(lua_State* L) {
  // Limited to INT_MAX because RAND_bytes takes an int count.
  lua_Integer count = luaL_checkinteger(L, 1);
  luaL_argcheck(L, count >= 0 && count <= INT_MAX, 1, "byte count out of range");
  unsigned char stackBuffer[256];
  std::unique_ptr<unsigned char, HeapDeleter> heapBuffer;
  unsigned char* buffer = stackBuffer;
  // Up to 256 bytes use the stack buffer; 300, for example, takes a 300-byte rk_malloc block,
  // freed on return by HeapDeleter.
  if (static_cast<size_t>(count) > sizeof stackBuffer) {
    heapBuffer.reset(static_cast<unsigned char*>(rk_malloc(static_cast<size_t>(count))));
    if (!heapBuffer) luaL_error(L, "out of memory");
    buffer = heapBuffer.get();
  }
  // A count of 0 asks for nothing and pushes an empty string when it succeeds.
  if (RAND_bytes(buffer, static_cast<int>(count)) != 1) return pushLibraryFailure(L, "random generator failed");
  lua_pushlstring(L, reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
  return 1;
}

int randAdd(lua_State* L) {
  size_t length = 0;
  const char* data = luaL_checklstring(L, 1, &length);
  // RAND_add takes an int length, hence the limit.
  luaL_argcheck(L, length <= INT_MAX, 1, "data too long");
  // Entropy defaults to the data's length in bytes: a 32-byte string is credited 32.
  double entropy = luaL_optnumber(L, 2, static_cast<double>(length));
  RAND_add(data, static_cast<int>(length), entropy);
  return 0;
}

// True only when RAND_status reports the generator seeded.
int randStatus(lua_State* L) {
  lua_pushboolean(L, RAND_status() == 1);
  return 1;
}

// The named seed file, or libcrypto's default one; null when there is none.
const char* seedFileName(lua_State* L, char* buffer, size_t size) {
  // An explicit name wins; otherwise RAND_file_name fills buffer, returning null when it cannot.
  const char* name = luaL_optstring(L, 1, nullptr);
  return name ? name : RAND_file_name(buffer, size);
}

int randLoad(lua_State* L) {
  char buffer[256];
  const char* name = seedFileName(L, buffer, sizeof buffer);
  if (!name) return pushLibraryFailure(L, "no default seed file");
  // Reads at most 1024 bytes and returns how many were read; zero or less is reported as a
  // failure.
  int count = RAND_load_file(name, 1024);
  if (count <= 0) return pushLibraryFailure(L, "cannot read the seed file");
  lua_pushnumber(L, count);
  return 1;
}

int randWrite(lua_State* L) {
  char buffer[256];
  const char* name = seedFileName(L, buffer, sizeof buffer);
  if (!name) return pushLibraryFailure(L, "no default seed file");
  // Returns the number of bytes written, which the script receives.
  int count = RAND_write_file(name);
  if (count <= 0) return pushLibraryFailure(L, "cannot write the seed file");
  lua_pushnumber(L, count);
  return 1;
}

// The generator manages its own state since OpenSSL 1.1: nothing to release.
int randCleanup(lua_State*) { return 0; }

// --- registration ---

const luaL_Reg kEvpFunctions[] = {{"digest", evpDigest}, {"new", evpNew}, {nullptr, nullptr}};

// __index is set to this table by createMetatable, so these names serve as methods; tostring is
// also exposed as a plain method.
const luaL_Reg kEvpMethods[] = {
    {"__gc", evpGc},     {"__tostring", evpToString}, {"clone", evpClone},   {"digest", evpObjectDigest},
    {"reset", evpReset}, {"tostring", evpToString},   {"update", evpUpdate}, {nullptr, nullptr}};

const luaL_Reg kHmacFunctions[] = {{"digest", hmacDigest}, {"new", hmacNew}, {nullptr, nullptr}};

const luaL_Reg kHmacMethods[] = {
    {"__gc", hmacGc},     {"__tostring", hmacToString}, {"clone", hmacClone},   {"digest", hmacObjectDigest},
    {"reset", hmacReset}, {"tostring", hmacToString},   {"update", hmacUpdate}, {nullptr, nullptr}};

// pseudo_bytes and seed are the same functions as bytes and add.
const luaL_Reg kRandFunctions[] = {{"add", randAdd},       {"bytes", randBytes},        {"cleanup", randCleanup},
                                   {"load", randLoad},     {"pseudo_bytes", randBytes}, {"seed", randAdd},
                                   {"status", randStatus}, {"write", randWrite},        {nullptr, nullptr}};

const luaL_Reg kNoFunctions[] = {{nullptr, nullptr}};

// A metatable that already exists stays as it is.
void createMetatable(lua_State* L, const char* name, const luaL_Reg* methods) {
  // luaL_newmetatable returns 0 when the name is already registered, and leaves the table on the
  // stack either way.
  if (luaL_newmetatable(L, name)) {
    luaL_register(L, nullptr, methods);
    // The metatable becomes its own __index, so obj:update looks the method up here.
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushstring(L, kHiddenMetatable);
    lua_setfield(L, -2, "__metatable");
  }
  // Pops the metatable left by luaL_newmetatable in both cases.
  lua_pop(L, 1);
}

// A dotted name makes or reuses the nested tables under crypto; the table left on the stack is
// popped.
void registerFunctionTable(lua_State* L, const char* name, const luaL_Reg* functions) {
  luaL_register(L, name, functions);
  lua_pop(L, 1);
}

}  // namespace

// Returns the crypto table with its three subtables and metatables in place.
int luaopen_crypto(lua_State* L) {
  // Loads the digest names and error strings used by EVP_get_digestbyname and the error texts.
  OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_DIGESTS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
  registerFunctionTable(L, "crypto.evp", kEvpFunctions);
  registerFunctionTable(L, "crypto.hmac", kHmacFunctions);
  registerFunctionTable(L, "crypto.rand", kRandFunctions);
  createMetatable(L, kEvpName, kEvpMethods);
  createMetatable(L, kHmacName, kHmacMethods);
  // Registering no functions under "crypto" leaves the existing table, built by the dotted names
  // above, on the stack to be returned.
  luaL_register(L, "crypto", kNoFunctions);
  lua_pushstring(L, "LuaCrypto is a Lua wrapper for OpenSSL");
  lua_setfield(L, -2, "_DESCRIPTION");
  lua_pushstring(L, "LuaCrypto 0.2.0");
  lua_setfield(L, -2, "_VERSION");
  return 1;
}
