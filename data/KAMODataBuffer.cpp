/*
 * Holds a byte vector behind a mutex and gives it to Lua: loading from memory or files with
 * optional inflation, saving through RKFileReplacer, in-place conversions, stream decode and
 * encode, and C header text. New contents are built in a separate vector and swapped in under the
 * lock, so a reader sees either the old bytes or the new ones. File loads go through ReadFile,
 * which chains the size-capped ReadWholeFile with InflateFileBytes. The conversion bindings serve
 * both the class table (string in, converted string out) and instances (converted in place)
 * through ConvertArgument. loadAsync and saveAsync give the buffer to a KAMODataIOTask.
 */
#include "data/KAMODataBuffer.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

#include "data/KAMODataIOTask.h"
#include "data/KAMOTaskSubscriber.h"
#include "script/KAMOLogMgr.h"
#include "util/RKByteStream.h"
#include "util/RKCppHeader.h"
#include "util/RKFileReplacer.h"
#include "util/RKMemStream.h"
#include "util/RKStream.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"

namespace {

// Size of the stack buffer each rk_fread in ReadWholeFile fills.
constexpr size_t kReadPiece = 65536;
constexpr const char* kNoMemory = "there is not enough memory for it";

// errno is read at the call, so this must follow the failing operation before anything else can
// change errno.
std::string errnoText(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

// Bytes of the string at index, or null when there is no string.
const uint8_t* stringAt(KAMOLuaState& state, int index, size_t& size) {
  // Zeroing first means callers get size 0 along with a null pointer; _setString relies on this to
  // empty the buffer.
  size = 0;
  if (!state.HasType(index, LUA_TSTRING)) return nullptr;
  return reinterpret_cast<const uint8_t*>(lua_tolstring(state, index, &size));
}

// The answer to a refused file name (logged already).
int pushFalse(KAMOLuaState& state) {
  state.PushBoolean(false);
  return 1;
}

void pushBytes(KAMOLuaState& state, const KAMOBytes& bytes) {
  lua_pushlstring(state, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

// Returns with the mutex still held, and the caller must call Unlock. The pointer is valid only
// until then, and it is null for empty contents rather than whatever data() gives.
void KAMODataBuffer::Lock(uint8_t** bytes, uint32_t* size) {
  mutex_.Lock();
  if (bytes) *bytes = bytes_.empty() ? nullptr : bytes_.data();
  if (size) *size = static_cast<uint32_t>(bytes_.size());
}

void KAMODataBuffer::Unlock() { mutex_.Unlock(); }

// Retries the lock in 5 ms attempts and asks giveUp between them. On true the mutex is held and
// must be released with Unlock. Without giveUp it waits until the lock is taken.
bool KAMODataBuffer::LockUnless(const std::function<bool()>& giveUp) {
  while (!mutex_.TryLockFor(std::chrono::milliseconds(5))) {
    if (giveUp && giveUp()) return false;
  }
  return true;
}

// The caller's vector gets the old contents, so they are freed when it is destroyed, after the
// lock is released.
void KAMODataBuffer::Swap(KAMOBytes& bytes) {
  RKMutexLock lock(mutex_);
  bytes_.swap(bytes);
}

bool KAMODataBuffer::Load(const void* bytes, size_t size) {
  // Contents are capped at UINT32_MAX because sizes are reported as uint32_t. A null pointer is
  // accepted only with size 0, which empties the buffer.
  if (size > UINT32_MAX || (size > 0 && !bytes)) return false;
  const auto* first = static_cast<const uint8_t*>(bytes);
  // The copy is made before the lock is taken, so the allocation never happens while other threads
  // wait.
  KAMOBytes copy(first, first + size);
  Swap(copy);
  return true;
}

bool KAMODataBuffer::ReadWholeFile(const char* fileName, KAMOBytes& bytes, std::string& failure) {
  // An empty name fails with failure left empty, so Load logs nothing for it.
  if (!fileName || !*fileName) return false;
  constexpr size_t limit = KAMODataConversion::MAX_DATA_SIZE;
  const std::string tooLarge = "it is larger than " + std::to_string(limit) + " bytes";
  RKVfsStat stat;
  // A failed stat does not stop the read: pipes and files without a size are still read, with the
  // limit enforced in the loop.
  bool statted = rk_stat(fileName, &stat) == 0;
  if (statted && stat.size > limit) {
    failure = tooLarge;
    return false;
  }
  RKVfsFile* file = rk_fopen(fileName, "rb");
  if (!file) return false;
  // A device has no end to read to (/dev/zero) or is no file to load.
  struct stat native;
  FILE* nativeFile = rk_vfs_native_file(file);
  if (nativeFile && fstat(fileno(nativeFile), &native) == 0 && (S_ISCHR(native.st_mode) || S_ISBLK(native.st_mode))) {
    rk_fclose(file);
    failure = "it is a device, not a file";
    return false;
  }
  // Reached only with stat.size at most the limit, so the reservation is bounded.
  if (statted) bytes.reserve(stat.size);
  uint8_t piece[kReadPiece];
  bool complete = true;
  // Pipes and files that grow while read are cut at the limit too.
  while (size_t count = rk_fread(piece, 1, kReadPiece, file)) {
    // Written as count > limit - size so nothing overflows; size never exceeds limit, so the
    // subtraction cannot wrap. With 100 bytes left under the limit, a 65536-byte piece is refused.
    if (count > limit - bytes.size()) {
      failure = tooLarge;
      complete = false;
      break;
    }
    bytes.insert(bytes.end(), piece, piece + count);
  }
  // A directory opens on this platform but cannot be read.
  if (rk_ferror(file)) complete = false;
  rk_fclose(file);
  return complete;
}

bool KAMODataBuffer::Load(const char* fileName) {
  KAMOBytes bytes;
  std::string failure;
  // No inflation and no logging; the failure text is discarded.
  if (!ReadFile(fileName, false, 0, bytes, failure)) return false;
  Swap(bytes);
  return true;
}

bool KAMODataBuffer::ReadFile(const char* fileName, bool inflate, int windowBits, KAMOBytes& bytes,
                              std::string& failure) {
  // Cleared so a failure from an earlier call is never reported for this one.
  failure.clear();
  bytes.clear();
  try {
    if (!ReadWholeFile(fileName, bytes, failure)) {
      // Swapping with an empty vector frees the capacity as well, and no partial read is left
      // behind.
      KAMOBytes().swap(bytes);
      return false;
    }
    // After a failed inflation, bytes still holds the raw file, but every caller swaps it in only
    // on true.
    return !inflate || InflateFileBytes(bytes, windowBits, failure);
  } catch (const std::bad_alloc&) {
    KAMOBytes().swap(bytes);
    failure = kNoMemory;
    return false;
  }
}

bool KAMODataBuffer::InflateFileBytes(KAMOBytes& bytes, int windowBits, std::string& failure) {
  // Zip archives are refused before inflating, with a failure text that points to mounting
  // instead.
  if (KAMODataConversion::IsZipArchive(bytes.data(), bytes.size())) {
    failure = "it is a zip archive: archives are mounted (KAMOFileSystem.mountVirtualDirectory), not inflated";
    return false;
  }
  try {
    KAMOBytes inflated;
    // Inflating into a separate vector keeps the input intact when it fails.
    if (!KAMODataConversion::Inflate(bytes.data(), bytes.size(), windowBits, inflated, failure)) return false;
    bytes.swap(inflated);
    return true;
  } catch (const std::bad_alloc&) {
    failure = kNoMemory;
    return false;
  }
}

bool KAMODataBuffer::Load(const char* fileName, uint32_t mode, int windowBits, KAMOLuaState* state) {
  // FORCE_INFLATE always inflates and NO_INFLATE never does; any other mode, such as
  // INFLATE_ON_EXT, inflates by extension. _loadAsync repeats this rule.
  bool inflate = mode == FORCE_INFLATE || (mode != NO_INFLATE && HasCompressedExtension(fileName));
  KAMOBytes bytes;
  std::string failure;
  if (!ReadFile(fileName, inflate, windowBits, bytes, failure)) {
    // Failures without text, such as a file that does not open, are not logged.
    if (!failure.empty()) kamo_log(state, KAMODataBuffer_LoadFailed_SS, fileName, failure.c_str());
    return false;
  }
  Swap(bytes);
  return true;
}

bool KAMODataBuffer::Save(const char* fileName, KAMOLuaState* state) {
  std::string failure;
  if (SaveQuietly(fileName, failure)) return true;
  if (!failure.empty()) kamo_log(state, KAMODataBuffer_SaveFailed_SS, fileName, failure.c_str());
  return false;
}

bool KAMODataBuffer::SaveQuietly(const char* fileName, std::string& failure) {
  failure.clear();
  if (!fileName || !*fileName) return false;
  // The file is written through the replacer between Begin and Commit; each early return below
  // skips Commit.
  RKFileReplacer replacer;
  if (!replacer.Begin(fileName, failure, true)) return false;
  {
    // The lock covers only the write, not Begin or Commit.
    RKMutexLock lock(mutex_);
    const auto size = static_cast<uint32_t>(bytes_.size());
    // A count short of size is an error, reported with errno's text.
    if (size > 0 && replacer.Stream().WriteBytes(bytes_.data(), size) != size) {
      failure = errnoText("short write");
      return false;
    }
  }
  return replacer.Commit(failure);
}

void KAMODataBuffer::Clear() {
  KAMOBytes none;
  Swap(none);
}

uint32_t KAMODataBuffer::GetSize() {
  RKMutexLock lock(mutex_);
  return static_cast<uint32_t>(bytes_.size());
}

std::string KAMODataBuffer::GetString() {
  RKMutexLock lock(mutex_);
  // Every byte is copied, embedded zeros included.
  return std::string(bytes_.begin(), bytes_.end());
}

bool KAMODataBuffer::Decode(RKStreamReader& reader) {
  RKMutexLock lock(mutex_);
  RKByteStream source;
  // The whole contents serve as the reader's source, with length and capacity both set to the
  // current size.
  source.SetBuffer(bytes_.data(), static_cast<uint32_t>(bytes_.size()), static_cast<uint32_t>(bytes_.size()));
  RKMemStream decoded;
  // When Open fails, nothing is decoded and the contents become empty; the result is true either
  // way.
  if (reader.Open(&source)) {
    decoded.WriteStream(reader);
    reader.Close();
  }
  // The decoded stream is rewound and copied out in one read.
  KAMOBytes result(decoded.GetLength());
  decoded.SetCursor(0);
  if (!result.empty()) decoded.ReadBytes(result.data(), static_cast<uint32_t>(result.size()));
  bytes_.swap(result);
  return true;
}

bool KAMODataBuffer::Encode(RKStreamWriter& writer) {
  RKMutexLock lock(mutex_);
  RKMemStream encoded;
  if (writer.Open(&encoded)) {
    if (!bytes_.empty()) writer.WriteBytes(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
    writer.Close();  // writes the encoder's tail
  }
  KAMOBytes result(encoded.GetLength());
  encoded.SetCursor(0);
  if (!result.empty()) encoded.ReadBytes(result.data(), static_cast<uint32_t>(result.size()));
  bytes_.swap(result);
  return true;
}

// The conversion runs under the lock and its result is swapped in only on success, so a failure
// leaves the contents unchanged. The log is written after the lock is released.
bool KAMODataBuffer::ConvertInPlace(const char* what, const Conversion& conversion, KAMOLuaState* state) {
  KAMOBytes result;
  std::string error;
  {
    RKMutexLock lock(mutex_);
    if (conversion(bytes_.data(), bytes_.size(), result, error)) {
      bytes_.swap(result);
      return true;
    }
  }
  kamo_log(state, KAMODataBuffer_ConversionFailed_SS, what, error.c_str());
  return false;
}

bool KAMODataBuffer::Inflate(int windowBits, KAMOLuaState* state) {
  return ConvertInPlace(
      "inflate",
      [windowBits](const uint8_t* data, size_t size, KAMOBytes& out, std::string& error) {
        return KAMODataConversion::Inflate(data, size, windowBits, out, error);
      },
      state);
}

bool KAMODataBuffer::Deflate(int level, int windowBits, KAMOLuaState* state) {
  return ConvertInPlace(
      "deflate",
      [level, windowBits](const uint8_t* data, size_t size, KAMOBytes& out, std::string& error) {
        return KAMODataConversion::Deflate(data, size, level, windowBits, out, error);
      },
      state);
}

bool KAMODataBuffer::Base64Decode(KAMOLuaState* state) {
  // These four give the KAMODataConversion functions straight to ConvertInPlace as the Conversion.
  return ConvertInPlace("base64Decode", &KAMODataConversion::Base64Decode, state);
}

bool KAMODataBuffer::Base64Encode(KAMOLuaState* state) {
  return ConvertInPlace("base64Encode", &KAMODataConversion::Base64Encode, state);
}

bool KAMODataBuffer::HexDecode(KAMOLuaState* state) {
  return ConvertInPlace("hexDecode", &KAMODataConversion::HexDecode, state);
}

bool KAMODataBuffer::HexEncode(KAMOLuaState* state) {
  return ConvertInPlace("hexEncode", &KAMODataConversion::HexEncode, state);
}

// Lowercases the last four characters and accepts ".zip", or ".gz" in the last three. "a.GZ"
// becomes "a.gz" and matches; ".gz" alone is under four characters and does not.
bool KAMODataBuffer::HasCompressedExtension(const char* fileName) {
  size_t length = fileName ? std::strlen(fileName) : 0;
  if (length < 4) return false;
  std::string last(fileName + length - 4);
  for (char& c : last) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return last == ".zip" || last.compare(1, 3, ".gz") == 0;
}

std::string KAMODataBuffer::ToCppHeader(const char* name, uint32_t columns) {
  RKMemStream text;
  {
    // The header is written under the lock and copied into the string after it is released.
    RKMutexLock lock(mutex_);
    rk_write_cpp_header(text, name, bytes_.data(), static_cast<uint32_t>(bytes_.size()), columns);
  }
  std::string result(text.GetLength(), '\0');
  text.SetCursor(0);
  if (!result.empty()) text.ReadBytes(&result[0], static_cast<uint32_t>(result.size()));
  return result;
}

void KAMODataBuffer::RegisterClassTable(KAMOLuaState& state) {
  // Constants are set only when the top of the stack is a table or userdata; the functions are
  // registered in either case.
  if (state.HoldsTableOrUserdata(-1)) {
    const std::pair<const char*, uint32_t> constants[] = {
        {"NO_INFLATE", NO_INFLATE}, {"FORCE_INFLATE", FORCE_INFLATE}, {"INFLATE_ON_EXT", INFLATE_ON_EXT}};
    for (const auto& [name, value] : constants) {
      state.PushU32(value);
      lua_setfield(state, -2, name);
    }
  }
  static const luaL_Reg functions[] = {
      {"base64Decode", &_base64Decode}, {"base64Encode", &_base64Encode},
      {"deflate", &_deflate},           {"hexDecode", &_hexDecode},
      {"hexEncode", &_hexEncode},       {"inflate", &_inflate},
      {"toCppHeader", &_toCppHeader},   {nullptr, nullptr},
  };
  // A null name makes luaL_register put the functions into the table at the top of the stack.
  luaL_register(state, nullptr, functions);
}

void KAMODataBuffer::RegisterInstanceMethods(KAMOLuaState& state) {
  // Base methods go in first, so an entry below with the same name replaces the base one.
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"base64Decode", &_base64Decode},
      {"base64Encode", &_base64Encode},
      {"clear", &_clear},
      {"deflate", &_deflate},
      {"getSize", &_getSize},
      {"getString", &_getString},
      {"hexDecode", &_hexDecode},
      {"hexEncode", &_hexEncode},
      {"inflate", &_inflate},
      {"load", &_load},
      {"loadAsync", &_loadAsync},
      {"save", &_save},
      {"saveAsync", &_saveAsync},
      {"setString", &_setString},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// The rule of the conversion functions, called on the class or on a buffer:
// a string at 1 gives its conversion as the one result (nothing for "" or
// when it does not convert); a buffer at 1 is converted in place, after
// taking the converted text at 2 instead when it is given and takesText.
int KAMODataBuffer::ConvertArgument(KAMOLuaState& state, const char* what, const Conversion& conversion,
                                    const InPlace& inPlace, bool takesText) {
  size_t size = 0;
  KAMOBytes result;
  std::string error;
  if (const uint8_t* text = stringAt(state, 1, size)) {
    // An empty string gives no result, and the conversion is not called.
    if (size == 0) return 0;
    if (!conversion(text, size, result, error)) {
      kamo_log(&state, KAMODataBuffer_ConversionFailed_SS, what, error.c_str());
      return 0;
    }
    pushBytes(state, result);
    return 1;
  }
  KAMODataBuffer* buffer = state.GetObject<KAMODataBuffer>(1, true);
  if (!buffer) return 0;
  // Only the codecs take text at 2; deflate and inflate pass false because their later arguments
  // are numbers.
  const uint8_t* text = takesText ? stringAt(state, 2, size) : nullptr;
  if (!text) {
    inPlace(*buffer, &state);
  } else if (conversion(text, size, result, error)) {
    // The converted text replaces the contents, and nothing is run in place.
    buffer->Load(result.data(), result.size());
  } else {
    kamo_log(&state, KAMODataBuffer_ConversionFailed_SS, what, error.c_str());
  }
  // The buffer form always returns no results.
  return 0;
}

// base64Decode(data, [text]): the dual rule
int KAMODataBuffer::_base64Decode(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  return ConvertArgument(state, "base64Decode", &KAMODataConversion::Base64Decode, &KAMODataBuffer::Base64Decode, true);
}

// base64Encode(data, [text]): the dual rule
int KAMODataBuffer::_base64Encode(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  return ConvertArgument(state, "base64Encode", &KAMODataConversion::Base64Encode, &KAMODataBuffer::Base64Encode, true);
}

// hexDecode(data, [text]): the dual rule
int KAMODataBuffer::_hexDecode(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  return ConvertArgument(state, "hexDecode", &KAMODataConversion::HexDecode, &KAMODataBuffer::HexDecode, true);
}

// hexEncode(data, [text]): the dual rule
int KAMODataBuffer::_hexEncode(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  return ConvertArgument(state, "hexEncode", &KAMODataConversion::HexEncode, &KAMODataBuffer::HexEncode, true);
}

// deflate(data, level = 9, windowBits = -15): the dual rule
int KAMODataBuffer::_deflate(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  int level = state.GetInt(2, DEFAULT_LEVEL);
  int windowBits = state.GetInt(3, DEFAULT_WINDOW_BITS);
  return ConvertArgument(
      state, "deflate",
      [level, windowBits](const uint8_t* data, size_t size, KAMOBytes& out, std::string& error) {
        return KAMODataConversion::Deflate(data, size, level, windowBits, out, error);
      },
      [level, windowBits](KAMODataBuffer& buffer, KAMOLuaState* state) {
        return buffer.Deflate(level, windowBits, state);
      },
      false);
}

// inflate(data, windowBits = -15): the dual rule
int KAMODataBuffer::_inflate(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  int windowBits = state.GetInt(2, DEFAULT_WINDOW_BITS);
  return ConvertArgument(
      state, "inflate",
      [windowBits](const uint8_t* data, size_t size, KAMOBytes& out, std::string& error) {
        return KAMODataConversion::Inflate(data, size, windowBits, out, error);
      },
      [windowBits](KAMODataBuffer& buffer, KAMOLuaState* state) { return buffer.Inflate(windowBits, state); }, false);
}

// toCppHeader(data, name = "", columns = 12) -> the C header text, or nothing
// without a name or without data
int KAMODataBuffer::_toCppHeader(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  const char* name = state.GetCString(2, "");
  uint32_t columns = state.GetU32(3, 12);
  // Without a name nothing is returned and nothing is logged; a name that is not a C identifier is
  // logged.
  if (!*name) return 0;
  if (!rk_is_c_identifier(name)) {
    std::string reason = std::string("the name \"") + name + "\" is not a C identifier";
    kamo_log(&state, KAMODataBuffer_ConversionFailed_SS, "toCppHeader", reason.c_str());
    return 0;
  }
  size_t size = 0;
  if (const uint8_t* text = stringAt(state, 1, size)) {
    // Strings above UINT32_MAX give nothing, because rk_write_cpp_header takes a uint32_t length.
    if (size > UINT32_MAX) return 0;
    RKMemStream header;
    rk_write_cpp_header(header, name, text, static_cast<uint32_t>(size), columns);
    std::string result(header.GetLength(), '\0');
    header.SetCursor(0);
    header.ReadBytes(&result[0], static_cast<uint32_t>(result.size()));
    state.PushString(result);
    return 1;
  }
  KAMODataBuffer* buffer = state.GetObject<KAMODataBuffer>(1, true);
  if (!buffer) return 0;
  state.PushString(buffer->ToCppHeader(name, columns));
  return 1;
}

// clear(): empties the contents
int KAMODataBuffer::_clear(lua_State* L) {
  KAMO_LUA_SETUP(KAMODataBuffer, "U")
  self->Clear();
  return 0;
}

// getSize() -> the byte count
int KAMODataBuffer::_getSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMODataBuffer, "U")
  state.PushU32(self->GetSize());
  return 1;
}

// getString() -> every byte as a string, zeros included
int KAMODataBuffer::_getString(lua_State* L) {
  KAMO_LUA_SETUP(KAMODataBuffer, "U")
  state.PushString(self->GetString());
  return 1;
}

// load(fileName = "", mode = NO_INFLATE, windowBits = -15) -> whether the
// contents are now the file's
int KAMODataBuffer::_load(lua_State* L) {
  KAMO_LUA_SETUP(KAMODataBuffer, "US")
  const char* fileName = state.GetPath(2, "");
  // A null path means the name was refused (and logged), so load answers false.
  if (!fileName) return pushFalse(state);
  uint32_t mode = state.GetU32(3, NO_INFLATE);
  int windowBits = state.GetInt(4, DEFAULT_WINDOW_BITS);
  state.PushBoolean(self->Load(fileName, mode, windowBits, &state));
  return 1;
}

// The start of loadAsync and saveAsync: a task over this buffer, pushed, on
// the queue at 3 (nothing without a queue or without the context's
// subscriber). The name is made absolute here, against the working
// directory of the moment.
static KAMODataIOTask* startIOTask(KAMOLuaState& state, KAMODataBuffer* buffer, uint32_t action,
                                   const std::function<void(KAMODataIOTask&)>& configure) {
  // The name is read at 2 again because this start is shared with saveAsync.
  const char* fileName = state.GetPath(2, "");
  if (!fileName) return nullptr;
  // The queue is at 3, so the callback sits at 4, where SetCallback takes it.
  KAMOTaskQueue* queue = state.GetObject<KAMOTaskQueue>(3, true);
  KAMOTaskSubscriber* subscriber = KAMOMainThreadTaskSubscriber::Get();
  if (!queue || !subscriber) return nullptr;
  lua_settop(state, 4);  // the task's userdata goes above the callback, not in its place
  // An empty name stays empty instead of being made absolute.
  std::string absolute = *fileName ? RKVfsFileSystem::Get().GetAbsoluteFilePath(fileName) : std::string();
  auto* task = new KAMODataIOTask();
  // The task's userdata goes above the callback and is the one result the bindings return.
  task->PushUserdata(state);
  task->Init(absolute.c_str(), buffer, action);
  task->SetCallback(state, 4);
  // Configuration runs before Start, so inflation settings are in place before the task runs.
  configure(*task);
  task->Start(*queue, subscriber);
  return task;
}

// loadAsync(fileName, taskQueue, callback, mode = NO_INFLATE, inflateOnTaskThread = false,
// windowBits = -15) -> the task; callback(buffer, loaded) runs on a later update
int KAMODataBuffer::_loadAsync(lua_State* L) {
  KAMO_LUA_SETUP(KAMODataBuffer, "USU")
  const char* fileName = state.GetPath(2, "");
  if (!fileName) return 0;
  // Arguments 5 to 7 must be read before startIOTask, whose lua_settop(state, 4) drops them.
  uint32_t mode = state.GetU32(5, NO_INFLATE);
  bool onTaskThread = state.GetBoolean(6, false);
  int windowBits = state.GetInt(7, DEFAULT_WINDOW_BITS);
  bool inflate = mode == FORCE_INFLATE || (mode != NO_INFLATE && HasCompressedExtension(fileName));
  // Captures by reference; startIOTask runs it during this call, while the captured locals still
  // exist.
  auto configure = [&](KAMODataIOTask& task) {
    if (inflate) task.SetInflateOnLoad(true, onTaskThread, windowBits);
  };
  return startIOTask(state, self, KAMODataIOTask::LOAD, configure) ? 1 : 0;
}

// saveAsync(fileName, taskQueue, callback) -> the task; callback(buffer, saved)
// runs on a later update
int KAMODataBuffer::_saveAsync(lua_State* L) {
  KAMO_LUA_SETUP(KAMODataBuffer, "USU")
  return startIOTask(state, self, KAMODataIOTask::SAVE, [](KAMODataIOTask&) {}) ? 1 : 0;
}

// save(fileName) -> whether the file now holds the contents
int KAMODataBuffer::_save(lua_State* L) {
  KAMO_LUA_SETUP(KAMODataBuffer, "US")
  const char* fileName = state.GetPath(2, "");
  if (!fileName) return pushFalse(state);
  state.PushBoolean(self->Save(fileName, &state));
  return 1;
}

// setString(text): the contents become the string's bytes (none without one)
int KAMODataBuffer::_setString(lua_State* L) {
  KAMO_LUA_SETUP(KAMODataBuffer, "US")
  size_t size = 0;
  const uint8_t* text = stringAt(state, 2, size);
  // Without a string at 2, text is null and size 0, so the buffer is emptied.
  self->Load(text, size);
  return 0;
}
