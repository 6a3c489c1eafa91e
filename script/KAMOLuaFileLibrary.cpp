/*
 * Replaces the io library's functions and file methods, plus os.remove and os.rename, with
 * versions that go through the virtual file layer. Script handles are LuaFile userdata recognised
 * by their own registered metatable; a null handle marks a closed file. The default input and
 * output live in the registry and are read by io.read, io.write, io.lines and io.flush. Read
 * results, error triples and argument checks follow the standard library's form. OpenFile refuses
 * writes below a mount and fills in errno where the layer leaves it unset.
 */
#include "script/KAMOLuaFileLibrary.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"

// The io and os functions over the file layer stand in for the standard
// library's own, so they check and raise errors as those do (luaL_check*),
// without the engine's prologue.
namespace {

// Not the VM's "FILE*": other libraries cast userdata of that name to FILE**.
constexpr const char* kFileMeta = "KAMO_FILE*";
// Registry slots for the current default input and output userdata, set first by Install to stdin
// and stdout and changed by io.input and io.output.
constexpr const char* kInputKey = "kamo.io.input";
constexpr const char* kOutputKey = "kamo.io.output";

// Plain handles close with rk_fclose, Pipe handles with rk_pclose, and Standard handles are never
// closed.
enum class FileKind : uint8_t { Plain, Pipe, Standard };

// A script file handle. The standard ones refer to the layer's own wrappers,
// which they never close.
struct LuaFile {
  // Owned by Plain and Pipe handles and nulled on close. Standard handles leave it null and read
  // their stream through the slot on each use.
  RKVfsFile* file;
  RKVfsFile** standard;
  FileKind kind;
};

RKVfsFile* handleOf(const LuaFile* f) { return f->kind == FileKind::Standard ? *f->standard : f->file; }

// The handle starts closed, so if opening fails the userdata is just a closed file that the
// collector skips.
LuaFile* newFile(lua_State* L, FileKind kind) {
  auto* f = static_cast<LuaFile*>(lua_newuserdata(L, sizeof(LuaFile)));
  *f = LuaFile{nullptr, nullptr, kind};
  luaL_getmetatable(L, kFileMeta);
  lua_setmetatable(L, -2);
  return f;
}

// Identifies a file by its metatable's identity and returns null instead of raising, so callers
// can choose between reporting and raising; both metatables are popped.
LuaFile* toLuaFile(lua_State* L, int index) {
  void* block = lua_touserdata(L, index);
  if (block && lua_getmetatable(L, index)) {
    luaL_getmetatable(L, kFileMeta);
    bool ours = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    if (ours) return static_cast<LuaFile*>(block);
  }
  return nullptr;
}

LuaFile* checkLuaFile(lua_State* L, int index) {
  LuaFile* f = toLuaFile(L, index);
  if (!f) luaL_typerror(L, index, "file");
  return f;
}

RKVfsFile* checkOpenFile(lua_State* L, int index) {
  RKVfsFile* file = handleOf(checkLuaFile(L, index));
  if (!file) luaL_error(L, "attempt to use a closed file");
  return file;
}

// true, or nil, message and error number. The layer leaves errno alone for
// archive entries, so the caller names the error to report then.
int pushResult(lua_State* L, bool ok, const char* fileName, int fallbackError) {
  if (ok) {
    lua_pushboolean(L, 1);
    return 1;
  }
  int error = errno ? errno : fallbackError;
  lua_pushnil(L);
  if (fileName) {
    lua_pushfstring(L, "%s: %s", fileName, std::strerror(error));
  } else {
    lua_pushstring(L, std::strerror(error));
  }
  lua_pushinteger(L, error);
  return 3;
}

// A name holding a zero byte would reach another file once cut at it: it is
// refused, logged, and answered as a failure of the standard function.
int refuseName(lua_State* L) {
  lua_pushnil(L);
  lua_pushstring(L, KAMOLuaFileLibrary::kZeroInName);
  lua_pushinteger(L, EINVAL);
  return 3;
}

// Relies on errno as OpenFile left it, for instance ENOENT or EROFS; luaL_argerror raises, so
// nothing is returned.
int raiseOpenError(lua_State* L, int argument, const char* fileName) {
  lua_pushfstring(L, "%s: %s", fileName, std::strerror(errno));
  return luaL_argerror(L, argument, lua_tostring(L, -1));
}

// Standard handles give two values, nil and a message. For the others the handle is nulled before
// closing, so even after a failed close the file counts as closed and the collector will not close
// it again.
int closeFile(lua_State* L, LuaFile* f) {
  if (f->kind == FileKind::Standard) {
    lua_pushnil(L);
    lua_pushliteral(L, "cannot close standard file");
    return 2;
  }
  RKVfsFile* file = f->file;
  f->file = nullptr;
  errno = 0;
  bool ok = f->kind == FileKind::Pipe ? rk_pclose(file) != -1 : rk_fclose(file) == 0;
  return pushResult(L, ok, nullptr, EIO);
}

// The current default input or output, which must still be open.
RKVfsFile* defaultFile(lua_State* L, const char* key, const char* what) {
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  LuaFile* f = toLuaFile(L, -1);
  RKVfsFile* file = f ? handleOf(f) : nullptr;
  if (!file) luaL_error(L, "standard %s file is closed", what);
  return file;
}

// Reading, as the 5.1 io library does.

bool readLine(lua_State* L, RKVfsFile* file) {
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  bool any = false;
  for (int c; (c = rk_fgetc(file)) != EOF;) {
    any = true;
    if (c == '\n') break;
    luaL_addchar(&buffer, static_cast<char>(c));
  }
  luaL_pushresult(&buffer);
  return any;
}

// Reads in chunks of at most LUAL_BUFFERSIZE and stops at a short read. With 4 bytes left,
// read(10) pushes those 4 bytes and succeeds; at the end it pushes "" and fails.
bool readChars(lua_State* L, RKVfsFile* file, size_t count) {
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  size_t got = 0;
  do {
    size_t want = count < LUAL_BUFFERSIZE ? count : LUAL_BUFFERSIZE;
    got = rk_fread(luaL_prepbuffer(&buffer), 1, want, file);
    luaL_addsize(&buffer, got);
    count -= got;
    if (got < want) break;
  } while (count > 0);
  luaL_pushresult(&buffer);
  return count == 0 || lua_objlen(L, -1) > 0;
}

// read(0): peeks one character and puts it back, pushes "", and succeeds only when not at the end.
bool testEnd(lua_State* L, RKVfsFile* file) {
  int c = rk_fgetc(file);
  if (c != EOF) rk_ungetc(c, file);
  lua_pushliteral(L, "");
  return c != EOF;
}

// A number as fscanf's "%lf" takes it: blanks first, then the longest
// prefix that looks like a decimal or hexadecimal number, however long (a
// cut numeral would read as two numbers).
bool readNumber(lua_State* L, RKVfsFile* file) {
  int c;
  do c = rk_fgetc(file);
  while (c != EOF && std::isspace(c));
  std::string text;
  auto accept = [&](const char* set) {
    // c <= 0 rejects EOF and also a zero byte, which strchr would otherwise match as the set's
    // terminator.
    if (c <= 0 || !std::strchr(set, c)) return false;
    text.push_back(static_cast<char>(c));
    c = rk_fgetc(file);
    return true;
  };
  const char* digits = "0123456789";
  accept("+-");
  // After "0x" the digit set grows to hex, and digits[10] is then nonzero, so the exponent letters
  // become pP. For " 0x1Fp3" the text is "0x1Fp3" and strtod gives 31 * 8 = 248.
  if (accept("0") && accept("xX")) digits = "0123456789abcdefABCDEF";
  while (accept(digits)) {
  }
  if (accept(".")) {
    while (accept(digits)) {
    }
  }
  if (accept(digits[10] ? "pP" : "eE")) {
    accept("+-");
    while (accept("0123456789")) {
    }
  }
  // Only the single lookahead character goes back. On a failed parse the accepted characters stay
  // consumed.
  if (c != EOF) rk_ungetc(c, file);
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // An incomplete numeral such as "12e" stops strtod early, so *end is not zero and the result is
  // nil.
  if (text.empty() || *end != '\0') {
    lua_pushnil(L);
    return false;
  }
  lua_pushnumber(L, value);
  return true;
}

// A count of 0 tests for the end and a positive count reads that many bytes. For strings, a
// leading '*' is skipped and only the next letter counts, so "*line" acts as "l". Any other value
// raises.
bool readFormat(lua_State* L, RKVfsFile* file, int argument) {
  if (lua_type(L, argument) == LUA_TNUMBER) {
    lua_Integer count = lua_tointeger(L, argument);
    if (count < 0) luaL_argerror(L, argument, "invalid format");
    return count == 0 ? testEnd(L, file) : readChars(L, file, static_cast<size_t>(count));
  }
  const char* format = lua_tostring(L, argument);
  if (format && *format == '*') ++format;
  switch (format ? *format : 0) {
    case 'n':
      return readNumber(L, file);
    case 'l':
      return readLine(L, file);
    case 'a':
      readChars(L, file, ~static_cast<size_t>(0));
      return true;  // even at the end
    default:
      return luaL_argerror(L, argument, "invalid format") != 0;
  }
}

// Reads the formats from position first on; the stack holds exactly one more
// value than the formats (the file). With no format reads a line.
int readFrom(lua_State* L, RKVfsFile* file, int first) {
  int formats = lua_gettop(L) - 1;
  rk_clearerr(file);
  errno = 0;
  bool success = true;
  int n = first;
  if (formats == 0) {
    success = readLine(L, file);
    n = first + 1;
  } else {
    // Reserves room for one result per format.
    luaL_checkstack(L, formats + LUA_MINSTACK, "too many arguments");
    for (; formats-- && success; ++n) success = readFormat(L, file, n);
  }
  if (rk_ferror(file)) return pushResult(L, false, nullptr, EIO);
  if (!success) {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
  return n - first;
}

// After the first failed write the later values are still type-checked but not written. The result
// is true, or nil, message and number with EBADF as the fallback.
int writeTo(lua_State* L, RKVfsFile* file, int first) {
  int values = lua_gettop(L) - 1;
  bool ok = true;
  errno = 0;
  for (int n = first; values--; ++n) {
    if (lua_type(L, n) == LUA_TNUMBER) {
      ok = ok && rk_fprintf(file, LUA_NUMBER_FMT, lua_tonumber(L, n)) > 0;
    } else {
      size_t length = 0;
      const char* text = luaL_checklstring(L, n, &length);
      ok = ok && rk_fwrite(text, 1, length, file) == length;
    }
  }
  return pushResult(L, ok, nullptr, EBADF);
}

// Upvalue 1 is the file userdata, which keeps it from being collected while iterating; upvalue 2
// says whether to close at the end. Read errors raise rather than returning nil.
int readLineIterator(lua_State* L) {
  LuaFile* f = static_cast<LuaFile*>(lua_touserdata(L, lua_upvalueindex(1)));
  RKVfsFile* file = handleOf(f);
  if (!file) return luaL_error(L, "file is already closed");
  errno = 0;
  bool got = readLine(L, file);
  if (rk_ferror(file)) return luaL_error(L, "%s", std::strerror(errno ? errno : EIO));
  if (got) return 1;
  if (lua_toboolean(L, lua_upvalueindex(2))) {  // io.lines(name) closes at the end
    // Clears the "" that readLine pushed and closeFile's results, so the iterator returns nothing
    // and the for loop ends.
    lua_settop(L, 0);
    closeFile(L, f);
  }
  return 0;
}

void pushLineIterator(lua_State* L, int fileIndex, bool closeAtEnd) {
  lua_pushvalue(L, fileIndex);
  lua_pushboolean(L, closeAtEnd);
  lua_pushcclosure(L, &readLineIterator, 2);
}

// File methods.

int file_close(lua_State* L) {
  // Raises for a value that is not a file or is already closed.
  checkOpenFile(L, 1);
  return closeFile(L, toLuaFile(L, 1));
}

int file_flush(lua_State* L) {
  RKVfsFile* file = checkOpenFile(L, 1);
  errno = 0;
  return pushResult(L, rk_fflush(file) == 0, nullptr, EIO);
}

int file_lines(lua_State* L) {
  checkOpenFile(L, 1);
  pushLineIterator(L, 1, false);
  return 1;
}

int file_read(lua_State* L) { return readFrom(L, checkOpenFile(L, 1), 2); }

// whence defaults to "cur" and the offset to 0; it returns the new position.
int file_seek(lua_State* L) {
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  static const char* const kNames[] = {"set", "cur", "end", nullptr};
  RKVfsFile* file = checkOpenFile(L, 1);
  int option = luaL_checkoption(L, 2, "cur", kNames);
  double number = luaL_optnumber(L, 3, 0);
  // NaN and offsets beyond a long fail as the C library fails a bad offset,
  // for plain files and archive entries alike.
  errno = 0;
  // NaN fails both comparisons, so it is caught together with offsets beyond about 2^63 in either
  // direction.
  if (!(number > -9223372036854775808.0 && number < 9223372036854775808.0)) {
    return pushResult(L, false, nullptr, EINVAL);
  }
  if (rk_fseek(file, static_cast<long>(number), kWhence[option]) != 0) return pushResult(L, false, nullptr, EINVAL);
  lua_pushnumber(L, static_cast<lua_Number>(rk_ftell(file)));
  return 1;
}

int file_setvbuf(lua_State* L) {
  static const int kModes[] = {_IONBF, _IOFBF, _IOLBF};
  static const char* const kNames[] = {"no", "full", "line", nullptr};
  RKVfsFile* file = checkOpenFile(L, 1);
  // The mode is required; the size defaults to LUAL_BUFFERSIZE and must not be negative.
  int option = luaL_checkoption(L, 2, nullptr, kNames);
  lua_Integer size = luaL_optinteger(L, 3, LUAL_BUFFERSIZE);
  if (size < 0) luaL_argerror(L, 3, "invalid size");
  errno = 0;
  return pushResult(L, rk_setvbuf(file, nullptr, kModes[option], static_cast<size_t>(size)) == 0, nullptr, EINVAL);
}

int file_write(lua_State* L) { return writeTo(L, checkOpenFile(L, 1), 2); }

// Skips non-files, standard handles and closed files; close errors are ignored.
int file_gc(lua_State* L) {
  LuaFile* f = toLuaFile(L, 1);
  if (!f || f->kind == FileKind::Standard || !f->file) return 0;
  RKVfsFile* file = f->file;
  f->file = nullptr;
  if (f->kind == FileKind::Pipe) {
    rk_pclose(file);
  } else {
    rk_fclose(file);
  }
  return 0;
}

int file_tostring(lua_State* L) {
  RKVfsFile* file = handleOf(checkLuaFile(L, 1));
  if (file) {
    // The address shown is the userdata block's, not the layer's handle.
    lua_pushfstring(L, "file (%p)", lua_touserdata(L, 1));
  } else {
    lua_pushliteral(L, "file (closed)");
  }
  return 1;
}

// The io functions.

int io_open(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  const char* mode = luaL_optstring(L, 2, "r");
  // A refused name still passes luaL_checkstring first, so non-strings raise while zero bytes give
  // a three-value failure.
  if (kamo_path_refused(L, 1)) return refuseName(L);
  LuaFile* f = newFile(L, FileKind::Plain);
  f->file = KAMOLuaFileLibrary::OpenFile(path, mode);
  return f->file ? 1 : pushResult(L, false, path, ENOENT);
}

int io_close(lua_State* L) {
  // With no argument the default output is closed; for the standard stdout this answers "cannot
  // close standard file".
  if (lua_isnone(L, 1)) lua_getfield(L, LUA_REGISTRYINDEX, kOutputKey);
  return file_close(L);
}

int io_flush(lua_State* L) {
  RKVfsFile* file = defaultFile(L, kOutputKey, "output");
  errno = 0;
  return pushResult(L, rk_fflush(file) == 0, nullptr, EIO);
}

// io.input / io.output: sets the default from a name or an open file, then
// returns the current default.
int setDefaultFile(lua_State* L, const char* key, const char* mode) {
  if (!lua_isnoneornil(L, 1)) {
    if (const char* path = lua_tostring(L, 1)) {
      if (kamo_path_refused(L, 1)) return luaL_argerror(L, 1, KAMOLuaFileLibrary::kZeroInName);
      LuaFile* f = newFile(L, FileKind::Plain);
      f->file = KAMOLuaFileLibrary::OpenFile(path, mode);
      if (!f->file) return raiseOpenError(L, 1, path);
    } else {
      checkOpenFile(L, 1);
      lua_pushvalue(L, 1);
    }
    lua_setfield(L, LUA_REGISTRYINDEX, key);
  }
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  return 1;
}

int io_input(lua_State* L) { return setDefaultFile(L, kInputKey, "r"); }
int io_output(lua_State* L) { return setDefaultFile(L, kOutputKey, "w"); }

int io_lines(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    // Leaves only the default input, at index 1 where file_lines expects it; that iterator does
    // not close the file.
    lua_settop(L, 0);
    lua_getfield(L, LUA_REGISTRYINDEX, kInputKey);
    return file_lines(L);
  }
  const char* path = luaL_checkstring(L, 1);
  if (kamo_path_refused(L, 1)) return luaL_argerror(L, 1, KAMOLuaFileLibrary::kZeroInName);
  LuaFile* f = newFile(L, FileKind::Plain);
  f->file = KAMOLuaFileLibrary::OpenFile(path, "r");
  if (!f->file) return raiseOpenError(L, 1, path);
  // The iterator made for a named file closes it once the lines run out.
  pushLineIterator(L, lua_gettop(L), true);
  return 1;
}

int io_read(lua_State* L) {
  // With the file on top, the formats sit at 1 through top - 1, just as readFrom counts them.
  RKVfsFile* file = defaultFile(L, kInputKey, "input");  // pushed on top
  return readFrom(L, file, 1);
}

int io_write(lua_State* L) {
  RKVfsFile* file = defaultFile(L, kOutputKey, "output");
  return writeTo(L, file, 1);
}

int io_popen(lua_State* L) {
  const char* command = luaL_checkstring(L, 1);
  const char* mode = luaL_optstring(L, 2, "r");
  if (kamo_path_refused(L, 1)) return refuseName(L);
  // Pipe kind makes close and the collector use rk_pclose.
  LuaFile* f = newFile(L, FileKind::Pipe);
  errno = 0;
  f->file = rk_popen(command, mode);
  return f->file ? 1 : pushResult(L, false, command, EINVAL);
}

int io_tmpfile(lua_State* L) {
  LuaFile* f = newFile(L, FileKind::Plain);
  errno = 0;
  f->file = rk_tmpfile();
  return f->file ? 1 : pushResult(L, false, nullptr, EIO);
}

// Answers nil for any value that is not a file, and "file" or "closed file" otherwise.
int io_type(lua_State* L) {
  luaL_checkany(L, 1);
  LuaFile* f = toLuaFile(L, 1);
  if (!f) {
    lua_pushnil(L);
  } else if (handleOf(f)) {
    lua_pushliteral(L, "file");
  } else {
    lua_pushliteral(L, "closed file");
  }
  return 1;
}

// os.remove and os.rename: refused below a mount, like every other write.

int os_remove(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  if (kamo_path_refused(L, 1)) return refuseName(L);
  errno = 0;
  // EROFS is the fallback when the layer leaves errno unset, as it does below a mount.
  return pushResult(L, rk_remove(path) == 0, path, EROFS);
}

int os_rename(lua_State* L) {
  const char* from = luaL_checkstring(L, 1);
  const char* to = luaL_checkstring(L, 2);
  if (kamo_path_refused(L, 1) || kamo_path_refused(L, 2)) return refuseName(L);
  errno = 0;
  return pushResult(L, rk_rename(from, to) == 0, from, EROFS);
}

void createFileMetatable(lua_State* L) {
  static const luaL_Reg kMethods[] = {
      {"close", &file_close},         {"flush", &file_flush},     {"lines", &file_lines}, {"read", &file_read},
      {"seek", &file_seek},           {"setvbuf", &file_setvbuf}, {"write", &file_write}, {"__gc", &file_gc},
      {"__tostring", &file_tostring}, {nullptr, nullptr},
  };
  // The metatable is registered under kFileMeta and serves as its own __index, so f:read finds the
  // methods.
  luaL_newmetatable(L, kFileMeta);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  luaL_register(L, nullptr, kMethods);
  lua_pop(L, 1);
}

// io.stdin and the others wrap the layer's standard streams.
void setStandardFile(lua_State* L, int ioTable, const char* name, RKVfsFile** slot, const char* defaultKey) {
  LuaFile* f = newFile(L, FileKind::Standard);
  f->standard = slot;
  if (defaultKey) {
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, defaultKey);
  }
  lua_setfield(L, ioTable, name);
}

}  // namespace

