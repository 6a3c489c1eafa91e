// The game's process entry: refuses a second instance, and a second copy on
// the save folder, then runs the host. The game reads no command line. Built
// with MISTVALE_TEST it is the test build, mistvale_test: the test library
// installs its driver first.
#include <cstdio>
#include <string>

#include "host/Host.h"
#include "platform/PlatformInstanceLock.h"
#include "platform/PlatformUserFolders.h"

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
  // Copies with runtime folders of their own (another session, a sandbox)
  // pass the guard above; two copies on one save folder would overwrite
  // each other's saves. Taken before any script reads the save.
  std::string saveFolder = platform_appdata_folder(kSaveFolderName);
  std::string why;
  switch (platform_acquire_folder_lock(saveFolder, kSaveFolderLockName, &why)) {
    case InstanceLock::ACQUIRED:
      break;
    case InstanceLock::HELD:
      std::fprintf(stderr, "mistvale: the save folder %s is in use by another copy of the game\n", saveFolder.c_str());
      return -1;
    case InstanceLock::UNAVAILABLE:
      std::fprintf(stderr, "mistvale: save folder lock: %s; running without one\n", why.c_str());
      break;
  }
  return host_main(argc, argv);
}
