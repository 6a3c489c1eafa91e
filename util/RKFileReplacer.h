#pragma once

#include <string>

#include "util/RKFileStream.h"

// Replaces a file whole or not at all: the new bytes go to a temporary file
// beside the target, which replaces the target by rename only once every
// byte is on the disk and the file closed without error. The temporary file
// is created exclusively (a stale one is removed first, a symbolic link is
// never followed), and only a regular file, or nothing, is ever replaced at
// the target: never a directory, a device, a link or what a link points to.
// Every writer that replaces a file by rename goes through here.
class RKFileReplacer {
 public:
  RKFileReplacer() = default;
  RKFileReplacer(const RKFileReplacer&) = delete;
  RKFileReplacer& operator=(const RKFileReplacer&) = delete;
  // Removes a temporary file that was never committed.
  ~RKFileReplacer();

  // Checks the target and creates the temporary file, with the target's
  // missing directories when asked; false with the reason otherwise.
  bool Begin(const char* target, std::string& failure, bool makeDirectories = false);
  // The temporary file, open for writing while begun.
  RKFileStream& Stream() { return stream_; }
  // Forces the bytes to the disk, closes the file and renames it over the
  // target; false with the reason, the target untouched and the temporary
  // file removed, when any step fails. Once replaced, the target's temporary
  // files left by writers that have ended (killed while writing) are removed;
  // a running writer's are not, nor any other file.
  bool Commit(std::string& failure);
  // Removes the temporary file; the target stays as it was.
  void Abandon();

  // Why nothing may be replaced at the path (empty when it is missing or a
  // regular file). Nothing below a mount is replaced either.
  static std::string RefusalToReplace(const char* path);

 private:
  RKFileStream stream_;
  std::string target_;
  std::string temporary_;
};
