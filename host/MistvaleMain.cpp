// The game's process entry: refuses a second instance, then runs the host.
// The game reads no command line.
#include "host/Host.h"
#include "platform/PlatformInstanceLock.h"

int main(int argc, char** argv) {
  if (!platform_acquire_instance_lock(kGameId)) return -1;
  return host_main(argc, argv);
}
