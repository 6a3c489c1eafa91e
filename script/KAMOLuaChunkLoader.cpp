/*
 * Replaces loadfile, dofile and require, and adds package.searchpath and a Lua-file searcher. The
 * replacements open files through the engine's file library and virtual file layer. Names rejected
 * by kamo_path_refused are answered with kZeroInName. LoadFile reads a whole file, or stdin, into
 * memory and compiles it with luaL_loadbufferx. SearchPath expands a ';'-separated list of
 * templates and returns the first candidate that exists and is not a directory. Install sets all
 * of these into a state, wrapping the existing require and putting the searcher into
 * package.loaders.
 */
#include "script/KAMOLuaChunkLoader.h"

#include <cerrno>
#include <cstring>

#include "script/KAMOLuaFileLibrary.h"
#include "util/RKVfs.h"

// loadfile, dofile and the package functions stand in for the standard
// library's own, so they check and raise errors as those do (luaL_check*),
// without the engine's prologue.
namespace {

constexpr const char* kZeroInName = KAMOLuaFileLibrary::kZeroInName;

// The search resumes after the inserted text, so replacement text is never rescanned; for example,
// "a.b.c" with "." to "/" gives "a/b/c". An empty pattern returns early because find would match
// it at every position.
void replaceAll(std::string& text, const char* what, const std::string& with) {
  size_t length = std::strlen(what);
  if (length == 0) return;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, length, with);
  }
}

// Judges a candidate by stat alone: it must exist and not be a directory. A file that later fails
// to open still counts as found.
bool isReadableFile(const std::string& path) {
  RKVfsStat st;
  return rk_stat(path.c_str(), &st) == 0 && st.exists && !st.isDirectory;
}

// errno is reset so LoadFile can tell whether the read set it. The file is read in 16 KiB pieces
// until a read returns nothing, and end of file is success; only rk_ferror marks a failure.
bool readWhole(RKVfsFile* file, std::string& bytes) {
  char piece[16384];
  size_t got;
  errno = 0;
  while ((got = rk_fread(piece, 1, sizeof piece, file)) > 0) bytes.append(piece, got);
  return rk_ferror(file) == 0;
}

// loadfile([path [, mode [, env]]])
int base_loadfile(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  const char* mode = luaL_optstring(L, 2, nullptr);
  bool withEnvironment = !lua_isnoneornil(L, 3);
  if (withEnvironment) luaL_checktype(L, 3, LUA_TTABLE);
  // A refused name gives nil and the message instead of raising, the same shape as a failed load.
  if (kamo_path_refused(L, 1)) {
    lua_pushnil(L);
    lua_pushstring(L, kZeroInName);
    return 2;
  }
  if (KAMOLuaChunkLoader::LoadFile(L, path, mode) != 0) {
    lua_pushnil(L);
    // On failure LoadFile leaves its message on top; the nil is moved beneath it, so the results
    // are nil followed by the message.
    lua_insert(L, -2);
    return 2;
  }
  if (withEnvironment) {
    lua_pushvalue(L, 3);
    // The table at argument 3 replaces the loaded function's environment.
    lua_setfenv(L, -2);
  }
  return 1;
}

