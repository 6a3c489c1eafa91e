#include "util/RKFileReplacer.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/PlatformFiles.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"

namespace {

// Beside the target, unique in this process and among living processes: a
// file of that name is left by a process that had this id, and is stale.
std::string temporaryNameFor(const std::string& target) {
  static std::atomic<uint32_t> counter{0};
  return target + "." + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp";
}

std::string withReason(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

}  // namespace

RKFileReplacer::~RKFileReplacer() { Abandon(); }

std::string RKFileReplacer::RefusalToReplace(const char* path) {
  RKVfsFileSystem& fs = RKVfsFileSystem::Get();
  std::string absolute = fs.GetAbsoluteFilePath(path);
  if (fs.FindVirtualDirectory(absolute)) return "it lies inside a mounted archive";
  switch (platform_entry_kind(absolute.c_str())) {
    case PlatformEntryKind::Missing:
    case PlatformEntryKind::RegularFile:
      return "";
    case PlatformEntryKind::Directory:
      return "a directory stands there";
    case PlatformEntryKind::SymbolicLink:
      return "a symbolic link stands there";
    case PlatformEntryKind::Other:
      break;
  }
  return "something other than a regular file stands there";
}

bool RKFileReplacer::Begin(const char* target, std::string& failure, bool makeDirectories) {
  Abandon();
  failure.clear();
  if (!target || !*target) {
    failure = "no file name";
    return false;
  }
  target_ = RKVfsFileSystem::Get().GetAbsoluteFilePath(target);
  failure = RefusalToReplace(target_.c_str());
  if (!failure.empty()) return false;
  if (makeDirectories) rk_mkdir(target_.substr(0, target_.find_last_of('/') + 1).c_str());
  temporary_ = temporaryNameFor(target_);
  platform_unlink(temporary_.c_str());  // a stale file or link itself, never what it points to
  if (stream_.OpenNew(temporary_.c_str())) return true;
  failure = withReason("the temporary file could not be created");
  temporary_.clear();
  return false;
}

bool RKFileReplacer::Commit(std::string& failure) {
  failure.clear();
  if (!stream_.IsOpen()) {
    failure = "nothing was begun";
    return false;
  }
  errno = 0;
  bool synced = stream_.Sync();
  if (!stream_.Close() || !synced) {
    failure = withReason("the data could not be written");
  } else if (!(failure = RefusalToReplace(target_.c_str())).empty()) {
    // Checked again: something may have taken the target's place meanwhile.
  } else if (rk_rename(temporary_.c_str(), target_.c_str()) != 0) {
    failure = withReason("the new file could not replace the old one");
  } else {
    temporary_.clear();
    return true;
  }
  Abandon();
  return false;
}

void RKFileReplacer::Abandon() {
  stream_.Close();
  if (!temporary_.empty()) platform_unlink(temporary_.c_str());
  temporary_.clear();
}
