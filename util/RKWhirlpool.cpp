#include "util/RKWhirlpool.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kRounds = 10;

// The S-box is built from the algorithm's three 4-bit mini-boxes E, E^-1 and R.
constexpr uint8_t kE[16] = {0x1, 0xB, 0x9, 0xC, 0xD, 0x6, 0xF, 0x3, 0xE, 0x8, 0x7, 0x4, 0xA, 0x2, 0x5, 0x0};
constexpr uint8_t kR[16] = {0x7, 0xC, 0xB, 0xD, 0xE, 0x4, 0x9, 0xF, 0x6, 0x3, 0x8, 0xA, 0x2, 0x5, 0x1, 0x0};

constexpr uint8_t inverseE(int v) {
  for (uint8_t u = 0; u < 16; ++u) {
    if (kE[u] == v) return u;
  }
  return 0;
}

constexpr uint8_t sbox(int u) {
  int a = kE[u >> 4];
  int b = inverseE(u & 0xF);
  int r = kR[a ^ b];
  return static_cast<uint8_t>(kE[a ^ r] << 4 | inverseE(b ^ r));
}

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x^2 + 1.
constexpr uint8_t gfMul(int a, int b) {
  int product = 0;
  for (; b; b >>= 1) {
    if (b & 1) product ^= a;
    a = (a & 0x80) ? ((a << 1) ^ 0x11D) : (a << 1);
  }
  return static_cast<uint8_t>(product);
}

constexpr uint64_t rotateRight(uint64_t x, int bits) { return bits ? (x >> bits) | (x << (64 - bits)) : x; }

// Table k maps a byte of column k to its S-box value times row k of the
// circulant diffusion matrix cir(1, 1, 4, 1, 8, 5, 2, 9), one row per byte.
struct Tables {
  uint64_t c[8][256];
  uint64_t rc[kRounds + 1];
};

constexpr Tables makeTables() {
  Tables t{};
  const int firstRow[8] = {1, 1, 4, 1, 8, 5, 2, 9};
  for (int x = 0; x < 256; ++x) {
    uint64_t word = 0;
    for (int j = 0; j < 8; ++j) word = word << 8 | gfMul(sbox(x), firstRow[j]);
    for (int k = 0; k < 8; ++k) t.c[k][x] = rotateRight(word, 8 * k);
  }
  // Round r's constant is the next eight S-box entries in its first row.
  for (int r = 1; r <= kRounds; ++r) {
    uint64_t word = 0;
    for (int j = 0; j < 8; ++j) word = word << 8 | sbox(8 * (r - 1) + j);
    t.rc[r] = word;
  }
  return t;
}

constexpr Tables kTables = makeTables();

uint64_t loadBigEndian(const uint8_t* bytes) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = value << 8 | bytes[i];
  return value;
}

void storeBigEndian(uint64_t value, uint8_t* bytes) {
  for (int i = 7; i >= 0; --i, value >>= 8) bytes[i] = static_cast<uint8_t>(value);
}

// SubBytes, ShiftColumns and MixRows of one row of the 8x8 byte matrix.
inline uint64_t mixedRow(const uint64_t* in, int i) {
  const auto& c = kTables.c;
  return c[0][in[i] >> 56] ^ c[1][(in[(i + 7) & 7] >> 48) & 0xFF] ^ c[2][(in[(i + 6) & 7] >> 40) & 0xFF] ^
         c[3][(in[(i + 5) & 7] >> 32) & 0xFF] ^ c[4][(in[(i + 4) & 7] >> 24) & 0xFF] ^
         c[5][(in[(i + 3) & 7] >> 16) & 0xFF] ^ c[6][(in[(i + 2) & 7] >> 8) & 0xFF] ^ c[7][in[(i + 1) & 7] & 0xFF];
}

// The Miyaguchi-Preneel step over the block cipher W keyed by the hash.
void processBlock(uint64_t hash[8], const uint8_t* block) {
  uint64_t message[8], key[8], state[8], next[8];
  for (int i = 0; i < 8; ++i) {
    message[i] = loadBigEndian(block + 8 * i);
    key[i] = hash[i];
    state[i] = message[i] ^ key[i];
  }
  // Fully unrolled, the rounds run about a quarter faster.
#pragma GCC unroll 10
  for (int r = 1; r <= kRounds; ++r) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) next[i] = mixedRow(key, i);
    next[0] ^= kTables.rc[r];
    std::copy(next, next + 8, key);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) next[i] = mixedRow(state, i) ^ key[i];
    std::copy(next, next + 8, state);
  }
  for (int i = 0; i < 8; ++i) hash[i] ^= state[i] ^ message[i];
}

