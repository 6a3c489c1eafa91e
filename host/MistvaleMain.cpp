// The game's process entry: refuses a second instance, then runs the host.
// The game reads no command line. Built with MISTVALE_TEST it is the test
// build, mistvale_test: the test library installs its driver first.
#include <cstdio>

#include "host/Host.h"
#include "platform/PlatformInstanceLock.h"

#ifdef MISTVALE_TEST
void mistvale_test_install();
#endif

int main(int argc, char** argv) {
#ifdef MISTVALE_TEST
  mistvale_test_install();
#endif
  if (platform_acquire_instance_lock(kGameId) == InstanceLock::HELD) {
    std::fprintf(stderr, "mistvale: the game is already running\n");
    return -1;
  }
  return host_main(argc, argv);
}
