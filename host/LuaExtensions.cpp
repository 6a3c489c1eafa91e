#include "host/LuaExtensions.h"

#include <lua.hpp>

#include "host/Baso.h"
#include "host/LuaCrypto.h"
#include "script/KAMOLuaState.h"
#include "util/RKVfs.h"

// The socket libraries' Lua parts, compiled to bytecode at build time.
#include "lua_parts/ltn12.h"
#include "lua_parts/mime.h"
#include "lua_parts/socket.h"
#include "lua_parts/socket_ftp.h"
#include "lua_parts/socket_headers.h"
#include "lua_parts/socket_http.h"
#include "lua_parts/socket_smtp.h"
#include "lua_parts/socket_tp.h"
#include "lua_parts/socket_url.h"

extern "C" {
int luaopen_luasql_sqlite3(lua_State* L);
int luaopen_lfs(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace {

struct EmbeddedModule {
  const char* name;
  const unsigned char* bytecode;
  size_t size;
};

const EmbeddedModule kLuaParts[] = {
    {"ltn12", luaJIT_BC_ltn12, luaJIT_BC_ltn12_SIZE},
    {"mime", luaJIT_BC_mime, luaJIT_BC_mime_SIZE},
    {"socket", luaJIT_BC_socket, luaJIT_BC_socket_SIZE},
    {"socket.ftp", luaJIT_BC_socket_ftp, luaJIT_BC_socket_ftp_SIZE},
    {"socket.http", luaJIT_BC_socket_http, luaJIT_BC_socket_http_SIZE},
    {"socket.smtp", luaJIT_BC_socket_smtp, luaJIT_BC_socket_smtp_SIZE},
    {"socket.tp", luaJIT_BC_socket_tp, luaJIT_BC_socket_tp_SIZE},
    {"socket.url", luaJIT_BC_socket_url, luaJIT_BC_socket_url_SIZE},
    // The http and smtp parts of this LuaSocket build need it too.
    {"socket.headers", luaJIT_BC_socket_headers, luaJIT_BC_socket_headers_SIZE},
};

// A package.preload loader: runs the module's bytecode (upvalue 1) with the
// module name as its argument, as require does.
int loadEmbeddedModule(lua_State* L) {
  auto* module = static_cast<const EmbeddedModule*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (luaL_loadbuffer(L, reinterpret_cast<const char*>(module->bytecode), module->size, module->name) != 0) {
    return lua_error(L);
  }
  lua_pushstring(L, module->name);
  lua_call(L, 1, 1);
  return 1;
}

// Stands in front of a library function that takes file names at
// arguments 1 to the count in upvalue 2: a name holding a zero byte would
// reach another file once cut, so it is refused (logged) and the call
// answers nil and why, as the library answers its own failures.
int checkedNames(lua_State* L) {
  const int count = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
  for (int i = 1; i <= count; ++i) {
    if (kamo_path_refused(L, i)) {
      lua_pushnil(L);
      lua_pushliteral(L, "the file name holds a zero byte");
      return 2;
    }
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Puts the check in front of the function table[name].
void checkNamesOf(lua_State* L, int table, const char* name, int count) {
  lua_getfield(L, table, name);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushinteger(L, count);
  lua_pushcclosure(L, &checkedNames, 2);
  lua_setfield(L, table, name);
}

// The file system and database libraries name files too.
void checkFileNames(lua_State* L) {
  KAMOScopedLuaState scoped(L);
  lua_getglobal(L, "lfs");
  if (lua_istable(L, -1)) {
    const int lfs = lua_gettop(L);
    static const struct {
      const char* name;
      int count;
    } kFunctions[] = {{"attributes", 1}, {"chdir", 1}, {"dir", 1},   {"link", 2},
                      {"lock_dir", 1},   {"mkdir", 1}, {"rmdir", 1}, {"symlinkattributes", 1},
                      {"touch", 1}};
    for (const auto& function : kFunctions) checkNamesOf(L, lfs, function.name, function.count);
  }
  // An environment's connect opens a database file: its methods are shared
  // by every environment, so one made here shows where they are.
  lua_getglobal(L, "luasql");
  if (!lua_istable(L, -1)) return;
  lua_getfield(L, -1, "sqlite3");
  if (!lua_isfunction(L, -1) || lua_pcall(L, 0, 1, 0) != 0 || !lua_getmetatable(L, -1)) return;
  lua_getfield(L, -1, "__index");
  if (lua_istable(L, -1)) checkNamesOf(L, lua_gettop(L), "connect", 2);  // self, then the file
  lua_pop(L, 2);
  lua_getfield(L, -1, "close");
  if (lua_isfunction(L, -1)) {
    lua_pushvalue(L, -2);
    lua_pcall(L, 1, 0, 0);
  }
}

// Opens a C module and publishes it as a global and as already loaded.
void openAsGlobal(lua_State* L, lua_CFunction opener, const char* global, const char* moduleName) {
  lua_pushcfunction(L, opener);
  lua_call(L, 0, 1);
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaded");
  lua_pushvalue(L, -3);
  lua_setfield(L, -2, moduleName);
  lua_pop(L, 2);
  lua_setglobal(L, global);
}

// Opens the crypto library, which sets its global and package.loaded itself.
// A failure is reported and the start-up goes on.
void openCrypto(lua_State* L) {
  KAMOScopedLuaState scoped(L);
  lua_pushcfunction(L, &luaopen_crypto);
  lua_pushstring(L, "crypto");
  int status = lua_pcall(L, 1, 0, 0);
  if (status != 0) scoped.ReportErrorStatus(rk_stdout, status);
}

}  // namespace

void openLuaExtensions() {
  lua_State* L = baso_get_lua_state();
  if (!L) return;
  int top = lua_gettop(L);

  openCrypto(L);
  openAsGlobal(L, &luaopen_luasql_sqlite3, "luasql", "luasql.sqlite3");
  openAsGlobal(L, &luaopen_lfs, "lfs", "lfs");
  checkFileNames(L);

  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "preload");
  }
  lua_pushcfunction(L, &luaopen_socket_core);
  lua_setfield(L, -2, "socket.core");
  lua_pushcfunction(L, &luaopen_mime_core);
  lua_setfield(L, -2, "mime.core");
  for (const EmbeddedModule& module : kLuaParts) {
    lua_pushlightuserdata(L, const_cast<EmbeddedModule*>(&module));
    lua_pushcclosure(L, &loadEmbeddedModule, 1);
    lua_setfield(L, -2, module.name);
  }
  lua_settop(L, top);
}
