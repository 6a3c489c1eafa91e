/*
 * Hashes bytes with FNV-1a from a given seed, sign-extending each byte (0xFF enters as
 * 0xFFFFFFFF), then scrambles the result with shifts and multiplies.
 */
#include "util/RKStringHash.h"

uint32_t rk_fnv1a_hash(uint32_t seed, const void* bytes, uint32_t length) {
  const int8_t* p = static_cast<const int8_t*>(bytes);
  uint32_t h = seed;
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(p[i]));
    h = (h ^ b) * 16777619u;
  }
  h = h * 8193u;
  h = h ^ (h >> 7);
  h = h * 9u;
  h = h ^ (h >> 17);
  h = h * 33u;
  return h;
}
