/*
 * Implements the SFMT-19937 generator: seeding fills the 624-word state and corrects its period,
 * regeneration recomputes all 156 128-bit words in place, and each draw hands out the next 32-bit
 * word, regenerating once the block runs out. Byte-wise 128-bit shifts let the recursion work on
 * plain 32-bit words.
 */
#include "util/RKSfmt.h"

namespace {

// The SFMT-19937 parameter set.
const int kN = 156;  // 128-bit words
const int kPos1 = 122;
const int kSl1 = 18;
const int kSl2 = 1;  // bytes
const int kSr1 = 11;
const int kSr2 = 1;  // bytes
const uint32_t kMask[4] = {0xdfffffefu, 0xddfecb7fu, 0xbffaffffu, 0xbffffff6u};
const uint32_t kParity[4] = {0x00000001u, 0x00000000u, 0x00000000u, 0x13c9e684u};

struct W128 {
  uint32_t u[4];
};

// 128-bit shifts by whole bytes, on four little-endian 32-bit words.
W128 shiftLeft128(const uint32_t* in, int bytes) {
  // Valid for byte counts 1 to 7, since a 64-bit shift by 64 would be undefined; both callers
  // shift by one byte.
  uint64_t hi = (static_cast<uint64_t>(in[3]) << 32) | in[2];
  uint64_t lo = (static_cast<uint64_t>(in[1]) << 32) | in[0];
  uint64_t outHi = (hi << (bytes * 8)) | (lo >> (64 - bytes * 8));
  uint64_t outLo = lo << (bytes * 8);
  return {{static_cast<uint32_t>(outLo), static_cast<uint32_t>(outLo >> 32), static_cast<uint32_t>(outHi),
           static_cast<uint32_t>(outHi >> 32)}};
}

W128 shiftRight128(const uint32_t* in, int bytes) {
  uint64_t hi = (static_cast<uint64_t>(in[3]) << 32) | in[2];
  uint64_t lo = (static_cast<uint64_t>(in[1]) << 32) | in[0];
  uint64_t outHi = hi >> (bytes * 8);
  uint64_t outLo = (lo >> (bytes * 8)) | (hi << (64 - bytes * 8));
  return {{static_cast<uint32_t>(outLo), static_cast<uint32_t>(outLo >> 32), static_cast<uint32_t>(outHi),
           static_cast<uint32_t>(outHi >> 32)}};
}

// r = a ^ (a << SL2 bytes) ^ ((b >> SR1) & mask) ^ (c >> SR2 bytes) ^ (d << SL1).
void recursion(uint32_t* r, const uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d) {
  W128 x = shiftLeft128(a, kSl2);
  W128 y = shiftRight128(c, kSr2);
  for (int i = 0; i < 4; ++i) r[i] = a[i] ^ x.u[i] ^ ((b[i] >> kSr1) & kMask[i]) ^ y.u[i] ^ (d[i] << kSl1);
}

// Makes sure the state is not on a short cycle.
void certifyPeriod(uint32_t* state) {
  uint32_t inner = 0;
  for (int i = 0; i < 4; ++i) inner ^= state[i] & kParity[i];
  // Folds the 32 bits into bit 0 by XOR, giving the parity of the first 128-bit word masked by
  // kParity.
  for (int shift = 16; shift > 0; shift >>= 1) inner ^= inner >> shift;
  if (inner & 1) return;
  // An even parity is corrected by flipping the lowest bit that is set in kParity.
  for (int i = 0; i < 4; ++i) {
    for (int bit = 0; bit < 32; ++bit) {
      uint32_t work = 1u << bit;
      if (work & kParity[i]) {
        state[i] ^= work;
        return;
      }
    }
  }
}

}  // namespace

void rk_sfmt_init_gen_rand(RKSfmtState& sfmt, uint32_t seed) {
  uint32_t* s = sfmt.state;
  s[0] = seed;
  // Each word mixes its predecessor and adds its index, wrapping modulo 2^32.
  for (uint32_t i = 1; i < RK_SFMT_N32; ++i) s[i] = 1812433253u * (s[i - 1] ^ (s[i - 1] >> 30)) + i;
  sfmt.index = RK_SFMT_N32;
  certifyPeriod(s);
}

void rk_sfmt_gen_rand_all(RKSfmtState& sfmt) {
  uint32_t* s = sfmt.state;
  // r1 and r2 start at the last two words and then follow the two most recently regenerated ones.
  const uint32_t* r1 = &s[(kN - 2) * 4];
  const uint32_t* r2 = &s[(kN - 1) * 4];
  for (int i = 0; i < kN; ++i) {
    // The last words take their partner from the already regenerated front.
    int partner = i < kN - kPos1 ? i + kPos1 : i + kPos1 - kN;
    // For i=40 the partner is 40+122-156 = 6.
    recursion(&s[i * 4], &s[i * 4], &s[partner * 4], r1, r2);
    r1 = r2;
    r2 = &s[i * 4];
  }
}

uint32_t rk_sfmt_gen_rand32(RKSfmtState& sfmt) {
  // A negative index is also treated as a used-up block.
  if (sfmt.index >= RK_SFMT_N32 || sfmt.index < 0) {
    rk_sfmt_gen_rand_all(sfmt);
    sfmt.index = 0;
  }
  return sfmt.state[sfmt.index++];
}
