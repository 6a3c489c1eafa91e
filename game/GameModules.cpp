#include "game/GameModules.h"

#include "host/Baso.h"
#include "script/KAMOLuaRuntime.h"
#include "script/KAMOLuaState.h"

namespace {

#include "GameModuleTable.inc"

// Runs the module given as light userdata through the host interface.
int runModule(lua_State* L) {
  const auto* module = static_cast<const GameModule*>(lua_touserdata(L, 1));
  baso_run_data(module->bytes, module->size, BASO_DATA_CHUNK, BASO_DATA_PLAIN);
  return 0;
}

}  // namespace

size_t game_module_count() { return sizeof kGameModules / sizeof kGameModules[0]; }

const GameModule& game_module(size_t index) { return kGameModules[index]; }

void game_run_module(const GameModule& module) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime || !runtime->GetMainState().IsValid()) return;
  // The host interface protects its calls only once a script has set a
  // traceback function; before that a module's error would reach the top of
  // the stack and end the process. So the runner protects each module
  // itself: the error is reported with its traceback and the next one runs.
  KAMOScopedLuaState state = runtime->GetScopedState();
  runtime->PushTracebackHandler(state);
  lua_pushcfunction(state, &runModule);
  lua_pushlightuserdata(state, const_cast<GameModule*>(&module));
  lua_pcall(state, 1, 0, -3);
  kamo_script_error_caught();
}
