// Throughput of the hash writers: one whole digest per block, as a caller
// hashing separate messages sees it.
#include <benchmark/benchmark.h>

#include <string>

#include "util/RKHashWriterChecksum.h"
#include "util/RKHashWriterDigest.h"
#include "util/RKHashWriterWhirlpool.h"

namespace {

template <class Writer>
void BM_HashWriter(benchmark::State& state) {
  // One message of range(0) bytes, one of the four sizes HASH_BLOCK_SIZES registers, made once
  // outside the timed loop.
  std::string block(static_cast<size_t>(state.range(0)), 'x');
  Writer writer;
  for (auto _ : state) {
    // Reopening on each pass starts a fresh digest, so every iteration hashes one whole message
    // instead of extending the last one.
    writer.Open(nullptr);
    writer.WriteBytes(block.data(), static_cast<uint32_t>(block.size()));
    writer.Close();
    // Reading the hash keeps the compiler from dropping the work.
    benchmark::DoNotOptimize(writer.GetHash());
  }
  // Bytes are counted per message: 1024-byte blocks over 1000 iterations report 1,024,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}

// An HMAC costs two extra blocks per message, which shows on short ones.
void BM_HashWriterHmacSHA256(benchmark::State& state) {
  std::string block(static_cast<size_t>(state.range(0)), 'x');
  RKHashWriterSHA256 writer;
  for (auto _ : state) {
    writer.Open(nullptr);
    // The key is set again after each Open, inside the timed loop.
    writer.SetHMACKey("key", 3);
    writer.WriteBytes(block.data(), static_cast<uint32_t>(block.size()));
    writer.Close();
    benchmark::DoNotOptimize(writer.GetHash());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}

// Four message lengths from 16 to 16384 bytes, applied to each registration below.
#define HASH_BLOCK_SIZES Arg(16)->Arg(64)->Arg(1024)->Arg(16384)

BENCHMARK_TEMPLATE(BM_HashWriter, RKHashWriterAdler32)->HASH_BLOCK_SIZES;
BENCHMARK_TEMPLATE(BM_HashWriter, RKHashWriterCRC32)->HASH_BLOCK_SIZES;
BENCHMARK_TEMPLATE(BM_HashWriter, RKHashWriterMD5)->HASH_BLOCK_SIZES;
BENCHMARK_TEMPLATE(BM_HashWriter, RKHashWriterSHA1)->HASH_BLOCK_SIZES;
BENCHMARK_TEMPLATE(BM_HashWriter, RKHashWriterSHA224)->HASH_BLOCK_SIZES;
BENCHMARK_TEMPLATE(BM_HashWriter, RKHashWriterSHA256)->HASH_BLOCK_SIZES;
BENCHMARK_TEMPLATE(BM_HashWriter, RKHashWriterSHA384)->HASH_BLOCK_SIZES;
BENCHMARK_TEMPLATE(BM_HashWriter, RKHashWriterSHA512)->HASH_BLOCK_SIZES;
BENCHMARK_TEMPLATE(BM_HashWriter, RKHashWriterWhirlpool)->HASH_BLOCK_SIZES;
BENCHMARK(BM_HashWriterHmacSHA256)->HASH_BLOCK_SIZES;

}  // namespace