bool KAMOLuaFileLibrary::IsWriteMode(const char* mode) {
  // A null mode counts as writing. "r" and "rb" do not, while "r+", "w" and "a" do.
  return !mode || mode[0] != 'r' || std::strchr(mode, '+') != nullptr;
}

RKVfsFile* KAMOLuaFileLibrary::OpenFile(const char* path, const char* mode) {
  bool belowMount = RKVfsFileSystem::Get().IsVirtualPath(path);
  // Below a mount, writing is refused before the layer is called.
  if (belowMount && IsWriteMode(mode)) {
    errno = EROFS;
    return nullptr;
  }
  errno = 0;
  RKVfsFile* file = rk_fopen(path, mode);
  // errno was cleared before the open, so a failure with no cause, or any failure below a mount,
  // becomes ENOENT.
  if (!file && (belowMount || errno == 0)) errno = ENOENT;
  return file;
}

void KAMOLuaFileLibrary::Install(KAMOLuaState& state) {
  lua_State* L = state.Get();
  // A state without a lua_State is left unchanged.
  if (!L) return;
  KAMOScopedLuaState scope(L);
  createFileMetatable(L);

  static const luaL_Reg kIoFunctions[] = {
      {"close", &io_close},     {"flush", &io_flush},   {"input", &io_input}, {"lines", &io_lines},
      {"open", &io_open},       {"output", &io_output}, {"popen", &io_popen}, {"read", &io_read},
      {"tmpfile", &io_tmpfile}, {"type", &io_type},     {"write", &io_write}, {nullptr, nullptr},
  };
  // The table the standard libraries made, so require "io" gives the same.
  luaL_register(L, "io", kIoFunctions);
  // The io table stays on the stack so the standard handles can be stored in it.
  int io = lua_gettop(L);
  setStandardFile(L, io, "stdin", &rk_stdin, kInputKey);
  setStandardFile(L, io, "stdout", &rk_stdout, kOutputKey);
  setStandardFile(L, io, "stderr", &rk_stderr, nullptr);

  static const luaL_Reg kOsFunctions[] = {{"remove", &os_remove}, {"rename", &os_rename}, {nullptr, nullptr}};
  // Only remove and rename are replaced; the other os functions stay as the standard library made
  // them.
  luaL_register(L, "os", kOsFunctions);
}
