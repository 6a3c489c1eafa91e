#include "host/HostModules.h"

#include <lua.hpp>

#include "host/Baso.h"
#include "host/LuaCrypto.h"
#include "script/KAMOLuaState.h"
#include "util/RKVfs.h"

namespace {

// Opens one script extension library on the state; its opener sets the global
// and package.loaded itself. A failure is reported and the start-up goes on.
void openLibrary(lua_State* state, lua_CFunction opener, const char* name) {
  KAMOScopedLuaState scoped(state);
  lua_pushcfunction(state, opener);
  lua_pushstring(state, name);
  int status = lua_pcall(state, 1, 0, 0);
  if (status != 0) scoped.ReportErrorStatus(rk_stdout, status);
}

// The script extension libraries, on the current context's main state.
void openLuaExtensions() {
  lua_State* state = baso_get_lua_state();
  if (!state) return;
  openLibrary(state, luaopen_crypto, "crypto");
}

}  // namespace

// Module start-up: each engine module creates its per-context singletons and
// registers its script classes, in a fixed order. The physics classes will
// register first, before the extension libraries.
void host_init_modules() { openLuaExtensions(); }

// The modules' application start and finish hooks; none needs one yet.
void host_call_module_app_hooks() {}

// The start-up script with the game's 2D conveniences.
void host_run_boot_script() {}
