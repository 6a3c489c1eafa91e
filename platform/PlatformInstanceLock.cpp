#include "platform/PlatformInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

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

// Why the lock file at path could not be opened. A link there is refused
// (O_NOFOLLOW) with ELOOP, whose own text would speak of a loop of links.
std::string openFailure(const std::string& path, int error) {
  struct stat info;
  if (error == ELOOP && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    return path + " is a symbolic link";
  }
  return path + ": " + std::strerror(error);
}

// Takes the lock of the file at path for the rest of the process's life.
InstanceLock lockForLife(const std::string& path, std::string* why) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    *why = openFailure(path, errno);
    return InstanceLock::UNAVAILABLE;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool held = errno == EWOULDBLOCK;
    if (!held) *why = path + ": " + std::strerror(errno);
    close(fd);
    return held ? InstanceLock::HELD : InstanceLock::UNAVAILABLE;
  }
  return InstanceLock::ACQUIRED;  // fd stays open: the lock lives as long as the process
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
  InstanceLock lock = folder.empty() ? InstanceLock::UNAVAILABLE : lockForLife(folder + "/" + gameId + ".lock", &why);
  if (lock == InstanceLock::UNAVAILABLE) std::fprintf(stderr, "instance lock: %s; running without one\n", why.c_str());
  return lock;
}

InstanceLock platform_acquire_folder_lock(const std::string& folder, const char* lockName, std::string* why) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    *why = folder + ": " + error.message();
    return InstanceLock::UNAVAILABLE;
  }
  return lockForLife(folder + "/" + lockName, why);
}
