/*
 * Runs the Whirlpool core for an RKHashWriter over a state allocated zeroed on the engine heap.
 * InitHash resets the state, HashBytes feeds it in bounded pieces, and FinishHash writes the
 * digest.
 */
#include "util/RKHashWriterWhirlpool.h"

#include <algorithm>
#include <cstring>

#include "util/RKHeap.h"

void RKHashWriterWhirlpool::StateFree::operator()(RKWhirlpoolState* state) const { rk_free(state); }

RKHashWriterWhirlpool::RKHashWriterWhirlpool()
    : state_(static_cast<RKWhirlpoolState*>(rk_calloc(1, sizeof(RKWhirlpoolState)))) {}

RKHashWriterWhirlpool::~RKHashWriterWhirlpool() = default;

bool RKHashWriterWhirlpool::InitHash() {
  std::memset(digest_, 0, sizeof(digest_));
  // A failed allocation leaves no state; returning false makes Open fail before HashBytes or
  // FinishHash can touch it.
  if (!state_) return false;
  rk_whirlpool_init(state_.get());
  return true;
}

void RKHashWriterWhirlpool::HashBytes(const void* data, uint32_t size) {
  // The core counts bits in 32 bits: feed it pieces well below 512 MiB.
  constexpr uint32_t kMaxPiece = 1u << 28;
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size) {
    // 2^28 bytes is 2^31 bits, which fits in 32 bits: a 600 MiB write goes in as 256, 256 and 88
    // MiB.
    uint32_t piece = std::min(size, kMaxPiece);
    rk_whirlpool_add(bytes, 8 * piece, state_.get());
    bytes += piece;
    size -= piece;
  }
}

void RKHashWriterWhirlpool::FinishHash() { rk_whirlpool_finalize(state_.get(), digest_); }
