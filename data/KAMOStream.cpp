#include "data/KAMOStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "data/KAMODataConversion.h"
#include "script/KAMOLogMgr.h"

namespace {

constexpr uint32_t kCopyPiece = 4096;
constexpr uint32_t kReadPiece = 65536;

// Room on the script stack for count values and a byte count; refused (and
// logged) when the stack cannot hold them.
bool roomForValues(KAMOLuaState& state, uint64_t count) {
  if (count < INT_MAX / 2 && lua_checkstack(state, static_cast<int>(count) + 1)) return true;
  kamo_log(&state, KAMOStream_TooManyValues_F, static_cast<double>(count));
  return false;
}

// Copies from the source's cursor on, at most limit bytes; stops at the
// first short read or write.
uint32_t copyStream(RKStream& target, RKStream& source, uint64_t limit) {
  uint8_t piece[kCopyPiece];
  uint64_t total = 0;
  while (total < limit) {
    uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(kCopyPiece, limit - total));
    uint32_t got = source.ReadBytes(piece, want);
    if (got == 0) break;
    uint32_t written = target.WriteBytes(piece, got);
    total += written;
    if (written < got || got < want) break;
  }
  return static_cast<uint32_t>(total);
}

// The number of value tokens a format yields.
uint32_t countFormatValues(const char* format) {
  uint32_t count = 0;
  for (const char* cursor = format; cursor;) {
    if (KAMOStream::ParseFormatToken(cursor) == KAMOStream::FORMAT_NONE) break;
    ++count;
  }
  return count;
}

// A read that would return more than a data buffer holds: logged, and
// answered with nothing.
int refuseRead(KAMOLuaState& state, uint32_t limit) {
  kamo_log(&state, KAMOStream_ReadRefused_F, static_cast<double>(limit));
  state.PushNil();
  state.PushU32(0);
  return 2;
}

}  // namespace

bool KAMOStream::IsReachedFrom(const KAMOStream* from) const {
  // Filters are opened only where this gives false, so the chains hold no loop.
  for (const KAMOStream* stream = from; stream; stream = stream->GetInner()) {
    if (stream == this) return true;
  }
  return false;
}

uint32_t KAMOStream::ParseFormatToken(const char*& cursor) {
  if (!cursor) return FORMAT_NONE;
  bool isUnsigned = false;
  uint32_t type = FORMAT_NONE;
  while (type == FORMAT_NONE) {
    char c = *cursor;
    if (c == '\0') {
      cursor = nullptr;
      return FORMAT_NONE;
    }
    ++cursor;
    switch (c) {
      case 's':
        isUnsigned = false;
        break;
      case 'u':
        isUnsigned = true;
        break;
      case 'd':
        type = FORMAT_DOUBLE;
        break;
      case 'f':
        type = FORMAT_FLOAT;
        break;
      case '8':
        type = isUnsigned ? FORMAT_U8 : FORMAT_S8;
        break;
      case '1':
      case '3':
        type = c == '1' ? (isUnsigned ? FORMAT_U16 : FORMAT_S16) : (isUnsigned ? FORMAT_U32 : FORMAT_S32);
        // The second digit ("16", "32") is skipped unread.
        if (*cursor == '\0') {
          cursor = nullptr;
          return type;
        }
        ++cursor;
        break;
      default:
        break;  // commas, blanks and anything else
    }
  }
  if (*cursor == '\0') {
    cursor = nullptr;
  } else {
    while (*cursor == ',') ++cursor;
  }
  return type;
}

