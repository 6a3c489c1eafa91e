// Runs the game's embedded script modules, each to completion, in their
// fixed order. Kept apart from the module table so the script runner can use
// the table while running its own files instead.
#include "game/GameModules.h"
#include "host/HostModules.h"

void host_run_game_scripts() {
  for (size_t i = 0; i < game_module_count(); ++i) game_run_module(game_module(i));
}
