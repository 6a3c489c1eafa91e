// Gathering 10,000 props into the partition result buffer through their
// query results, then sorting them, as a layer does every frame; reported
// as ratios to std::stable_sort of the same records and keys, measured in the
// same run: the whole gather and sort, and the sort alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/BenchContext.h"
#include "scene/KAMOPartitionResultBuffer.h"
#include "scene/KAMOProp.h"

namespace {

constexpr int kProps = 10000;

double secondsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Props scattered over a screen with world bounds and priorities in no order.
std::vector<KAMOProp*>& props() {
  static std::vector<KAMOProp*> all = [] {
    bench_context();
    std::vector<KAMOProp*> made;
    uint32_t seed = 1;
    for (int i = 0; i < kProps; ++i) {
      seed = seed * 1664525u + 1013904223u;
      auto* prop = new KAMOProp();
      prop->RetainObject();
      prop->SetLoc(static_cast<float>(seed % 1024), static_cast<float>((seed >> 10) % 768), 0.0f);
      prop->SetPriority(static_cast<int32_t>(seed >> 12));
      RKBox box;
      box.min.Init(-8, -8, 0);
      box.max.Init(8, 8, 0);
      prop->SetBounds(box);
      prop->ForceUpdate();
      made.push_back(prop);
    }
    return made;
  }();
  return all;
}

void sortBoth(benchmark::State& state, uint32_t mode) {
  std::vector<KAMOProp*>& all = props();
  KAMOPartitionResultBuffer buffer;
  std::vector<KAMOPartitionResult> floor(kProps);
  double oursTotal = 0, floorTotal = 0;
  double sortTotal = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    buffer.Reset();
    for (KAMOProp* prop : all) prop->AddQueryResults(buffer, 0);
    buffer.ComputeSortKeys(mode, 0, 0, 0, 1);
    double gathered = secondsSince(start);
    // The floor gets the same records with the same keys, in gather order.
    std::copy(buffer.GetResults(), buffer.GetResults() + kProps, floor.begin());
    start = std::chrono::steady_clock::now();
    buffer.Sort(mode);
    double sorted = secondsSince(start);
    benchmark::DoNotOptimize(buffer.GetResults());

    start = std::chrono::steady_clock::now();
    std::stable_sort(floor.begin(), floor.end(),
                     [](const KAMOPartitionResult& a, const KAMOPartitionResult& b) { return a.mKey < b.mKey; });
    floorTotal += secondsSince(start);
    benchmark::DoNotOptimize(floor.data());
    oursTotal += gathered + sorted;
    sortTotal += sorted;
    state.SetIterationTime(gathered + sorted);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kProps);
  state.counters["ours_us"] = 1e6 * oursTotal / iterations;
  state.counters["stable_sort_us"] = 1e6 * floorTotal / iterations;
  state.counters["gather_and_sort/stable_sort"] = oursTotal / floorTotal;
  state.counters["sort/stable_sort"] = sortTotal / floorTotal;
}

void BM_Gather10000PropsSortByPriority(benchmark::State& state) {
  sortBoth(state, KAMOPartitionResultBuffer::SORT_PRIORITY_ASCENDING);
}
void BM_Gather10000PropsSortByY(benchmark::State& state) {
  sortBoth(state, KAMOPartitionResultBuffer::SORT_Y_DESCENDING);
}
BENCHMARK(BM_Gather10000PropsSortByPriority)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Gather10000PropsSortByY)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
