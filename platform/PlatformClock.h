#pragma once

#include <cstdint>

// The engine clock: seconds from an arbitrary origin, monotonic.
double platform_clock_seconds();

// Tests drive time through this seam: while a source is set, the clock returns
// its value instead of the system's. Pass null to restore the real clock.
using PlatformClockSource = double (*)();
void platform_set_clock_source(PlatformClockSource source);

// Blocks the calling thread for the given number of milliseconds.
void platform_sleep_ms(uint32_t milliseconds);
