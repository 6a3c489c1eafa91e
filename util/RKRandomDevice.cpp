/*
 * Forwards the request to the platform random-byte call and returns its success flag.
 */
#include "util/RKRandomDevice.h"

#include "platform/PlatformRandom.h"

bool RKRandomDevice::GetRandomBytes(void* buffer, uint32_t length) { return platform_random_bytes(buffer, length); }
