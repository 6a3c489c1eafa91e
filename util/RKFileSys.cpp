/*
 * Implements the file-system helpers over the virtual file layer, so paths inside mounted archives
 * list, stat and copy like plain ones. Directory iteration filters entries by kind and strips the
 * trailing slash that archives put on folder names. Copy and Rename resolve paths to absolute form
 * and refuse cases that would destroy data: a target that is the source, a folder copied into
 * itself, or a rename onto something other than a regular file. Recursive copy and delete walk a
 * listing read whole beforehand, and treat symbolic links as entries rather than following them.
 */
#include "util/RKFileSys.h"

#include <utility>
#include <vector>

#include "platform/PlatformFiles.h"
#include "util/RKFileReplacer.h"
#include "util/RKFileStream.h"
#include "util/RKVfsFileSystem.h"
#include "util/RKVfsPath.h"

namespace {

struct Entry {
  std::string name;
  bool isDirectory;
};

// Archive listings name folders with a trailing "/"; callers get bare names.
std::string bareName(const char* name) {
  std::string bare = name ? name : "";
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  return bare;
}

// The entries of a directory but "." and "..", read whole before any of them
// changes.
bool listEntries(const std::string& directory, std::vector<Entry>& entries) {
  RKVfsDirIterator* it = rk_dir_open_path(directory.c_str());
  if (!it) return false;
  while (rk_dir_read_entry(it)) {
    std::string name = bareName(rk_dir_entry_name(it));
    // Empty names, "." and ".." are skipped, so a walk never recurses into itself or its parent.
    if (name.empty() || name == "." || name == "..") continue;
    entries.push_back({name, rk_dir_entry_is_subdir(it)});
  }
  rk_dir_close(it);
  return true;
}

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string asDirectory(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

bool isVirtual(const std::string& absolute) { return RKVfsFileSystem::Get().IsVirtualPath(absolute.c_str()); }

// Whether two absolute paths name the same file or directory: the same text,
// or (outside archives) the same file reached another way, through a link or
// another spelling.
bool sameEntry(const std::string& a, const std::string& b) {
  std::string left = withoutTrailingSlash(a);
  std::string right = withoutTrailingSlash(b);
  if (left == right) return true;
  // Archive paths have no inode to compare, so they match only by case-insensitive text of equal
  // length.
  if (isVirtual(left) || isVirtual(right)) {
    return left.size() == right.size() && rk_vfs_equal_nocase(left.c_str(), right.c_str(), left.size());
  }
  PlatformStat first;
  PlatformStat second;
  return platform_stat(left.c_str(), &first) == 0 && platform_stat(right.c_str(), &second) == 0 &&
         first.device == second.device && first.inode == second.inode;
}

// Whether the absolute path lies in the directory or below it, by its text or
// because one of its existing parents is that directory.
bool liesWithin(const std::string& path, const std::string& directory) {
  std::string dir = asDirectory(withoutTrailingSlash(directory));
  std::string candidate = withoutTrailingSlash(path);
  // The text is checked first, with a slash added to both sides. "/a/b/c" lies in "/a/b/" by
  // prefix, while "/a/bc" becomes "/a/bc/" and fails against "/a/b/".
  if (asDirectory(candidate).compare(0, dir.size(), dir) == 0) return true;
  // Next, each ancestor, from the path itself upwards, is compared by identity. This catches a
  // target reached through a link or spelled another way. The walk stops before the root.
  while (!candidate.empty()) {
    if (sameEntry(candidate, dir)) return true;
    size_t slash = candidate.find_last_of('/');
    if (slash == std::string::npos || slash == 0) break;
    candidate.erase(slash);
  }
  return false;
}

bool copyFile(const std::string& source, const std::string& target) {
  RKFileStream in;
  RKFileStream out;
  if (!in.OpenRead(source.c_str()) || !out.OpenWrite(target.c_str())) return false;
  // The source's 32-bit length is the expected count. The copy succeeds only when WriteStream
  // reports exactly that many bytes.
  uint32_t length = in.GetLength();
  return out.WriteStream(in) == length;
}

bool copyTree(const std::string& source, const std::string& target) {
  std::vector<Entry> entries;
  if (rk_mkdir(target.c_str()) != 0 || !listEntries(source, entries)) return false;
  for (const Entry& entry : entries) {
    std::string from = source + entry.name;
    std::string to = target + entry.name;
    bool copied;
    // Links outside archives are copied as links, not followed, so the walk never descends through
    // them.
    if (!isVirtual(from) && platform_is_symbolic_link(from.c_str())) {
      copied = platform_copy_symbolic_link(from.c_str(), to.c_str()) == 0;
    } else if (entry.isDirectory) {
      copied = copyTree(from + "/", to + "/");
    } else {
      copied = copyFile(from, to);
    }
    // The first failing entry stops the copy, and whatever was already copied stays in place.
    if (!copied) return false;
  }
  return true;
}

bool refuse(std::string* refusal, const char* why) {
  if (refusal) *refusal = why;
  return false;
}

}  // namespace

RKDirectoryItr::~RKDirectoryItr() { Close(); }

void RKDirectoryItr::Close() {
  if (listing_) rk_dir_close(listing_);
  listing_ = nullptr;
  name_.clear();
}

void RKDirectoryItr::Start() {
  Close();
  listing_ = rk_dir_open();
}

bool RKDirectoryItr::Start(const char* path) {
  Close();
  listing_ = rk_dir_open_path(path);
  return listing_ != nullptr;
}

const char* RKDirectoryItr::Next(bool directories) {
  name_.clear();
  // Entries of the other kind and null names are skipped. Null comes back once the listing ends or
  // when none is open. The returned text stays valid until the next Next, Start or Close.
  while (listing_ && rk_dir_read_entry(listing_)) {
    const char* name = rk_dir_entry_name(listing_);
    if (name && rk_dir_entry_is_subdir(listing_) == directories) {
      name_ = bareName(name);
      return name_.c_str();
    }
  }
  return nullptr;
}

const char* RKDirectoryItr::NextFile() { return Next(false); }
const char* RKDirectoryItr::NextDirectory() { return Next(true); }
// Null before the first match and after the listing runs out, since Next clears the name first.
const char* RKDirectoryItr::Current() const { return name_.empty() ? nullptr : name_.c_str(); }

bool RKFileSys::AffirmPath(const char* path) { return rk_mkdir(path) == 0; }

bool RKFileSys::GetFileStat(const char* path, RKVfsStat& stat) { return rk_stat(path, &stat) == 0; }

bool RKFileSys::CheckFileExists(const char* path, bool useHook) {
  std::string resolved = path ? path : "";
  if (useHook) {
    // With useHook, a remapped path replaces the given one before the stat.
    if (auto replacement = RKVfsFileSystem::Get().RemapPath(resolved.c_str())) resolved = *replacement;
  }
  RKVfsStat stat;
  return GetFileStat(resolved.c_str(), stat) && stat.exists && !stat.isDirectory;
}

bool RKFileSys::CheckPathExists(const char* path) {
  RKVfsStat stat;
  return GetFileStat(path, stat) && stat.exists && stat.isDirectory;
}

bool RKFileSys::MountVirtualDirectory(const char* directory, const char* archive) {
  return RKVfsFileSystem::Get().MountVirtualDirectory(directory, archive) == 0;
}

bool RKFileSys::SetWorkingDirectory(const char* path) { return rk_chdir(path) == 0; }

bool RKFileSys::DeleteFile(const char* path) {
  RKVfsStat stat;
  // A missing path or a directory counts as already deleted and returns true without removing
  // anything.
  if (!GetFileStat(path, stat) || !stat.exists || stat.isDirectory) return true;
  return rk_remove(path) == 0;
}

bool RKFileSys::Rename(const char* oldPath, const char* newPath, std::string* refusal) {
  RKVfsStat stat;
  if (!GetFileStat(oldPath, stat) || !stat.exists || stat.isDirectory) return false;
  // A refusal blocks only targets outside archives. For a target under a mount, rk_rename alone
  // decides.
  std::string why = RKFileReplacer::RefusalToReplace(newPath);
  if (!why.empty() && !isVirtual(RKVfsFileSystem::Get().GetAbsoluteFilePath(newPath)))
    return refuse(refusal, why.c_str());
  return rk_rename(oldPath, newPath) == 0;
}

std::string RKFileSys::GetAbsoluteFilePath(const char* path, bool useHook) {
  if (useHook && path) {
    if (auto replacement = RKVfsFileSystem::Get().RemapPath(path)) {
      return RKVfsFileSystem::Get().GetAbsoluteFilePath(replacement->c_str());
    }
  }
  return RKVfsFileSystem::Get().GetAbsoluteFilePath(path);
}

std::string RKFileSys::GetRelativePath(const char* path) { return RKVfsFileSystem::Get().GetRelativePath(path); }

std::string RKFileSys::GetAbsoluteDirectoryPath(const char* path) {
  // Works on the text only, after separators are normalized, keeping everything through the last
  // slash. "a/b.txt" gives "a/", a bare "b.txt" gives "", and the path is not made absolute.
  std::string clean = rk_vfs_normalize_separators(path ? path : "");
  size_t slash = clean.find_last_of('/');
  return slash == std::string::npos ? std::string() : clean.substr(0, slash + 1);
}

bool RKFileSys::Copy(const char* source, const char* target, std::string* refusal) {
  RKVfsStat stat;
  if (!source || !target || !GetFileStat(source, stat) || !stat.exists) return false;
  RKVfsFileSystem& fs = RKVfsFileSystem::Get();
  std::string from = fs.GetAbsoluteFilePath(source);
  std::string to = fs.GetAbsoluteFilePath(target);
  // Opening the target for writing would empty the source before it is read.
  if (sameEntry(from, to)) return refuse(refusal, "the target is the source");
  // A file is copied directly; only a folder needs the containment check below.
  if (!stat.isDirectory) return copyFile(from, to);
  // copyTree creates the target before listing the source, so a target inside it would show up in
  // its own listing and be copied into itself without end.
  if (liesWithin(to, from)) return refuse(refusal, "the target lies inside the source folder");
  return copyTree(asDirectory(from), asDirectory(to));
}

bool RKFileSys::DeleteDirectory(const char* path, bool files, bool subdirectories) {
  if (!path) return true;
  std::string directory = withoutTrailingSlash(RKVfsFileSystem::Get().GetAbsoluteFilePath(path));
  // A link is removed as a link, so the directory it points to keeps its contents.
  if (IsSymbolicLink(directory.c_str())) return rk_remove(directory.c_str()) == 0;
  RKVfsStat stat;
  if (!GetFileStat(directory.c_str(), stat) || !stat.exists || !stat.isDirectory) return true;
  // An empty directory goes in one step; otherwise the flags decide whether its contents are
  // removed first.
  if (rk_rmdir(directory.c_str()) == 0) return true;
  if (!files && !subdirectories) return false;

  std::vector<Entry> entries;
  // Failures on single children are ignored; the final rmdir shows whether everything went.
  listEntries(asDirectory(directory), entries);
  for (const Entry& entry : entries) {
    std::string child = asDirectory(directory) + entry.name;
    if (IsSymbolicLink(child.c_str())) {
      if (files) rk_remove(child.c_str());
    } else if (!entry.isDirectory) {
      if (files) DeleteFile(child.c_str());
    } else if (subdirectories) {
      DeleteDirectory(child.c_str(), files, subdirectories);
    }
  }
  return rk_rmdir(directory.c_str()) == 0;
}

bool RKFileSys::IsSymbolicLink(const char* path) {
  if (!path) return false;
  std::string absolute = withoutTrailingSlash(RKVfsFileSystem::Get().GetAbsoluteFilePath(path));
  // Paths inside archives never count as links; only plain paths are asked of the platform.
  return !isVirtual(absolute) && platform_is_symbolic_link(absolute.c_str());
}
