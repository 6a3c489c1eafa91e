#include "tests/support/KAMOTestGame.h"

#include "game/GameModules.h"

void KAMOTestGame::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"getModuleCount", &_getModuleCount},
      {"getModule", &_getModule},
      {"runModules", &_runModules},
      {"runChunk", &_runChunk},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

// getModuleCount() -> the number of embedded modules
int KAMOTestGame::_getModuleCount(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  lua_pushinteger(L, static_cast<lua_Integer>(game_module_count()));
  return 1;
}

// getModule(n) -> chunk name, bytecode of the n-th module (1-based); nothing
// outside the table
int KAMOTestGame::_getModule(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  lua_Integer n = luaL_checkinteger(L, 1);
  if (n < 1 || static_cast<size_t>(n) > game_module_count()) return 0;
  const GameModule& module = game_module(static_cast<size_t>(n - 1));
  lua_pushstring(L, module.chunkName);
  lua_pushlstring(L, reinterpret_cast<const char*>(module.bytes), module.size);
  return 2;
}

// runModules(first, last): runs the modules first to last (1-based, clamped
// to the table) as the game's start-up does
int KAMOTestGame::_runModules(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  lua_Integer first = luaL_checkinteger(L, 1);
  lua_Integer last = luaL_optinteger(L, 2, static_cast<lua_Integer>(game_module_count()));
  if (first < 1) first = 1;
  if (last > static_cast<lua_Integer>(game_module_count())) last = static_cast<lua_Integer>(game_module_count());
  for (lua_Integer n = first; n <= last; ++n) game_run_module(game_module(static_cast<size_t>(n - 1)));
  return 0;
}

// runChunk(bytes): runs the bytes as the runner runs a module
int KAMOTestGame::_runChunk(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  size_t size = 0;
  const char* bytes = luaL_checklstring(L, 1, &size);
  GameModule module{"test chunk", reinterpret_cast<const unsigned char*>(bytes), size};
  game_run_module(module);
  return 0;
}

void kamo_register_game_test_classes() { kamo_register_singleton_class<KAMOTestGame>(); }
