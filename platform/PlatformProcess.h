#pragma once

// Whether the process with this id has ended: true only when the system
// knows no process of that id. A process of another user counts as running,
// and so does an id that names no single process (0 or below, beyond the
// range of ids).
bool platform_process_has_ended(long pid);
