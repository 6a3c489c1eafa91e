#pragma once

#include <cstdint>

#include "script/KAMOLuaClass.h"
#include "util/RKStream.h"

// What every script stream offers: typed reads and writes, raw strings,
// records in a small format language, seeking and copying, over the byte
// stream of the utility library that the kind has open. Closed, a stream
// object reads and writes nothing. Textures, images and grids take any kind
// where a script hands them stream data.
class KAMOStream : public virtual KAMOLuaObject {
 public:
  // Value types of the format language, with their codes.
  enum FormatType : uint32_t {
    FORMAT_NONE = 0,
    FORMAT_S8 = 3,
    FORMAT_S16 = 4,
    FORMAT_S32 = 5,
    FORMAT_DOUBLE = 6,
    FORMAT_FLOAT = 7,
    FORMAT_U8 = 8,
    FORMAT_U16 = 9,
    FORMAT_U32 = 10,
  };

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // The byte stream the methods act on; null while closed.
  RKStream* GetStream() const { return stream_; }
  bool IsOpen() const { return stream_ != nullptr; }
  // The stream object a filter reads from or writes to; none for the others.
  virtual KAMOStream* GetInner() const { return nullptr; }
  // Whether from is this stream or reads from or writes to it, directly or
  // through other filters.
  bool IsReachedFrom(const KAMOStream* from) const;

  // Reads one token of a format from cursor: its type (FORMAT_NONE when the
  // format ends without one). cursor moves to the next token, or becomes
  // null when no token follows.
  static uint32_t ParseFormatToken(const char*& cursor);
  static uint32_t FormatWidth(uint32_t type);
  // One value of the type: pushed (nil on a short read); the bytes read.
  static uint32_t ReadFormatValue(RKStream& stream, uint32_t type, KAMOLuaState& state);
  // The value at index (0 when it is not a number) written as the type;
  // the bytes written.
  static uint32_t WriteFormatValue(RKStream& stream, uint32_t type, KAMOLuaState& state, int index);

 protected:
  void SetStream(RKStream* stream) { stream_ = stream; }

 private:
  template <uint32_t Type>
  static int _readValues(lua_State* L);
  template <uint32_t Type>
  static int _writeValues(lua_State* L);

  static int _flush(lua_State* L);
  static int _getCursor(lua_State* L);
  static int _getLength(lua_State* L);
  static int _read(lua_State* L);
  static int _readFormat(lua_State* L);
  static int _seek(lua_State* L);
  static int _write(lua_State* L);
  static int _writeFormat(lua_State* L);
  static int _writeStream(lua_State* L);

  RKStream* stream_ = nullptr;
};

// A byte stream that passes every call on to whatever stream another stream
// object has open at the moment of the call, and acts closed while it has
// none: filters read and write through it, so closing or reopening the
// object they sit on never leaves them pointing at freed memory.
class KAMOStreamLink : public RKStream {
 public:
  void SetTarget(KAMOStream* target) { target_ = target; }
  KAMOStream* GetTarget() const { return target_; }

  void Flush() override;
  uint32_t GetCapabilities() override;
  uint32_t GetCursor() override;
  uint32_t GetLength() override;
  bool IsAtEnd() override;
  uint32_t ReadBytes(void* buffer, uint32_t size) override;
  int32_t SetCursor(uint32_t offset) override;
  uint32_t WriteBytes(const void* buffer, uint32_t size) override;
  uint64_t GetCursor64() override;
  uint64_t GetLength64() override;
  int32_t SetCursor64(uint64_t offset) override;

 private:
  RKStream* Current() const { return target_ ? target_->GetStream() : nullptr; }

  KAMOStream* target_ = nullptr;
};
