#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// POSIX back end of the virtual file layer: the plain-disk operations that
// the layer makes on real paths once it has resolved mounts and relative paths.

struct PlatformStat {
  bool isDirectory = false;
  int64_t creationTime = 0;  // status-change time: POSIX keeps no creation time
  int64_t modificationTime = 0;
  int64_t accessTime = 0;
  uint64_t size = 0;
  // Which file this is: two paths that name the same file share both.
  uint64_t device = 0;
  uint64_t inode = 0;
};

std::string platform_current_directory();
int platform_change_directory(const char* path);  // 0 or -1
// 0 when the directory was made or already exists; -1 on any other failure.
int platform_make_directory(const char* path);
int platform_stat(const char* path, PlatformStat* out);  // 0 or -1
// Whether the path itself is a symbolic link (the link is not followed).
bool platform_is_symbolic_link(const char* path);
// Makes a link at path that points where the link at source points; 0 or -1.
int platform_copy_symbolic_link(const char* source, const char* path);
// Forces a file's written data to the disk; 0 or -1.
int platform_sync_file(FILE* file);
// Opens a file that other openers may still open, read and write.
FILE* platform_open_shared(const char* path, const char* mode);

// What stands at a path itself: a symbolic link is not followed.
enum class PlatformEntryKind { Missing, RegularFile, Directory, SymbolicLink, Other };
PlatformEntryKind platform_entry_kind(const char* path);
// Creates a new, empty file for writing and reading ("wb+"). Fails when
// anything stands at the path, a symbolic link included, which is never
// followed.
FILE* platform_create_new(const char* path);
// Removes the file or symbolic link at the path, never a directory; 0 or -1.
int platform_unlink(const char* path);

// A listing of one real directory, "." and ".." included.
class PlatformDirListing {
 public:
  PlatformDirListing() = default;
  ~PlatformDirListing();
  PlatformDirListing(const PlatformDirListing&) = delete;
  PlatformDirListing& operator=(const PlatformDirListing&) = delete;

  bool Open(const char* path);
  // Advances to the next entry; false at the end.
  bool Next(std::string& name, bool& isDirectory);

 private:
  void* dir_ = nullptr;
  std::string path_;
};
