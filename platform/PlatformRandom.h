#pragma once

#include <cstddef>

// Fills the buffer from the system's random generator: getrandom(2), or
// /dev/urandom where the call is unavailable. False when neither delivers.
bool platform_random_bytes(void* buffer, size_t length);
// The /dev/urandom path alone.
bool platform_random_bytes_urandom(void* buffer, size_t length);

// Tests drive failures through this seam: while a source is set it replaces
// the system generator. Pass null to restore it.
using PlatformRandomSource = bool (*)(void* buffer, size_t length);
void platform_set_random_source(PlatformRandomSource source);