uint32_t KAMOStream::FormatWidth(uint32_t type) {
  switch (type) {
    case FORMAT_S8:
    case FORMAT_U8:
      return 1;
    case FORMAT_S16:
    case FORMAT_U16:
      return 2;
    case FORMAT_S32:
    case FORMAT_U32:
    case FORMAT_FLOAT:
      return 4;
    case FORMAT_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

template <typename T>
static T fromBytes(const uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

uint32_t KAMOStream::ReadFormatValue(RKStream& stream, uint32_t type, KAMOLuaState& state) {
  uint8_t bytes[8];
  uint32_t width = FormatWidth(type);
  uint32_t count = width ? stream.ReadBytes(bytes, width) : 0;
  if (width == 0 || count < width) {
    state.PushNil();
    return count;
  }
  switch (type) {
    case FORMAT_S8:
      state.PushInt(fromBytes<int8_t>(bytes));
      break;
    case FORMAT_S16:
      state.PushInt(fromBytes<int16_t>(bytes));
      break;
    case FORMAT_S32:
      state.PushInt(fromBytes<int32_t>(bytes));
      break;
    case FORMAT_U8:
      state.PushU32(fromBytes<uint8_t>(bytes));
      break;
    case FORMAT_U16:
      state.PushU32(fromBytes<uint16_t>(bytes));
      break;
    case FORMAT_U32:
      state.PushU32(fromBytes<uint32_t>(bytes));
      break;
    case FORMAT_FLOAT:
      state.PushFloat(fromBytes<float>(bytes));
      break;
    default:
      state.PushDouble(fromBytes<double>(bytes));
      break;
  }
  return count;
}

template <typename T>
static uint32_t writeValue(RKStream& stream, T value) {
  return stream.WriteBytes(&value, sizeof value);
}

uint32_t KAMOStream::WriteFormatValue(RKStream& stream, uint32_t type, KAMOLuaState& state, int index) {
  switch (type) {
    case FORMAT_S8:
      return writeValue(stream, state.GetS8(index, 0));
    case FORMAT_S16:
      return writeValue(stream, state.GetS16(index, 0));
    case FORMAT_S32:
      return writeValue(stream, state.GetInt(index, 0));
    case FORMAT_U8:
      return writeValue(stream, state.GetU8(index, 0));
    case FORMAT_U16:
      return writeValue(stream, state.GetU16(index, 0));
    case FORMAT_U32:
      return writeValue(stream, state.GetU32(index, 0));
    case FORMAT_FLOAT:
      return writeValue(stream, state.GetFloat(index, 0.0f));
    case FORMAT_DOUBLE:
      return writeValue(stream, state.GetDouble(index, 0.0));
    default:
      return 0;
  }
}

void KAMOStream::RegisterClassTable(KAMOLuaState& state) {
  state.SetFields({{"SEEK_SET", SEEK_SET}, {"SEEK_CUR", SEEK_CUR}, {"SEEK_END", SEEK_END}});
}

void KAMOStream::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"flush", &_flush},
      {"getCursor", &_getCursor},
      {"getLength", &_getLength},
      {"read", &_read},
      {"read8", &_readValues<FORMAT_S8>},
      {"read16", &_readValues<FORMAT_S16>},
      {"read32", &_readValues<FORMAT_S32>},
      {"readDouble", &_readValues<FORMAT_DOUBLE>},
      {"readFloat", &_readValues<FORMAT_FLOAT>},
      {"readFormat", &_readFormat},
      {"readU8", &_readValues<FORMAT_U8>},
      {"readU16", &_readValues<FORMAT_U16>},
      {"readU32", &_readValues<FORMAT_U32>},
      {"seek", &_seek},
      {"write", &_write},
      {"write8", &_writeValues<FORMAT_S8>},
      {"write16", &_writeValues<FORMAT_S16>},
      {"write32", &_writeValues<FORMAT_S32>},
      {"writeDouble", &_writeValues<FORMAT_DOUBLE>},
      {"writeFloat", &_writeValues<FORMAT_FLOAT>},
      {"writeFormat", &_writeFormat},
      {"writeStream", &_writeStream},
      {"writeU8", &_writeValues<FORMAT_U8>},
      {"writeU16", &_writeValues<FORMAT_U16>},
      {"writeU32", &_writeValues<FORMAT_U32>},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// flush()
int KAMOStream::_flush(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStream, "U")
  if (RKStream* stream = self->GetStream()) stream->Flush();
  return 0;
}

// getCursor() -> the cursor; nothing while closed
int KAMOStream::_getCursor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStream, "U")
  RKStream* stream = self->GetStream();
  if (!stream) return 0;
  uint64_t cursor = stream->GetCursor64();  // -1 without a file, as 32 bits show it
  state.PushU64(cursor == RKStream::NO_LENGTH64 ? RKStream::NO_LENGTH : cursor);
  return 1;
}

