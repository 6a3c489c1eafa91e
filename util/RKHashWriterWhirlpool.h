/*
 * Whirlpool as an RKHashWriter: the block and digest sizes come from RKWhirlpoolState, and the
 * writer owns the core's state and its own digest buffer.
 */
#pragma once

#include <memory>

#include "util/RKHashWriter.h"
#include "util/RKWhirlpool.h"

// Whirlpool, by the program's own implementation.
class RKHashWriterWhirlpool : public RKHashWriter {
 public:
  RKHashWriterWhirlpool();
  ~RKHashWriterWhirlpool() override;

  void FinishHash() override;
  bool InitHash() override;
  uint32_t GetBlockSize() override { return RKWhirlpoolState::BLOCK_BYTES; }
  const uint8_t* GetHash() override { return digest_; }
  uint32_t GetHashSize() override { return sizeof(digest_); }
  void HashBytes(const void* data, uint32_t size) override;

 private:
  struct StateFree {
    void operator()(RKWhirlpoolState* state) const;
  };

  // Freed through rk_free to match rk_calloc; it is null when allocation failed, which InitHash
  // reports.
  std::unique_ptr<RKWhirlpoolState, StateFree> state_;
  uint8_t digest_[RKWhirlpoolState::DIGEST_BYTES] = {};
};
