/*
 * Plain POSIX disk operations for the virtual file layer, mostly thin wrappers reporting 0 or -1,
 * plus a flock() protocol for temporary files. A writer creates a name with platform_create_new,
 * locks it through platform_lock_created_file and ends the lock with platform_release_file_lock. A
 * cleaner's platform_remove_unlocked_file unlinks a file only while holding that lock, and only
 * after matching the name's device and inode against the locked file. Tests reach the moments in
 * between through platform_file_lock_test_hook. PlatformDirListing owns a DIR handle that its
 * destructor or a later Open closes.
 */
#include "platform/PlatformFiles.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

std::string platform_current_directory() {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return "/";
  return buffer;
}

int platform_change_directory(const char* path) { return chdir(path) == 0 ? 0 : -1; }

int platform_make_directory(const char* path) {
  if (mkdir(path, 0777) == 0 || errno == EEXIST) return 0;
  return -1;
}

int platform_stat(const char* path, PlatformStat* out) {
  struct stat st;
  if (stat(path, &st) != 0) return -1;
  out->isDirectory = S_ISDIR(st.st_mode);
  out->creationTime = st.st_ctime;
  out->modificationTime = st.st_mtime;
  out->accessTime = st.st_atime;
  out->size = static_cast<uint64_t>(st.st_size);
  out->device = static_cast<uint64_t>(st.st_dev);
  out->inode = static_cast<uint64_t>(st.st_ino);
  return 0;
}

bool platform_is_symbolic_link(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

int platform_copy_symbolic_link(const char* source, const char* path) {
  std::vector<char> target(PATH_MAX + 1);
  ssize_t length = readlink(source, target.data(), target.size() - 1);
  // A length reaching PATH_MAX may be a truncated target, so it fails; readlink writes no
  // terminator, hence the NUL below.
  if (length < 0 || static_cast<size_t>(length) >= target.size() - 1) return -1;
  target[static_cast<size_t>(length)] = '\0';
  return symlink(target.data(), path) == 0 ? 0 : -1;
}

int platform_sync_file(FILE* file) {
  // fflush first hands stdio's buffered bytes to the kernel, which fsync alone would miss.
  if (!file || std::fflush(file) != 0) return -1;
  return fsync(fileno(file)) == 0 ? 0 : -1;
}

FILE* platform_open_shared(const char* path, const char* mode) {
  // POSIX files carry no sharing locks: a plain open already denies nothing.
  return std::fopen(path, mode);
}

PlatformEntryKind platform_entry_kind(const char* path) {
  struct stat st;
  // lstat reports a link itself rather than its target.
  if (lstat(path, &st) != 0) return PlatformEntryKind::Missing;
  if (S_ISREG(st.st_mode)) return PlatformEntryKind::RegularFile;
  if (S_ISDIR(st.st_mode)) return PlatformEntryKind::Directory;
  if (S_ISLNK(st.st_mode)) return PlatformEntryKind::SymbolicLink;
  return PlatformEntryKind::Other;
}

FILE* platform_create_new(const char* path) {
  // O_EXCL with O_NOFOLLOW fails on any existing entry, a dangling link included.
  int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb+");
  if (!file) close(fd);
  return file;
}

int platform_unlink(const char* path) { return unlink(path) == 0 ? 0 : -1; }

void (*platform_file_lock_test_hook)(PlatformFileLockMoment moment, const char* path) = nullptr;

namespace {

void atLockMoment(PlatformFileLockMoment moment, const char* path) {
  if (platform_file_lock_test_hook) platform_file_lock_test_hook(moment, path);
}

// Whether the path itself (a link not followed) names the file open as `opened`.
bool pathNamesFile(const char* path, const struct stat& opened) {
  struct stat named;
  return lstat(path, &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

}  // namespace

PlatformCreatedFileLock platform_lock_created_file(FILE* file, const char* path, int* lock) {
  *lock = -1;
  if (!file) {
    errno = EBADF;
    return PlatformCreatedFileLock::Failed;
  }
  atLockMoment(PlatformFileLockMoment::Created, path);
  // F_DUPFD_CLOEXEC keeps the lock descriptor out of exec'd children.
  int fd = fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return PlatformCreatedFileLock::Failed;
  bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
  // A cleaner that opened the file before this lock holds it now, and removes it.
  bool taken = !locked && errno == EWOULDBLOCK;
  struct stat opened;
  // The path's lstat must match the open file's device and inode; otherwise a cleaner replaced the
  // name since creation.
  if (taken || fstat(fd, &opened) != 0 || !pathNamesFile(path, opened)) {
    close(fd);
    return PlatformCreatedFileLock::Lost;
  }
  // flock failed with an error other than EWOULDBLOCK while the name still matches.
  if (!locked) {
    close(fd);
    return PlatformCreatedFileLock::Unlocked;
  }
  *lock = fd;
  return PlatformCreatedFileLock::Held;
}

void platform_release_file_lock(int lock) {
  if (lock < 0) return;
  close(lock);
  // The hook runs after close, so a test acting there sees the lock already gone.
  atLockMoment(PlatformFileLockMoment::Released, nullptr);
}

bool platform_remove_unlocked_file(const char* path) {
  struct stat named;
  // These checks by name keep links, directories and other users' files from being opened; they
  // repeat on the descriptor.
  if (lstat(path, &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != geteuid()) return false;
  // O_NONBLOCK: should a FIFO take the name meanwhile, the open does not wait for a writer.
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened;
  bool locked = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
                flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (locked) atLockMoment(PlatformFileLockMoment::TakenForRemoval, path);
  bool removed = locked && pathNamesFile(path, opened) && unlink(path) == 0;
  close(fd);  // the lock ends only once the name is gone
  return removed;
}

PlatformDirListing::~PlatformDirListing() {
  if (dir_) closedir(static_cast<DIR*>(dir_));
}

bool PlatformDirListing::Open(const char* path) {
  if (dir_) closedir(static_cast<DIR*>(dir_));
  path_ = path;
  dir_ = opendir(path);
  return dir_ != nullptr;
}

bool PlatformDirListing::Next(std::string& name, bool& isDirectory) {
  if (!dir_) return false;
  dirent* entry = readdir(static_cast<DIR*>(dir_));
  if (!entry) return false;
  name = entry->d_name;
  if (entry->d_type == DT_DIR) {
    isDirectory = true;
  } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
    struct stat st;
    std::string full = path_ + "/" + name;
    isDirectory = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  } else {
    isDirectory = false;
  }
  return true;
}
