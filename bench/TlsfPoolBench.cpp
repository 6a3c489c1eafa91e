#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "util/TlsfPool.h"

namespace {

// A churn of mixed sizes over a window of live blocks: each round frees the
// oldest block of a slot and allocates a new one of random size.
std::vector<size_t> churnSizes() {
  std::mt19937 random(7);
  std::vector<size_t> sizes(4096);
  for (size_t& s : sizes) s = 8 + random() % (random() % 8 == 0 ? 16384 : 256);
  return sizes;
}

void BM_TlsfPoolChurn(benchmark::State& state) {
  std::vector<unsigned char> area(16 << 20);
  TlsfPool* pool = TlsfPool::Create(area.data(), area.size());
  std::vector<size_t> sizes = churnSizes();
  std::vector<void*> slots(256, nullptr);
  size_t i = 0;
  for (auto _ : state) {
    void*& slot = slots[i % slots.size()];
    TlsfPool::Free(pool, slot);
    slot = TlsfPool::Malloc(pool, sizes[i % sizes.size()]);
    benchmark::DoNotOptimize(slot);
    ++i;
  }
  for (void* p : slots) TlsfPool::Free(pool, p);
}
BENCHMARK(BM_TlsfPoolChurn);

void BM_CHeapChurn(benchmark::State& state) {
  std::vector<size_t> sizes = churnSizes();
  std::vector<void*> slots(256, nullptr);
  size_t i = 0;
  for (auto _ : state) {
    void*& slot = slots[i % slots.size()];
    std::free(slot);
    slot = std::malloc(sizes[i % sizes.size()]);
    benchmark::DoNotOptimize(slot);
    ++i;
  }
  for (void* p : slots) std::free(p);
}
BENCHMARK(BM_CHeapChurn);

}  // namespace