// getLength() -> the length (4294967295 when unknown; files may pass 4 GiB);
// nothing while closed
int KAMOStream::_getLength(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStream, "U")
  RKStream* stream = self->GetStream();
  if (!stream) return 0;
  uint64_t length = stream->GetLength64();
  state.PushU64(length == RKStream::NO_LENGTH64 ? RKStream::NO_LENGTH : length);
  return 1;
}

// read(size = the length) -> the bytes read (nil for none), their count.
// Memory grows with what arrives, never with the size asked for. A read
// that finds more than MAX_DATA_SIZE bytes is refused (logged).
int KAMOStream::_read(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStream, "U")
  RKStream* stream = self->GetStream();
  uint32_t asked = stream ? state.GetU32(2, stream->GetLength()) : 0;
  // A stream may yield without end (a device, data that inflates a
  // thousandfold): one read holds no more than a data buffer.
  const uint32_t size = static_cast<uint32_t>(std::min<size_t>(asked, KAMODataConversion::MAX_DATA_SIZE));
  if (asked > size && stream->GetLength() - std::min(stream->GetCursor(), stream->GetLength()) > size) {
    return refuseRead(state, size);
  }
  std::string bytes;
  while (stream && bytes.size() < size) {
    uint32_t want = std::min<uint32_t>(kReadPiece, size - static_cast<uint32_t>(bytes.size()));
    size_t start = bytes.size();
    bytes.resize(start + want);
    uint32_t got = stream->ReadBytes(&bytes[start], want);
    bytes.resize(start + got);
    if (got < want) break;
  }
  char beyond = 0;
  if (asked > size && bytes.size() == size && stream->ReadBytes(&beyond, 1) == 1) return refuseRead(state, size);
  if (bytes.empty()) {
    state.PushNil();
  } else {
    state.PushString(bytes);
  }
  state.PushU32(static_cast<uint32_t>(bytes.size()));
  return 2;
}

// read8(count = 1) and the other typed reads -> count values (nil from the
// first short read on), then the bytes read
template <uint32_t Type>
int KAMOStream::_readValues(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStream, "U")
  uint32_t count = state.GetU32(2, 1);
  if (!roomForValues(state, count)) return 0;
  RKStream* stream = self->GetStream();
  uint32_t total = 0;
  uint32_t done = 0;
  while (stream && done < count) {
    uint32_t read = ReadFormatValue(*stream, Type, state);
    total += read;
    ++done;
    if (read < FormatWidth(Type)) break;
  }
  for (; done < count; ++done) state.PushNil();
  state.PushU32(total);
  return static_cast<int>(count) + 1;
}

// readFormat(format, ...) -> the arguments after the format, one value per
// value token (nil for a short read), then the bytes read
int KAMOStream::_readFormat(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStream, "US")
  if (state.StackTop() < 2) state.SetStackTop(2);
  const char* format = state.GetCString(2, "");
  uint32_t count = countFormatValues(format);
  if (!roomForValues(state, count)) return 0;
  RKStream* stream = self->GetStream();
  uint32_t total = 0;
  for (const char* cursor = format; cursor;) {
    uint32_t type = ParseFormatToken(cursor);
    if (type == FORMAT_NONE) break;
    if (stream) {
      total += ReadFormatValue(*stream, type, state);
    } else {
      state.PushNil();
    }
  }
  state.PushU32(total);
  return state.StackTop() - 2;
}

// seek(offset = 0, origin = SEEK_SET)
int KAMOStream::_seek(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStream, "U")
  if (RKStream* stream = self->GetStream()) {
    stream->Seek64(state.GetInt64(2, 0), state.GetU32(3, SEEK_SET));
  }
  return 0;
}

