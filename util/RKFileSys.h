#pragma once

#include <string>

#include "util/RKVfs.h"

// Walks one listing of the file layer, entry by entry of one kind.
class RKDirectoryItr {
 public:
  RKDirectoryItr() = default;
  RKDirectoryItr(const RKDirectoryItr&) = delete;
  RKDirectoryItr& operator=(const RKDirectoryItr&) = delete;
  ~RKDirectoryItr();

  // Lists the working directory.
  void Start();
  // Lists the directory at path without moving the working directory; false
  // when the path names no directory that can be listed.
  bool Start(const char* path);
  // The bare name of the next entry that is not a directory (or that is
  // one), or null at the end of the listing. "." and ".." count as
  // directories.
  const char* NextFile();
  const char* NextDirectory();
  // The current entry's name, or null when there is none.
  const char* Current() const;

 private:
  void Close();
  const char* Next(bool directories);

  RKVfsDirIterator* listing_ = nullptr;
  std::string name_;
};

// Whole-file and whole-folder operations over the file layer. Relative paths
// resolve against the layer's working directory, which none of them moves, so
// another thread resolving a path meanwhile sees the folder it expects.
class RKFileSys {
 public:
  // Creates every missing directory of the path; existing ones are fine.
  static bool AffirmPath(const char* path);
  static bool GetFileStat(const char* path, RKVfsStat& stat);
  // A file, not a directory; with useHook the installed path hook may send
  // the path elsewhere first.
  static bool CheckFileExists(const char* path, bool useHook);
  static bool CheckPathExists(const char* path);
  // Removes any mount on the directory; with an archive, mounts it there.
  static bool MountVirtualDirectory(const char* directory, const char* archive);
  static bool SetWorkingDirectory(const char* path);
  // True when no file is left at the path: also for a missing path and for a
  // directory, which is left alone.
  static bool DeleteFile(const char* path);
  // Renames a file; directories are not renamed. Only a regular file, or
  // nothing, is replaced at the new name: never a directory, a device or a
  // link (refusal says why when given).
  static bool Rename(const char* oldPath, const char* newPath, std::string* refusal = nullptr);
  static std::string GetAbsoluteFilePath(const char* path, bool useHook);
  static std::string GetRelativePath(const char* path);
  // The directory part of the path, up to its last separator, with runs of
  // separators made one "/"; a relative path stays relative.
  static std::string GetAbsoluteDirectoryPath(const char* path);

  // Copies a file, or a directory with everything below it (symbolic links
  // inside it are copied as links). Refuses a copy onto the source itself and
  // a directory copy into itself or below itself; refusal says why when given.
  // A copy that fails half-way leaves what was copied.
  static bool Copy(const char* source, const char* target, std::string* refusal = nullptr);
  // Removes a directory; when it is not empty, first its files and/or its
  // subdirectories (recursively). Symbolic links are removed, never entered.
  // True when there was nothing to remove.
  static bool DeleteDirectory(const char* path, bool files, bool subdirectories);

  // Whether the path itself is a symbolic link (never inside an archive).
  static bool IsSymbolicLink(const char* path);
};
