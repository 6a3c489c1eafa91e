/*
 * Keeps the process-wide working directory and the table of archive mounts, and turns any path
 * into an absolute, normalised one that is matched against mounts by the longest case-insensitive
 * prefix. The mount table is copy-on-write: a mount builds a new vector, Publish swaps the pointer
 * under mountsMutex_, and readers keep whatever table Mounts() handed them. The working directory
 * has its own mutex_, apart from the mount locks. Removing, renaming and creating directories are
 * refused for paths inside a mount.
 */
#include "util/RKVfsFileSystem.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/PlatformFiles.h"
#include "util/RKVfsPath.h"
#include "util/RKVfsZipArchive.h"

namespace {
constexpr size_t kMaxDirectoryPath = 259;

// "a" becomes "a/" and "" becomes "/". A path already ending in '/' is kept as it is.
std::string asDirectory(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

// "/data/pak/" gives "pak". The root "/" gives "" because nothing follows its only slash.
std::string lastComponent(const std::string& dirPath) {
  std::string trimmed = dirPath;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  size_t slash = trimmed.find_last_of('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}
}  // namespace

const char* RKVfsVirtualDirectory::GetLocalPath(const char* absolutePath) const {
  size_t length = std::strlen(absolutePath);
  // dirPath ends with '/', so an absolute path equal to it, or one character shorter, yields ""
  // for the mount point.
  if (length <= dirPath.size()) return "";
  const char* local = absolutePath + dirPath.size();
  // Only the directory components must exist, not the last name.
  return archive->FindDir(local) ? local : nullptr;
}

RKVfsFileSystem& RKVfsFileSystem::Get() {
  // This is a function-local static, built on the first call and destroyed at exit, where the
  // destructor runs Cleanup.
  static RKVfsFileSystem fileSystem;
  return fileSystem;
}

RKVfsFileSystem::~RKVfsFileSystem() { Cleanup(); }

void RKVfsFileSystem::Init() {
  std::lock_guard<std::mutex> lock(mutex_);
  workingDirectory_ = asDirectory(rk_vfs_normalize_path(platform_current_directory()));
}

// Publishing an empty table unmounts everything. Each archive goes when its last holder, such as
// an open file, lets it go.
void RKVfsFileSystem::Cleanup() { Publish(std::make_shared<RKVfsMountTable>()); }

std::shared_ptr<const RKVfsMountTable> RKVfsFileSystem::Mounts() const {
  std::lock_guard<std::mutex> lock(mountsMutex_);
  return mounts_;
}

void RKVfsFileSystem::Publish(std::shared_ptr<const RKVfsMountTable> table) {
  std::lock_guard<std::mutex> lock(mountsMutex_);
  mounts_.swap(table);
  // The old table goes when its last reader lets it go, outside the lock.
}

std::string RKVfsFileSystem::GetWorkingDirectory() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The directory is filled lazily, so paths resolve even when Init was never called.
  if (workingDirectory_.empty()) workingDirectory_ = asDirectory(rk_vfs_normalize_path(platform_current_directory()));
  return workingDirectory_;
}

std::string RKVfsFileSystem::GetAbsoluteFilePath(const char* path) {
  // A null path resolves to the root "/".
  if (!path) return "/";
  if (rk_vfs_is_absolute(path)) return rk_vfs_normalize_path(path);
  // The working directory always ends with '/', so plain concatenation joins correctly before
  // normalising.
  return rk_vfs_normalize_path(GetWorkingDirectory() + path);
}

std::string RKVfsFileSystem::GetAbsoluteDirectoryPath(const char* path) {
  return asDirectory(GetAbsoluteFilePath(path));
}

std::string RKVfsFileSystem::GetRelativePath(const char* path) {
  if (!path) return "";
  std::string absolute = GetAbsoluteFilePath(path);
  std::string working = GetWorkingDirectory();

  size_t prefix = 0;  // up to and including the last '/' where both agree
  // For absolute "/a/b/c.txt" and working "/a/d/", prefix ends at 3 ("/a/"). The one '/' left in
  // "d/" adds "../", giving "../b/c.txt".
  for (size_t i = 0; i < absolute.size() && i < working.size(); ++i) {
    if (!rk_vfs_equal_nocase(&absolute[i], &working[i], 1)) break;
    if (absolute[i] == '/') prefix = i + 1;
  }
  // With no common directory at all, such as on different drives, the input comes back with only
  // its separators normalised.
  if (prefix == 0) return rk_vfs_normalize_separators(path);

  std::string result;
  for (size_t i = prefix; i < working.size(); ++i) {
    if (working[i] == '/') result += "../";
  }
  return result + absolute.substr(prefix);
}

std::optional<std::string> RKVfsFileSystem::RemapPath(const char* path) {
  std::string replacement;
  if (!pathHook_ || !path || !pathHook_(path, replacement)) return std::nullopt;
  return replacement;
}

std::shared_ptr<const RKVfsVirtualDirectory> RKVfsFileSystem::FindVirtualDirectory(
    const std::string& absolutePath) const {
  std::shared_ptr<const RKVfsVirtualDirectory> best;
  auto mounts = Mounts();  // held: the loop must not outlive its table
  for (const auto& mount : *mounts) {
    const std::string& dir = mount->dirPath;
    bool matches = false;
    // The trailing '/' in dir keeps "/data/pakx" from matching "/data/pak/". The else branch lets
    // "/data/pak", one shorter, match its own mount.
    if (absolutePath.size() >= dir.size()) {
      matches = rk_vfs_equal_nocase(absolutePath.c_str(), dir.c_str(), dir.size());
    } else if (absolutePath.size() + 1 == dir.size()) {
      matches = rk_vfs_equal_nocase(absolutePath.c_str(), dir.c_str(), absolutePath.size());
    }
    // The longest match wins, so for "/a/b/c" with mounts "/a/" and "/a/b/", "/a/b/" is chosen.
    if (matches && (!best || dir.size() > best->dirPath.size())) best = mount;
  }
  return best;
}

bool RKVfsFileSystem::IsVirtualPath(const char* path) {
  return FindVirtualDirectory(GetAbsoluteFilePath(path)) != nullptr;
}

int RKVfsFileSystem::MountVirtualDirectory(const char* dirPath, const char* archivePath) {
  if (!dirPath) return -1;
  std::string mountPoint = GetAbsoluteDirectoryPath(dirPath);
  // This serialises whole mount operations, so two concurrent mounts cannot both copy the same old
  // table and lose one of their changes.
  std::lock_guard<std::mutex> alone(mountingMutex_);

  // Open files keep their archive alive on their own.
  auto table = std::make_shared<RKVfsMountTable>();
  auto current = Mounts();
  for (const auto& mount : *current) {
    bool samePoint = mount->dirPath.size() == mountPoint.size() &&
                     rk_vfs_equal_nocase(mount->dirPath.c_str(), mountPoint.c_str(), mountPoint.size());
    // A mount already at this point is dropped, so mounting again replaces it and a null
    // archivePath just unmounts it.
    if (!samePoint) table->push_back(mount);
  }
  if (archivePath) {
    auto archive = std::make_shared<RKVfsZipArchive>();
    if (archive->Open(GetAbsoluteFilePath(archivePath).c_str()) != 0) {
      Publish(std::move(table));  // the old mount there is gone all the same
      return -1;
    }
    auto mount = std::make_shared<RKVfsVirtualDirectory>();
    mount->dirPath = mountPoint;
    mount->name = lastComponent(mountPoint);
    mount->archive = std::move(archive);
    table->insert(table->begin(), std::move(mount));  // newest first, as listings show them
  }
  Publish(std::move(table));
  return 0;
}

int RKVfsFileSystem::ChangeDirectory(const char* path) {
  // The path is resolved before mutex_ is taken: resolving calls GetWorkingDirectory, which locks
  // the same non-recursive mutex and would deadlock.
  std::string target = GetAbsoluteDirectoryPath(path);
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto mount = FindVirtualDirectory(target)) {
    // Inside a mount only the directory must exist in the archive, and the process's own current
    // directory is left unchanged.
    if (!mount->GetLocalPath(target.c_str())) return -1;
  } else if (platform_change_directory(target.c_str()) != 0) {
    return -1;
  }
  workingDirectory_ = target;
  return 0;
}

int RKVfsFileSystem::MakeDirectories(const char* path) {
  if (!path) return -1;
  std::string target = GetAbsoluteDirectoryPath(path);
  if (FindVirtualDirectory(target) || target.size() > kMaxDirectoryPath) return -1;

  // A drive prefix and a root slash are skipped, so "/a/b/" creates "/a" and then "/a/b", parents
  // first.
  size_t start = (target.size() >= 2 && target[1] == ':') ? 2 : 0;
  if (start < target.size() && target[start] == '/') ++start;
  for (size_t slash = target.find('/', start); slash != std::string::npos; slash = target.find('/', slash + 1)) {
    std::string partial = target.substr(0, slash);
    if (platform_make_directory(partial.c_str()) != 0) return -1;
  }
  return 0;
}

int RKVfsFileSystem::Remove(const char* path) {
  // Paths inside a mount are refused before anything is touched on disk.
  if (!path || IsVirtualPath(path)) return -1;
  return std::remove(GetAbsoluteFilePath(path).c_str());
}

int RKVfsFileSystem::RemoveDirectory(const char* path) {
  if (!path || IsVirtualPath(path)) return -1;
  return rmdir(GetAbsoluteFilePath(path).c_str());
}

int RKVfsFileSystem::Rename(const char* oldPath, const char* newPath) {
  if (!oldPath || !newPath || IsVirtualPath(oldPath) || IsVirtualPath(newPath)) return -1;
  return std::rename(GetAbsoluteFilePath(oldPath).c_str(), GetAbsoluteFilePath(newPath).c_str());
}