// write(text, size = its length) -> the bytes written; nothing while closed.
// Never more than the text holds.
int KAMOStream::_write(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStream, "US")
  RKStream* stream = self->GetStream();
  if (!stream) return 0;
  size_t length = 0;
  const char* text = lua_tolstring(L, 2, &length);
  uint32_t available = static_cast<uint32_t>(std::min<size_t>(length, UINT32_MAX));
  uint32_t size = std::min(state.GetU32(3, available), available);
  state.PushU32(size ? stream->WriteBytes(text, size) : 0);
  return 1;
}

// write8(values...) and the other typed writes -> the bytes written
template <uint32_t Type>
int KAMOStream::_writeValues(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStream, "U")
  RKStream* stream = self->GetStream();
  uint32_t total = 0;
  for (int index = 2; stream && index <= state.StackTop(); ++index) {
    uint32_t written = WriteFormatValue(*stream, Type, state, index);
    total += written;
    if (written < FormatWidth(Type)) break;
  }
  state.PushU32(total);
  return 1;
}

// writeFormat(format, values...) -> the bytes written; stops at the first
// short write
int KAMOStream::_writeFormat(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStream, "US")
  RKStream* stream = self->GetStream();
  uint32_t total = 0;
  int index = 3;
  for (const char* cursor = stream ? state.GetCString(2, "") : nullptr; cursor;) {
    uint32_t type = ParseFormatToken(cursor);
    if (type == FORMAT_NONE) break;
    uint32_t written = WriteFormatValue(*stream, type, state, index++);
    total += written;
    if (written != FormatWidth(type)) break;
  }
  state.PushU32(total);
  return 1;
}

// writeStream(source, size = the rest) -> the bytes copied from the
// source's cursor on
int KAMOStream::_writeStream(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStream, "UU")
  KAMOStream* source = state.GetObject<KAMOStream>(2, true);
  RKStream* target = self->GetStream();
  uint32_t copied = 0;
  if (source && target && source->GetStream()) {
    if (source->IsReachedFrom(self) || self->IsReachedFrom(source)) {
      // Copying a stream into what it reads from, or the reverse, need not end.
      kamo_log(&state, KAMOStream_WouldLoop_S, "writeStream");
    } else if (state.HasType(3, LUA_TNUMBER)) {
      copied = copyStream(*target, *source->GetStream(), state.GetU32(3, 0));
    } else {
      copied = copyStream(*target, *source->GetStream(), UINT64_MAX);
    }
  }
  state.PushU32(copied);
  return 1;
}

void KAMOStreamLink::Flush() {
  if (RKStream* stream = Current()) stream->Flush();
}

uint32_t KAMOStreamLink::GetCapabilities() {
  RKStream* stream = Current();
  return stream ? stream->GetCapabilities() : 0;
}

uint32_t KAMOStreamLink::GetCursor() {
  RKStream* stream = Current();
  return stream ? stream->GetCursor() : 0;
}

uint32_t KAMOStreamLink::GetLength() {
  RKStream* stream = Current();
  return stream ? stream->GetLength() : 0;
}

bool KAMOStreamLink::IsAtEnd() {
  RKStream* stream = Current();
  return stream ? stream->IsAtEnd() : true;
}

uint32_t KAMOStreamLink::ReadBytes(void* buffer, uint32_t size) {
  RKStream* stream = Current();
  return stream ? stream->ReadBytes(buffer, size) : 0;
}

int32_t KAMOStreamLink::SetCursor(uint32_t offset) {
  RKStream* stream = Current();
  return stream ? stream->SetCursor(offset) : -1;
}

uint64_t KAMOStreamLink::GetCursor64() {
  RKStream* stream = Current();
  return stream ? stream->GetCursor64() : 0;
}

uint64_t KAMOStreamLink::GetLength64() {
  RKStream* stream = Current();
  return stream ? stream->GetLength64() : 0;
}

int32_t KAMOStreamLink::SetCursor64(uint64_t offset) {
  RKStream* stream = Current();
  return stream ? stream->SetCursor64(offset) : -1;
}

uint32_t KAMOStreamLink::WriteBytes(const void* buffer, uint32_t size) {
  RKStream* stream = Current();
  return stream ? stream->WriteBytes(buffer, size) : 0;
}
