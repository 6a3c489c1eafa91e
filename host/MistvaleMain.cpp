// The game's process entry: refuses a second instance, then runs the host.
// The game reads no command line.
#include <cstdio>

#include "host/Host.h"
#include "platform/PlatformInstanceLock.h"

int main(int argc, char** argv) {
  if (platform_acquire_instance_lock(kGameId) == InstanceLock::HELD) {
    std::fprintf(stderr, "mistvale: the game is already running\n");
    return -1;
  }
  return host_main(argc, argv);
}
