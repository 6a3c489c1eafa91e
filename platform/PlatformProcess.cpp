#include "platform/PlatformProcess.h"

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <limits>

bool platform_process_has_ended(long pid) {
  // kill() reads 0 and negative ids as process groups: never asked of them.
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  // Signal 0 only checks the process: EPERM means it runs under another user.
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}
