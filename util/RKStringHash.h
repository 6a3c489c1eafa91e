#pragma once

#include <cstdint>

// The seed with which the engine hashes strings.
const uint32_t RK_FNV1A_SEED = 0x811c9dc5u;

// FNV-1a over the bytes taken as signed chars (bytes from 0x80 enter
// sign-extended), followed by a mixing step.
uint32_t rk_fnv1a_hash(uint32_t seed, const void* bytes, uint32_t length);
