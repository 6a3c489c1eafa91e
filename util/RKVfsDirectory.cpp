// Stat and directory listing over real folders and mounted archives.
#include <cstring>
#include <string>

#include "platform/PlatformFiles.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"
#include "util/RKVfsPath.h"
#include "util/RKVfsZipArchive.h"

namespace {

// Lengths are compared first because rk_vfs_equal_nocase checks only the first n bytes, so "ab"
// against "abc" would otherwise match as a prefix.
bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && rk_vfs_equal_nocase(a.c_str(), b.c_str(), a.size());
}

// Fills out for an entry below a mount; returns the stat result.
int statArchiveEntry(const RKVfsVirtualDirectory& mount, const char* local, RKVfsStat* out) {
  // The archive file's own stat supplies every entry's times, so a missing archive file fails the
  // whole call with -1.
  PlatformStat archiveStat;
  if (platform_stat(mount.archive->FileName().c_str(), &archiveStat) != 0) return -1;

  // Trailing slashes are cut before splitting, so "a/sub/" gives dirPart "a/" and name "sub",
  // "a/b.txt" gives "a/" and "b.txt", and "" (the mount point) gives an empty name.
  std::string path = local;
  while (!path.empty() && path.back() == '/') path.pop_back();
  size_t slash = path.find_last_of('/');
  std::string dirPart = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

  bool found = false;
  if (name.empty()) {
    out->isDirectory = 1;  // the mount point itself
    found = true;
  } else if (RKVfsZipDirEntry* dir = mount.archive->FindDir(dirPart.c_str())) {
    // Files are searched before subdirectories, so on a clash of names the file is reported.
    for (RKVfsZipFileEntry* file = dir->firstFile; file && !found; file = file->next) {
      if (sameName(file->name, name)) {
        out->isDirectory = 0;
        out->size = file->uncompressedSize;
        found = true;
      }
    }
    // Child names are compared with a '/' appended, so a subdirectory "sub" only matches a stored
    // name of "sub/".
    for (RKVfsZipDirEntry* child = dir->firstChild; child && !found; child = child->nextSibling) {
      if (sameName(child->name, name + "/")) {
        out->isDirectory = 1;
        found = true;
      }
    }
  }
  // A name that is not found still returns 0, with exists left at 0 by the caller's memset. Only a
  // failed archive stat returns -1.
  if (!found) return 0;
  out->exists = 1;
  out->creationTime = archiveStat.creationTime;
  out->modificationTime = archiveStat.modificationTime;
  out->accessTime = archiveStat.accessTime;
  return 0;
}

}  // namespace

int rk_stat(const char* path, RKVfsStat* out) {
  // Zeroing first means that fields the chosen branch never sets read as 0, such as size for
  // directories.
  std::memset(out, 0, sizeof *out);
  RKVfsFileSystem& fs = RKVfsFileSystem::Get();
  std::string absolute = fs.GetAbsoluteFilePath(path);

  // A path inside a mount never reaches the real file system, even if a real file lies at the same
  // place.
  if (auto mount = fs.FindVirtualDirectory(absolute)) {
    const char* local = mount->GetLocalPath(absolute.c_str());
    // A null local path means its directory part is not in the archive. This is reported as a
    // missing entry (0), not as an error.
    if (!local) return 0;
    return statArchiveEntry(*mount, local, out);
  }

  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  PlatformStat st;
  if (platform_stat(absolute.c_str(), &st) != 0) return -1;
  out->exists = 1;
  out->isDirectory = st.isDirectory ? 1 : 0;
  out->creationTime = st.creationTime;
  out->modificationTime = st.modificationTime;
  out->accessTime = st.accessTime;
  // Sizes of 4 GiB or more saturate, so they never read as small.
  out->size = st.size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(st.size);
  return 0;
}

// Walks one of two sources. A non-null zipDir means an archive directory is walked. Otherwise
// mounts below dirPath come first, then the platform listing.
struct RKVfsDirIterator {
  std::string dirPath;
  std::shared_ptr<RKVfsZipArchive> archive;  // kept while its entries are walked
  RKVfsZipDirEntry* zipDir = nullptr;
  RKVfsZipDirEntry* zipSubdir = nullptr;
  RKVfsZipFileEntry* zipFile = nullptr;
  // This distinguishes the first call, which takes the first child and file, from later calls,
  // which advance a cursor.
  bool zipStarted = false;
  std::shared_ptr<const RKVfsMountTable> mounts;  // as they were when the listing opened
  // This is the index of the next mount in mounts to test.
  size_t nextMount = 0;
  std::string entryName;
  bool isDir = false;
  PlatformDirListing listing;
  bool listingOpen = false;

