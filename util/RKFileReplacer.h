#pragma once

#include <string>

#include "util/RKFileStream.h"

// Replaces a file whole or not at all: the new bytes go to a temporary file
// beside the target, "<target>.<pid>-<n>.tmp", which replaces the target by
// rename only once every byte is on the disk and the file closed without
// error. The temporary file is created exclusively under a name nothing
// stands at (a symbolic link is never followed; a name already taken, by a
// leftover or by a writer in another pid namespace with the same id, is
// passed over, never removed), and it is locked (flock) from its creation
// until it is renamed over the target or removed: the lock, not the id in
// its name, says that it is being written. Only a regular file, or nothing,
// is ever replaced at the target: never a directory, a device, a link or
// what a link points to. Every writer that replaces a file by rename goes
// through here.
class RKFileReplacer {
 public:
  RKFileReplacer() = default;
  RKFileReplacer(const RKFileReplacer&) = delete;
  RKFileReplacer& operator=(const RKFileReplacer&) = delete;
  // Removes a temporary file that was never committed.
  ~RKFileReplacer();

  // Checks the target and creates and locks the temporary file, with the
  // target's missing directories when asked; false with the reason otherwise.
  bool Begin(const char* target, std::string& failure, bool makeDirectories = false);
  // The temporary file, open for writing while begun.
  RKFileStream& Stream() { return stream_; }
  // Forces the bytes to the disk, closes the file and renames it over the
  // target, the lock held until then; false with the reason, the target
  // untouched and the temporary file removed, when any step fails. Once
  // replaced, the target's leftover temporary files (of writers killed while
  // writing) are removed: those whose lock nobody holds, when they bear the
  // exact name form (decimal numbers without leading zeros or sign, an id
  // above 0) and are regular files of this process's effective user. A
  // running writer's stay (in any process or pid namespace), and so does
  // every other file, a symbolic link included.
  bool Commit(std::string& failure);
  // Removes the temporary file (still locked), then ends the lock; the
  // target stays as it was.
  void Abandon();

  // Why nothing may be replaced at the path (empty when it is missing or a
  // regular file). Nothing below a mount is replaced either.
  static std::string RefusalToReplace(const char* path);

 private:
  RKFileStream stream_;
  std::string target_;
  std::string temporary_;
  int lock_ = -1;  // the descriptor holding the temporary file's lock
};
