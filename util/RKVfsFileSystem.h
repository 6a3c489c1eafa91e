#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class RKVfsZipArchive;

// One mount: a directory bound to an archive.
struct RKVfsVirtualDirectory {
  std::string dirPath;  // absolute, normalised, ends with '/'
  std::string name;     // last component of dirPath
  std::shared_ptr<RKVfsZipArchive> archive;

  // The path below the mount ("" for the mount point), or null when its
  // directory part is not in the archive.
  const char* GetLocalPath(const char* absolutePath) const;
};

// The mounts at one moment. A table is never changed once published: a
// mount or unmount publishes a new one, and whoever holds the old one may go
// on reading it, its archives included.
using RKVfsMountTable = std::vector<std::shared_ptr<const RKVfsVirtualDirectory>>;

// A path hook: fills replacement and answers true to send a path elsewhere.
using RKVfsPathHook = bool (*)(const char* path, std::string& replacement);

// The process-wide file system: working directory and mount table.
// Any thread may use it: the working directory is guarded by a mutex, and
// the mount table is published as a whole (readers take the current table).
class RKVfsFileSystem {
 public:
  static RKVfsFileSystem& Get();

  void Init();
  void Cleanup();

  std::string GetWorkingDirectory();
  int ChangeDirectory(const char* path);
  std::string GetAbsoluteFilePath(const char* path);
  std::string GetAbsoluteDirectoryPath(const char* path);
  std::string GetRelativePath(const char* path);
  // The path the installed hook gives instead of path; none without a hook
  // or when the hook keeps the path.
  std::optional<std::string> RemapPath(const char* path);
  // Null removes the hook. Install it while no other thread uses the layer.
  void SetPathHook(RKVfsPathHook hook) { pathHook_ = hook; }

  int MountVirtualDirectory(const char* dirPath, const char* archivePath);
  // The mount with the longest directory that holds the path, or null.
  std::shared_ptr<const RKVfsVirtualDirectory> FindVirtualDirectory(const std::string& absolutePath) const;
  bool IsVirtualPath(const char* path);
  std::shared_ptr<const RKVfsMountTable> Mounts() const;

  int MakeDirectories(const char* path);
  int Remove(const char* path);
  int RemoveDirectory(const char* path);
  int Rename(const char* oldPath, const char* newPath);

 private:
  RKVfsFileSystem() = default;
  ~RKVfsFileSystem();

  void Publish(std::shared_ptr<const RKVfsMountTable> table);

  std::mutex mutex_;
  std::string workingDirectory_;
  mutable std::mutex mountsMutex_;  // guards the pointer, not the table
  std::shared_ptr<const RKVfsMountTable> mounts_ = std::make_shared<RKVfsMountTable>();
  std::mutex mountingMutex_;  // one mount or unmount at a time
  RKVfsPathHook pathHook_ = nullptr;
};
