#include "game/GameModules.h"

#include "host/Baso.h"

namespace {
#include "GameModuleTable.inc"
}  // namespace

size_t game_module_count() { return sizeof kGameModules / sizeof kGameModules[0]; }

const GameModule& game_module(size_t index) { return kGameModules[index]; }

void game_run_module(const GameModule& module) {
  baso_run_data(module.bytes, module.size, BASO_DATA_CHUNK, BASO_DATA_PLAIN);
}
