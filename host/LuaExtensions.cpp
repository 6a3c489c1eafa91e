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