void addToBitLength(uint8_t bitLength[32], uint32_t bitCount) {
  uint64_t carry = bitCount;
  for (int i = 31; i >= 0 && carry; --i) {
    carry += bitLength[i];
    bitLength[i] = static_cast<uint8_t>(carry);
    carry >>= 8;
  }
}

void hashFullBuffer(RKWhirlpoolState* state) {
  if (state->bufferPos < RKWhirlpoolState::BLOCK_BYTES) return;
  rk_whirlpool_transform(state);
  state->bufferBits = 0;
  state->bufferPos = 0;
}

// Appends the top count bits (1 to 8) of bits at any bit position.
void addBits(uint8_t bits, int count, RKWhirlpoolState* state) {
  bits &= static_cast<uint8_t>(0xFF << (8 - count));
  int used = state->bufferBits & 7;
  uint8_t& target = state->buffer[state->bufferPos];
  target = used ? static_cast<uint8_t>(target | bits >> used) : bits;
  int room = 8 - used;
  if (count < room) {
    state->bufferBits += count;
    return;
  }
  state->bufferBits += room;
  ++state->bufferPos;
  hashFullBuffer(state);
  if (count > room) {
    state->buffer[state->bufferPos] = static_cast<uint8_t>(bits << room);
    state->bufferBits += count - room;
  }
}

// Whole bytes while the buffer ends on a byte boundary: copied, or hashed in
// place when a full block lines up with an empty buffer.
void addAlignedBytes(const uint8_t* data, uint32_t count, RKWhirlpoolState* state) {
  constexpr uint32_t kBlock = RKWhirlpoolState::BLOCK_BYTES;
  while (count) {
    if (state->bufferPos == 0 && count >= kBlock) {
      processBlock(state->hash, data);
      data += kBlock;
      count -= kBlock;
      continue;
    }
    uint32_t take = std::min(count, kBlock - state->bufferPos);
    std::memcpy(state->buffer + state->bufferPos, data, take);
    state->bufferPos += take;
    state->bufferBits += 8 * take;
    data += take;
    count -= take;
    hashFullBuffer(state);
  }
}

}  // namespace

void rk_whirlpool_init(RKWhirlpoolState* state) { std::memset(state, 0, sizeof(*state)); }

void rk_whirlpool_add(const uint8_t* data, uint32_t bitCount, RKWhirlpoolState* state) {
  if (bitCount == 0 || !data) return;
  addToBitLength(state->bitLength, bitCount);
  uint32_t wholeBytes = bitCount / 8;
  if ((state->bufferBits & 7) == 0) {
    addAlignedBytes(data, wholeBytes, state);
  } else {
    for (uint32_t i = 0; i < wholeBytes; ++i) addBits(data[i], 8, state);
  }
  if (bitCount % 8) addBits(data[wholeBytes], bitCount % 8, state);
}

void rk_whirlpool_finalize(RKWhirlpoolState* state, uint8_t digest[RKWhirlpoolState::DIGEST_BYTES]) {
  constexpr int kLengthAt = RKWhirlpoolState::BLOCK_BYTES - sizeof(state->bitLength);
  // One 1 bit after the message, then zeros up to the length field.
  addBits(0x80, 1, state);
  int pos = state->bufferPos + ((state->bufferBits & 7) ? 1 : 0);
  if (pos > kLengthAt) {
    std::memset(state->buffer + pos, 0, RKWhirlpoolState::BLOCK_BYTES - pos);
    rk_whirlpool_transform(state);
    pos = 0;
  }
  std::memset(state->buffer + pos, 0, kLengthAt - pos);
  std::memcpy(state->buffer + kLengthAt, state->bitLength, sizeof(state->bitLength));
  rk_whirlpool_transform(state);
  for (int i = 0; i < 8; ++i) storeBigEndian(state->hash[i], digest + 8 * i);
}

void rk_whirlpool_transform(RKWhirlpoolState* state) { processBlock(state->hash, state->buffer); }
