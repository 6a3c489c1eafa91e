// Runs the game's embedded script modules, each to completion, in their
// fixed order.
#include <cstddef>

#include "host/Baso.h"
#include "host/HostModules.h"

namespace {

struct GameModule {
  const char* name;
  const unsigned char* bytes;
  size_t size;
};

// The modules, in the order they run (none are embedded yet).
const GameModule* const kModules = nullptr;
const size_t kModuleCount = 0;

}  // namespace

void host_run_game_scripts() {
  for (size_t i = 0; i < kModuleCount; ++i) {
    baso_run_data(kModules[i].bytes, kModules[i].size, BASO_DATA_CHUNK, BASO_DATA_PLAIN);
  }
}
