#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class RKVfsZipArchive;

// One mount: a directory bound to an archive.
struct RKVfsVirtualDirectory {
  std::string dirPath;  // absolute, normalised, ends with '/'
  std::string name;     // last component of dirPath
  std::shared_ptr<RKVfsZipArchive> archive;
  RKVfsVirtualDirectory* next = nullptr;

  // The path below the mount ("" for the mount point), or null when its
  // directory part is not in the archive.
  const char* GetLocalPath(const char* absolutePath) const;
};

// A path hook: fills replacement and answers true to send a path elsewhere.
using RKVfsPathHook = bool (*)(const char* path, std::string& replacement);

// The process-wide file system: working directory and mount table.
// The working directory is guarded by a mutex; the mount table is not, so
// mounts change only while no other thread uses the layer.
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
  RKVfsVirtualDirectory* FindVirtualDirectory(const std::string& absolutePath) const;
  bool IsVirtualPath(const char* path);
  RKVfsVirtualDirectory* FirstMount() const { return mounts_; }

  int MakeDirectories(const char* path);
  int Remove(const char* path);
  int RemoveDirectory(const char* path);
  int Rename(const char* oldPath, const char* newPath);

 private:
  RKVfsFileSystem() = default;
  ~RKVfsFileSystem();

  std::mutex mutex_;
  std::string workingDirectory_;
  RKVfsVirtualDirectory* mounts_ = nullptr;
  RKVfsPathHook pathHook_ = nullptr;
};
