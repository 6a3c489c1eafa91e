/*
 * Reads the engine clock straight from the platform clock, in seconds.
 */
#include "util/RKDeviceTime.h"

#include "platform/PlatformClock.h"

double rk_device_time() { return platform_clock_seconds(); }
