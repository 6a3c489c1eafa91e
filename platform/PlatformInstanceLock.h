#pragma once

// Process-wide single-instance guard: a non-blocking advisory lock on a file
// named after the game id, in $XDG_RUNTIME_DIR or else the temp folder.
// Returns false when another process already holds it. The lock is kept for
// the life of the process (the descriptor is never closed).
bool platform_acquire_instance_lock(const char* gameId);

// The folder in which the lock file lives (exposed for tests and messages).
const char* platform_instance_lock_folder();
