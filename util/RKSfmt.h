#pragma once

#include <cstdint>

// SFMT-19937, the SIMD-oriented Fast Mersenne Twister, in its portable 32-bit
// form: the same output sequence as the reference 32-bit generator.
enum : int32_t { RK_SFMT_N32 = 624 };

struct RKSfmtState {
  // 156 128-bit words, each as four u32 in little-endian word order.
  uint32_t state[RK_SFMT_N32];
  // 32-bit words already handed out; >= 624 means the block is used up.
  int32_t index;
};

// Seeds the state; the first draw then regenerates the block.
void rk_sfmt_init_gen_rand(RKSfmtState& sfmt, uint32_t seed);
// Computes the next block in place.
void rk_sfmt_gen_rand_all(RKSfmtState& sfmt);
// Draws the next 32-bit output.
uint32_t rk_sfmt_gen_rand32(RKSfmtState& sfmt);