  bool NextArchiveEntry();
  bool NextMountEntry();
};

// All subdirectories are reported before any file. The call that runs off the last subdirectory
// returns the first file without advancing zipFile. The next call finds zipSubdir null and only
// then moves zipFile on.
bool RKVfsDirIterator::NextArchiveEntry() {
  if (!zipStarted) {
    zipStarted = true;
    zipSubdir = zipDir->firstChild;
    zipFile = zipDir->firstFile;
  } else if (zipSubdir) {
    zipSubdir = zipSubdir->nextSibling;
  } else if (zipFile) {
    zipFile = zipFile->next;
  }
  if (zipSubdir) {
    entryName = zipSubdir->name;
    isDir = true;
    return true;
  }
  if (zipFile) {
    entryName = zipFile->name;
    isDir = false;
    return true;
  }
  return false;
}

// Reports the mounts that lie anywhere below the listed real directory.
bool RKVfsDirIterator::NextMountEntry() {
  // mounts is null when an archive is listed, so the loop does nothing. A mount matches when its
  // dirPath is longer and starts with dirPath, ignoring case. For example, listing "/data/"
  // reports mount "/data/pak/" as "pak".
  while (mounts && nextMount < mounts->size()) {
    const RKVfsVirtualDirectory* mount = (*mounts)[nextMount++].get();
    if (mount->dirPath.size() > dirPath.size() &&
        rk_vfs_equal_nocase(mount->dirPath.c_str(), dirPath.c_str(), dirPath.size())) {
      entryName = mount->name;
      isDir = true;
      return true;
    }
  }
  return false;
}

namespace {

// A listing of the absolute directory; false when it cannot be listed.
bool openListing(RKVfsDirIterator& it, const std::string& dirPath) {
  RKVfsFileSystem& fs = RKVfsFileSystem::Get();
  it.dirPath = dirPath;
  // Inside a mount no platform listing is opened. zipDir stays null when the local path or its
  // directory is missing, and then false is returned.
  if (auto mount = fs.FindVirtualDirectory(it.dirPath)) {
    it.archive = mount->archive;
    const char* local = mount->GetLocalPath(it.dirPath.c_str());
    if (local) it.zipDir = it.archive->FindDir(local);
    return it.zipDir != nullptr;
  }
  // This snapshot is taken at open, so mounts published later do not change a listing already in
  // progress.
  it.mounts = fs.Mounts();
  it.listingOpen = it.listing.Open(it.dirPath.c_str());
  return it.listingOpen;
}

}  // namespace

RKVfsDirIterator* rk_dir_open() {
  auto* it = new RKVfsDirIterator;
  // The result is ignored: an iterator is returned even when nothing can be listed, and its reads
  // then return 0.
  openListing(*it, RKVfsFileSystem::Get().GetWorkingDirectory());
  return it;
}

RKVfsDirIterator* rk_dir_open_path(const char* path) {
  if (!path) return nullptr;
  auto* it = new RKVfsDirIterator;
  // Here a failed open deletes the iterator and returns null, unlike rk_dir_open.
  if (openListing(*it, RKVfsFileSystem::Get().GetAbsoluteDirectoryPath(path))) return it;
  delete it;
  return nullptr;
}

int rk_dir_read_entry(RKVfsDirIterator* it) {
  if (!it) return 0;
  // Archive listings never fall through to mounts or the platform listing.
  if (it->zipDir) return it->NextArchiveEntry() ? 1 : 0;
  if (it->NextMountEntry()) return 1;
  if (it->listingOpen && it->listing.Next(it->entryName, it->isDir)) return 1;
  // The name is cleared so that rk_dir_entry_name returns null once the listing is exhausted.
  it->entryName.clear();
  return 0;
}

const char* rk_dir_entry_name(RKVfsDirIterator* it) {
  if (!it || it->entryName.empty()) return nullptr;
  return it->entryName.c_str();
}

bool rk_dir_entry_is_subdir(RKVfsDirIterator* it) { return it && it->isDir; }

void rk_dir_close(RKVfsDirIterator* it) { delete it; }