// dofile([path]): runs the chunk and returns all its results
int base_dofile(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  if (kamo_path_refused(L, 1)) return luaL_argerror(L, 1, kZeroInName);
  // Only the path stays below the chunk. After the call, everything above index 1 is a result: a
  // chunk returning two values leaves a top of 3, so 2 is returned.
  lua_settop(L, 1);
  if (KAMOLuaChunkLoader::LoadFile(L, path, nullptr) != 0) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

// package.searchpath(name, path [, sep [, rep]])
int package_searchpath(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const char* templates = luaL_checkstring(L, 2);
  const char* sep = luaL_optstring(L, 3, ".");
  const char* rep = luaL_optstring(L, 4, "/");
  if (kamo_path_refused(L, 1) || kamo_path_refused(L, 2)) {
    lua_pushnil(L);
    lua_pushstring(L, kZeroInName);
    return 2;
  }
  std::string found, tried;
  if (KAMOLuaChunkLoader::SearchPath(name, templates, sep, rep, found, tried)) {
    lua_pushlstring(L, found.data(), found.size());
    return 1;
  }
  lua_pushnil(L);
  lua_pushlstring(L, tried.data(), tried.size());
  return 2;
}

// The searcher require calls with a module name; the package table is its
// upvalue. Returns the loaded chunk, or the list of files tried.
int searchLuaModule(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_getfield(L, lua_upvalueindex(1), "path");
  const char* templates = lua_tostring(L, -1);
  if (!templates) return luaL_error(L, "'package.path' must be a string");
  std::string found, tried;
  // The separator and replacement are fixed, so the module "ui.menu" is looked up as "ui/menu".
  if (!KAMOLuaChunkLoader::SearchPath(name, templates, ".", "/", found, tried)) {
    lua_pushlstring(L, tried.data(), tried.size());
    // Returning a string tells require that this searcher found nothing; require adds the string
    // to its error message.
    return 1;
  }
  if (KAMOLuaChunkLoader::LoadFile(L, found.c_str(), nullptr) != 0) {
    lua_pushfstring(L, "error loading module '%s' from file '%s':\n\t%s", name, found.c_str(), lua_tostring(L, -1));
    return lua_error(L);
  }
  return 1;
}

// require(name): the VM's own (upvalue 1), which hands its searchers the
// name cut at a zero byte, so such a name is refused before.
int checkedRequire(lua_State* L) {
  luaL_checkstring(L, 1);
  // Upvalue 1 is the previous require. It is placed under all the arguments and called with them,
  // and all its results are returned.
  if (kamo_path_refused(L, 1)) return luaL_argerror(L, 1, kZeroInName);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

}  // namespace

int KAMOLuaChunkLoader::LoadFile(lua_State* L, const char* path, const char* mode) {
  // A null path reads rk_stdin, which is never closed below; only a file opened here is closed.
  RKVfsFile* file = path ? KAMOLuaFileLibrary::OpenFile(path, "rb") : rk_stdin;
  const char* shownName = path ? path : "stdin";
  if (!file) {
    lua_pushfstring(L, "cannot open %s: %s", shownName, std::strerror(errno ? errno : ENOENT));
    return LUA_ERRFILE;
  }
  std::string bytes;
  bool ok = readWhole(file, bytes);
  // errno is saved before rk_fclose can change it. EIO stands in when the read failed without
  // setting errno, as ENOENT does above for an open failure.
  int error = errno ? errno : EIO;
  if (path) rk_fclose(file);
  if (!ok) {
    lua_pushfstring(L, "cannot read %s: %s", shownName, std::strerror(error));
    return LUA_ERRFILE;
  }
  // "@" marks the chunk name as a file name and "=" as text shown as is in error messages.
  std::string chunkName = path ? std::string("@") + path : std::string("=stdin");
  return luaL_loadbufferx(L, bytes.data(), bytes.size(), chunkName.c_str(), mode);
}

bool KAMOLuaChunkLoader::SearchPath(const char* name, const char* templates, const char* sep, const char* rep,
                                    std::string& found, std::string& tried) {
  std::string fileName = name;
  replaceAll(fileName, sep, rep);
  // tried is cleared first, and found is written only on success.
  tried.clear();
  const char* next = templates;
  while (*next) {
    const char* end = std::strchr(next, ';');
    if (!end) end = next + std::strlen(next);
    std::string candidate(next, end);
    // On the last segment next stays at the terminator, which ends the loop. Empty segments such
    // as those in ";;" are skipped.
    next = *end ? end + 1 : end;
    if (candidate.empty()) continue;
    // Every "?" is replaced. For the name "ui.menu" and the templates "?.lua;lib/?.lua", this
    // tries "ui/menu.lua", then "lib/ui/menu.lua". Each miss appends "\n\tno file '...'" to tried.
    replaceAll(candidate, "?", fileName);
    if (isReadableFile(candidate)) {
      found = candidate;
      return true;
    }
    tried += "\n\tno file '" + candidate + "'";
  }
  return false;
}

void KAMOLuaChunkLoader::Install(KAMOLuaState& state) {
  lua_State* L = state.Get();
  if (!L) return;
  KAMOScopedLuaState scope(L);
  lua_pushcfunction(L, &base_loadfile);
  lua_setglobal(L, "loadfile");
  lua_pushcfunction(L, &base_dofile);
  lua_setglobal(L, "dofile");
  // require is wrapped only when a function is present; the closure takes it as upvalue 1.
  lua_getglobal(L, "require");
  if (lua_isfunction(L, -1)) {
    lua_pushcclosure(L, &checkedRequire, 1);
    lua_setglobal(L, "require");
  }

  // The package table is taken from the registry's _LOADED rather than the global name. If it is
  // missing, searchpath and the searcher are left as they were.
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, "package");
  if (!lua_istable(L, -1)) return;
  int package = lua_gettop(L);
  lua_pushcfunction(L, &package_searchpath);
  lua_setfield(L, package, "searchpath");
  // require keeps using this very table, so the searcher is put into it.
  lua_getfield(L, package, "loaders");
  if (!lua_istable(L, -1)) return;
  lua_pushvalue(L, package);
  lua_pushcclosure(L, &searchLuaModule, 1);
  // Slot 2 is the Lua-file searcher, after preload in slot 1, so only that searcher is replaced
  // and the others keep their places.
  lua_rawseti(L, -2, 2);
}
