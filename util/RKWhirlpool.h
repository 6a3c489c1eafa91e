#pragma once

#include <cstdint>

// The Whirlpool hash (final version): 512-bit blocks and digest. It hashes bit
// strings, so a message need not be a whole number of bytes.
struct RKWhirlpoolState {
  static constexpr int BLOCK_BYTES = 64;
  static constexpr int DIGEST_BYTES = 64;

  uint8_t bitLength[32];  // bits hashed so far, 256-bit big-endian
  uint8_t buffer[BLOCK_BYTES];
  int32_t bufferBits;  // bits waiting in buffer
  int32_t bufferPos;   // the byte of buffer that the next bit goes into
  uint64_t hash[8];
};

void rk_whirlpool_init(RKWhirlpoolState* state);
// Appends bitCount bits of data, the most significant bit of each byte first;
// a partial last byte gives its high bits.
void rk_whirlpool_add(const uint8_t* data, uint32_t bitCount, RKWhirlpoolState* state);
// Pads, hashes the last block and writes the digest. The state needs
// rk_whirlpool_init before it hashes again.
void rk_whirlpool_finalize(RKWhirlpoolState* state, uint8_t digest[RKWhirlpoolState::DIGEST_BYTES]);
// Hashes the full block in the buffer.
void rk_whirlpool_transform(RKWhirlpoolState* state);
