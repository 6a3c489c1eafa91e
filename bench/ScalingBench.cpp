// How building grows with its size: an action chain attached from the top
// down, a node chain linked while every node is listed, and the index of an
// archive of many folders side by side. Each benchmark builds a small and a
// four times larger case in the same run and reports "per_item_ratio", the
// time per item of the large case over that of the small one: about 1 when
// building is linear, about 4 when it is quadratic.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchContext.h"
#include "sim/KAMOAction.h"
#include "sim/KAMONode.h"
#include "sim/KAMONodeMgr.h"
#include "tests/support/ZipFixture.h"
#include "util/RKVfsZipArchive.h"

namespace {

constexpr int kSmall = 10000;
constexpr int kLarge = 4 * kSmall;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Runs build(small) and build(large) once per iteration; build returns its seconds.
template <typename Build>
void compareSizes(benchmark::State& state, int small, int large, Build build) {
  double smallTotal = 0, largeTotal = 0;
  for (auto _ : state) {
    double smallSeconds = build(small);
    double largeSeconds = build(large);
    state.SetIterationTime(smallSeconds + largeSeconds);
    smallTotal += smallSeconds;
    largeTotal += largeSeconds;
  }
  state.counters["per_item_ratio"] = (largeTotal / large) / (smallTotal / small);
  state.SetItemsProcessed(state.iterations() * (small + large));
}

// Each new action goes under the deepest one. The scripts' userdata frees the
// chain once collected.
double buildActionChain(int depth) {
  auto start = Clock::now();
  KAMOAction* top = new KAMOAction();
  for (int i = 1; i < depth; ++i) {
    auto* action = new KAMOAction();
    action->Attach(top);
    top = action;
  }
  return secondsSince(start);
}

void BM_ActionChainTopDown(benchmark::State& state) {
  bench_context();
  compareSizes(state, kSmall, kLarge, buildActionChain);
}

// Every node is listed (scheduled) first, then each is linked to the one
// before it, which must find its place behind its source.
double buildNodeChain(int length) {
  std::vector<KAMONode*> nodes;
  for (int i = 0; i < length; ++i) {
    nodes.push_back(new KAMONode());
    nodes.back()->MarkDirty();
  }
  auto start = Clock::now();
  for (int i = 1; i < length; ++i) nodes[i]->SetNodeLink(nodes[i - 1]);
  double seconds = secondsSince(start);
  KAMONodeMgr::Get()->Update();
  for (KAMONode* node : nodes) delete node;
  return seconds;
}

void BM_NodeChainLinkedWhileListed(benchmark::State& state) {
  bench_context();
  compareSizes(state, kSmall, kLarge, buildNodeChain);
}

// An archive of that many folders side by side, read into its index.
double indexFolders(int count) {
  char folder[] = "/tmp/kamo-scalebench-XXXXXX";
  if (!mkdtemp(folder)) return 0;
  std::vector<ZipFixtureEntry> entries;
  char name[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "folder%05d/", i);
    entries.push_back({name, ""});
  }
  std::string bytes = buildZip(entries);
  std::string path = std::string(folder) + "/folders.zip";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  auto start = Clock::now();
  RKVfsZipArchive archive;
  int status = archive.Open(path.c_str());
  double seconds = secondsSince(start);
  std::remove(path.c_str());
  rmdir(folder);
  return status == 0 ? seconds : 0;
}

void BM_ArchiveOfManyFolders(benchmark::State& state) { compareSizes(state, 16000, 64000, indexFolders); }

}  // namespace

BENCHMARK(BM_ActionChainTopDown)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeChainLinkedWhileListed)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveOfManyFolders)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
