#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "data/KAMODataConversion.h"
#include "script/KAMOLuaClass.h"
#include "util/RKMutex.h"

class RKStreamReader;
class RKStreamWriter;

// The byte container scripts fill from files and strings, convert in place
// (inflate, deflate, Base64, hexadecimal) and hand to loaders. Every access to
// the bytes holds the buffer's recursive lock, so a task thread may fill or
// save a buffer while the main thread holds it. A conversion or load that
// fails logs why and changes nothing.
class KAMODataBuffer : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMODataBuffer)

 public:
  // How load treats the file's bytes.
  enum InflateMode : uint32_t {
    NO_INFLATE = 0,      // as they are
    FORCE_INFLATE = 1,   // inflated
    INFLATE_ON_EXT = 2,  // inflated when the name ends in ".zip" or ".gz", any case
  };
  static constexpr int DEFAULT_WINDOW_BITS = -15;  // raw deflate
  static constexpr int DEFAULT_LEVEL = 9;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Takes the lock and hands out the bytes; they stay valid until Unlock.
  void Lock(uint8_t** bytes, uint32_t* size);
  void Unlock();
  // Takes the lock (to be given back with Unlock) unless giveUp answers true
  // while waiting; asked every few milliseconds. For task threads, which
  // must not wait for ever on a lock the main thread holds.
  bool LockUnless(const std::function<bool()>& giveUp);

  // Replaces the contents by a copy of the bytes; false (and nothing
  // changed) for 4 GiB or more.
  bool Load(const void* bytes, size_t size);
  // Replaces the contents by the whole file; false, nothing changed and
  // nothing logged when it cannot be read or is larger than MAX_DATA_SIZE.
  bool Load(const char* fileName);
  // load's whole rule: the file, inflated as the mode says. An archive or
  // data that does not inflate is logged and changes nothing.
  bool Load(const char* fileName, uint32_t mode, int windowBits, KAMOLuaState* state = nullptr);
  // Writes the bytes to a new file beside the target and renames it over the
  // target once complete, so a failed save leaves the old file whole.
  bool Save(const char* fileName, KAMOLuaState* state = nullptr);
  // The same without logging, for task threads: false with the reason in
  // failure, which stays empty when the file could not even be created.
  bool SaveQuietly(const char* fileName, std::string& failure);
  // The bytes of a whole file, inflated when asked; false with the reason
  // in failure (a file larger than MAX_DATA_SIZE, memory that runs out),
  // which stays empty when the file could not be read. Touches no buffer and
  // logs nothing.
  static bool ReadFile(const char* fileName, bool inflate, int windowBits, KAMOBytes& bytes, std::string& failure);
  // A file's bytes inflated in place, an archive refused; false with the
  // reason in failure.
  static bool InflateFileBytes(KAMOBytes& bytes, int windowBits, std::string& failure);
  // The contents become bytes (swapped in, bytes gets the old contents).
  void Swap(KAMOBytes& bytes);
  void Clear();
  uint32_t GetSize();
  std::string GetString();

  // Replaces the contents by what the reader decodes from them, or by what
  // the writer encodes from them; nothing is checked.
  bool Decode(RKStreamReader& reader);
  bool Encode(RKStreamWriter& writer);

  // In-place conversions: false, logged and nothing changed when the
  // contents do not convert.
  bool Inflate(int windowBits, KAMOLuaState* state = nullptr);
  bool Deflate(int level, int windowBits, KAMOLuaState* state = nullptr);
  bool Base64Decode(KAMOLuaState* state = nullptr);
  bool Base64Encode(KAMOLuaState* state = nullptr);
  bool HexDecode(KAMOLuaState* state = nullptr);
  bool HexEncode(KAMOLuaState* state = nullptr);

  static bool HasCompressedExtension(const char* fileName);
  // The C header that embeds the contents as "unsigned char name []";
  // columns bytes per line, 0 for one line. Empty when name is no C identifier.
  std::string ToCppHeader(const char* name, uint32_t columns);

 private:
  using Conversion = std::function<bool(const uint8_t*, size_t, KAMOBytes&, std::string&)>;
  bool ConvertInPlace(const char* what, const Conversion& conversion, KAMOLuaState* state);
  using InPlace = std::function<bool(KAMODataBuffer&, KAMOLuaState*)>;
  static int ConvertArgument(KAMOLuaState& state, const char* what, const Conversion& conversion,
                             const InPlace& inPlace, bool takesText);
  static bool ReadWholeFile(const char* fileName, KAMOBytes& bytes, std::string& failure);

  static int _base64Decode(lua_State* L);
  static int _base64Encode(lua_State* L);
  static int _clear(lua_State* L);
  static int _deflate(lua_State* L);
  static int _getSize(lua_State* L);
  static int _getString(lua_State* L);
  static int _hexDecode(lua_State* L);
  static int _hexEncode(lua_State* L);
  static int _inflate(lua_State* L);
  static int _load(lua_State* L);
  static int _loadAsync(lua_State* L);
  static int _save(lua_State* L);
  static int _saveAsync(lua_State* L);
  static int _setString(lua_State* L);
  static int _toCppHeader(lua_State* L);

  RKMutex mutex_;
  KAMOBytes bytes_;
};

// Holds a buffer's lock, and its bytes, for a scope (also while a script
// error unwinds through it).
class KAMODataBufferLock {
 public:
  explicit KAMODataBufferLock(KAMODataBuffer& buffer) : buffer_(buffer) { buffer_.Lock(&bytes_, &size_); }
  ~KAMODataBufferLock() { buffer_.Unlock(); }
  KAMODataBufferLock(const KAMODataBufferLock&) = delete;
  KAMODataBufferLock& operator=(const KAMODataBufferLock&) = delete;

  uint8_t* Bytes() const { return bytes_; }
  uint32_t Size() const { return size_; }

 private:
  KAMODataBuffer& buffer_;
  uint8_t* bytes_ = nullptr;
  uint32_t size_ = 0;
};
