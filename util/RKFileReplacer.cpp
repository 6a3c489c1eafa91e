#include "util/RKFileReplacer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/PlatformFiles.h"
#include "platform/PlatformProcess.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"

namespace {

// Beside the target, unique in this process and among living processes: a
// file of that name is left by a process that had this id, and is stale.
std::string temporaryNameFor(const std::string& target) {
  static std::atomic<uint32_t> counter{0};
  return target + "." + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp";
}

bool allDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The id of the process that made a file of this name as a temporary file
// of the target named targetName ("<targetName>.<pid>-<n>.tmp"), or 0 when
// the name is not such a temporary file's.
long writerOfTemporary(const std::string& name, const std::string& targetName) {
  static const std::string suffix = ".tmp";
  size_t prefix = targetName.size() + 1;
  if (name.size() <= prefix + suffix.size() || name.compare(0, targetName.size(), targetName) != 0 ||
      name[targetName.size()] != '.' || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return 0;
  }
  std::string middle = name.substr(prefix, name.size() - prefix - suffix.size());
  size_t dash = middle.find('-');
  if (dash == std::string::npos) return 0;
  std::string pid = middle.substr(0, dash);
  if (!allDigits(pid) || !allDigits(middle.substr(dash + 1)) || pid.size() > 9) return 0;
  return std::stol(pid);
}

// A writer killed while it wrote leaves its temporary file behind: those of
// the target whose writer has ended go. A running writer's file stays, and
// so does every other file.
void removeTemporariesOfEndedWriters(const std::string& target) {
  size_t slash = target.find_last_of('/');
  if (slash == std::string::npos) return;
  std::string folder = target.substr(0, slash + 1);
  std::string targetName = target.substr(slash + 1);
  PlatformDirListing listing;
  if (!listing.Open(folder.c_str())) return;
  std::string name;
  bool isDirectory = false;
  while (listing.Next(name, isDirectory)) {
    if (isDirectory) continue;
    long writer = writerOfTemporary(name, targetName);
    if (writer > 0 && platform_process_has_ended(writer)) platform_unlink((folder + name).c_str());
  }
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
    removeTemporariesOfEndedWriters(target_);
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
