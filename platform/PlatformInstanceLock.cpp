#include "platform/PlatformInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* environmentFolder(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// A folder in the shared temporary folder is only as private as its owner and
// mode say; someone else may have made it first.
bool privateFolder(const std::string& path, std::string* why) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    *why = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    *why = path + " is not a directory";
  } else if (info.st_uid != getuid()) {
    *why = path + " belongs to another user";
  } else if ((info.st_mode & 077) != 0) {
    *why = path + " is open to other users";
  } else {
    return true;
  }
  return false;
}

}  // namespace

std::string platform_instance_lock_folder(std::string* why) {
  if (const char* runtimeDir = environmentFolder("XDG_RUNTIME_DIR")) return runtimeDir;
  const char* tmp = environmentFolder("TMPDIR");
  std::string path = std::string(tmp ? tmp : "/tmp") + "/kamo-" + std::to_string(getuid());
  if (!privateFolder(path, why)) return std::string();
  return path;
}

InstanceLock platform_acquire_instance_lock(const char* gameId) {
  std::string why;
  std::string folder = platform_instance_lock_folder(&why);
  if (folder.empty()) {
    std::fprintf(stderr, "instance lock: %s; running without one\n", why.c_str());
    return InstanceLock::UNAVAILABLE;
  }
  std::string path = folder + "/" + gameId + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "instance lock: %s: %s; running without one\n", path.c_str(), std::strerror(errno));
    return InstanceLock::UNAVAILABLE;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return InstanceLock::HELD;
  }
  return InstanceLock::ACQUIRED;  // fd stays open: the lock lives as long as the process
}
