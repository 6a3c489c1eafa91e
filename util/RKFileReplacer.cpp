#include "util/RKFileReplacer.h"

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/PlatformFiles.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"

namespace {

// The name of the next temporary file of the target, beside it. Unique in
// this process; another process, also one in another pid namespace with the
// same id, may use the same name, which is why the file is created
// exclusively and another name taken when it exists.
std::string temporaryNameFor(const std::string& target) {
  static std::atomic<uint32_t> counter{0};
  return target + "." + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp";
}

// Whether the text is a number as std::to_string writes it (decimal digits,
// no sign, no leading zero) no greater than max.
bool isPlainNumber(const std::string& text, uint64_t max) {
  if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= max;
}

// Whether a file of this name is a temporary file of the target named
// targetName, as temporaryNameFor makes them: "<targetName>.<pid>-<n>.tmp",
// the id above 0 and within the range of ids, the count a 32-bit number.
bool isTemporaryNameOf(const std::string& name, const std::string& targetName) {
  static const std::string suffix = ".tmp";
  size_t prefix = targetName.size() + 1;
  if (name.size() <= prefix + suffix.size() || name.compare(0, targetName.size(), targetName) != 0 ||
      name[targetName.size()] != '.' || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  std::string middle = name.substr(prefix, name.size() - prefix - suffix.size());
  size_t dash = middle.find('-');
  if (dash == std::string::npos) return false;
  std::string pid = middle.substr(0, dash);
  return isPlainNumber(pid, static_cast<uint64_t>(std::numeric_limits<pid_t>::max())) && pid != "0" &&
         isPlainNumber(middle.substr(dash + 1), std::numeric_limits<uint32_t>::max());
}

// A writer killed while it wrote leaves its temporary file behind, and its
// lock ended with it: the target's temporary files whose lock can be taken
// go, when they are regular files of this user's. A running writer holds
// its file's lock, whatever its process id and pid namespace, so its file
// stays; so does every other file.
void removeLeftoverTemporaries(const std::string& target) {
  size_t slash = target.find_last_of('/');
  if (slash == std::string::npos) return;
  std::string folder = target.substr(0, slash + 1);
  std::string targetName = target.substr(slash + 1);
  PlatformDirListing listing;
  if (!listing.Open(folder.c_str())) return;
  std::string name;
  bool isDirectory = false;
  while (listing.Next(name, isDirectory)) {
    if (!isDirectory && isTemporaryNameOf(name, targetName)) platform_remove_unlocked_file((folder + name).c_str());
  }
}

// How many names a write tries before it gives up: each taken name is a
// file standing there (a leftover, or another namespace's writer).
constexpr int kTemporaryNameAttempts = 100;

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
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporary_ = temporaryNameFor(target_);
    errno = 0;
    if (!stream_.OpenNew(temporary_.c_str())) {
      // Something stands at the name: it is never removed here (it may be
      // a running writer's); the leftovers go at the next commit.
      if (errno == EEXIST) continue;
      failure = withReason("the temporary file could not be created");
      break;
    }
    switch (platform_lock_created_file(stream_.NativeFile(), temporary_.c_str(), &lock_)) {
      case PlatformCreatedFileLock::Held:
      case PlatformCreatedFileLock::Unlocked:  // nobody can lock, nor remove, it there either
        return true;
      case PlatformCreatedFileLock::Lost:
        // A commit took the new file for a leftover before it was locked
        // and removes it: it is the cleaner's now, and this write takes
        // another name.
        stream_.Close();
        continue;
      case PlatformCreatedFileLock::Failed:
        // Unlocked, so not removed by name here: the next commit's cleaning
        // removes it, once it has made sure of the file by its lock.
        failure = withReason("the temporary file could not be locked");
        stream_.Close();
        break;
    }
    break;
  }
  if (failure.empty()) failure = "no free name for the temporary file";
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
    // Renamed while locked: the lock ends only now that the name is gone.
    temporary_.clear();
    platform_release_file_lock(lock_);
    lock_ = -1;
    removeLeftoverTemporaries(target_);
    return true;
  }
  Abandon();
  return false;
}

void RKFileReplacer::Abandon() {
  stream_.Close();
  // Removed while still locked: no other writer's file can stand at the name.
  if (!temporary_.empty()) platform_unlink(temporary_.c_str());
  temporary_.clear();
  platform_release_file_lock(lock_);
  lock_ = -1;
}
