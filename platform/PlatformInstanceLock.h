#pragma once

#include <string>

// Process-wide single-instance guard: a non-blocking advisory lock (flock)
// on a file named after the game id, in the instance lock folder. The lock
// is kept for the life of the process (the descriptor is never closed) and
// ends with it, however it ends.
enum class InstanceLock {
  ACQUIRED,     // this process is the one instance
  HELD,         // another process holds the lock
  UNAVAILABLE,  // no lock could be taken (the reason went to standard error)
};
InstanceLock platform_acquire_instance_lock(const char* gameId);

// The same kind of lock on the file lockName inside a folder that one
// process at a time may use (the game's save folder: two processes with
// runtime folders of their own pass the single-instance guard). The folder
// is made first when missing, with its missing parents. The lock conflicts
// with every other process's, also one in another pid namespace that sees
// the folder. HELD when another process holds it; UNAVAILABLE, why saying
// what failed, when the folder or the lock file cannot be made or opened (a
// symbolic link at the lock file's name is not followed: why says it is one)
// or the lock fails for another reason (a network file system without a
// lock manager).
InstanceLock platform_acquire_folder_lock(const std::string& folder, const char* lockName, std::string* why);

// The folder in which the lock file lives: $XDG_RUNTIME_DIR, else a folder of
// the user's own in the temporary folder ($TMPDIR, else /tmp), "kamo-<uid>",
// made with mode 0700 when missing. Such a folder that is not a real
// directory owned by the user, closed to everyone else, is refused: the
// answer is then empty and why says what is wrong with it.
std::string platform_instance_lock_folder(std::string* why);
