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

// Locks of files that are written under a name of their own before they are
// renamed (the file replacer's temporary files): an exclusive flock() lock.
// It belongs to the open file description, not to a process: it conflicts
// with every other open of the file, in this process, in another or in
// another pid namespace, is kept by descriptors duplicated from the one that
// took it, and ends when the last of them is closed, also when the process
// dies. Nothing else decides whether such a file is still being written.
enum class PlatformCreatedFileLock {
  Held,      // *lock holds the lock until platform_release_file_lock
  Lost,      // another holds the file's lock, or the path names another file
             // (or none) now: the file was taken for a leftover and is, or
             // is being, removed; the writer must take another name
  Unlocked,  // the file system keeps no locks (flock failed otherwise): the
             // path still names the file, which nobody can lock there
  Failed     // no descriptor for the lock (errno says why): the file is
             // unlocked, a leftover for the next commit to remove
};
// Locks the new file that `file` has open, just created at path (with
// O_EXCL, see platform_create_new), without waiting, through a descriptor of
// its own that shares the file's open description, so the lock outlives
// fclose(file). The path is checked after the lock is taken: a lock on a
// file a cleaner removed between the creation and the lock is no lock.
PlatformCreatedFileLock platform_lock_created_file(FILE* file, const char* path, int* lock);
// Ends a lock platform_lock_created_file took (closes its descriptor); -1 is
// ignored.
void platform_release_file_lock(int lock);
// Removes the file at path only when it is a regular file (a symbolic link
// is neither followed nor removed), of this process's effective user, and
// its lock can be taken now without waiting. True when removed.
// What holds: the lock is on the file the name named just before the
// unlink. The file is opened without following links and locked, and only
// then is the name compared (device and inode) with the locked file: a name
// that a cleaner emptied and a writer took anew between the open and the
// lock names another file, which stays. From that check to the unlink
// nothing of this kind moves the name: a writer creates only where nothing
// stands, and another cleaner would need the lock this one holds.
// The open is read-only on purpose. Where flock() is emulated with
// byte-range locks (NFS), an exclusive lock needs a descriptor open for
// writing: here it fails, so leftovers stay and nothing live goes. Such
// locks belong to a process, so a writable open would be granted the lock
// of a file a writer of this very process holds, and its close would end
// that writer's lock.
bool platform_remove_unlocked_file(const char* path);

// Where another process may come between a lock and what it guards; tests
// set platform_file_lock_test_hook to act there (nothing else does):
enum class PlatformFileLockMoment {
  Created,          // a new file, not locked yet (platform_lock_created_file)
  TakenForRemoval,  // a cleaner holds the file's lock, the name not yet
                    // checked nor unlinked (platform_remove_unlocked_file)
  Released          // a writer's lock has just ended (platform_release_file_lock;
                    // no path: by then the file may bear another name, or none)
};
extern void (*platform_file_lock_test_hook)(PlatformFileLockMoment moment, const char* path);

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
