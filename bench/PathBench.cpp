// Path finding on a 256 x 256 rectangular grid with random walls, corner to
// corner: the cost per examined state, as a ratio to a plain breadth-first
// search over the same cells measured in the same run (the floor).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "bench/BenchContext.h"
#include "deck/KAMOGrid.h"
#include "deck/KAMOGridPathGraph.h"
#include "deck/KAMOPathFinder.h"

namespace {

constexpr int kSide = 256;

// A quarter of the cells walls (tile 0); the same walls every run.
KAMOGrid* wallGrid() {
  static KAMOGrid* grid = [] {
    bench_context();
    auto* g = new KAMOGrid();
    g->RetainObject();
    g->InitRectGrid(kSide, kSide, 1.0f, 1.0f, 0.0f, 0.0f);
    std::mt19937 random(12345);
    std::bernoulli_distribution wall(0.25);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) g->SetTile(x, y, wall(random) ? 0u : 1u);
    }
    // The corners and their neighbours open, so the corners are joined.
    for (int d = 0; d < 2; ++d) {
      g->SetTile(d, 0, 1);
      g->SetTile(0, d, 1);
      g->SetTile(kSide - 1 - d, kSide - 1, 1);
      g->SetTile(kSide - 1, kSide - 1 - d, 1);
    }
    return g;
  }();
  return grid;
}

// Breadth-first search over the open cells from the first corner, four
// neighbours each; returns the cells visited.
uint64_t breadthFirst(const KAMOGrid& grid, std::vector<uint8_t>& seen, std::deque<uint32_t>& queue) {
  std::fill(seen.begin(), seen.end(), 0);
  queue.clear();
  queue.push_back(0);
  seen[0] = 1;
  uint64_t visited = 0;
  const uint32_t target = kSide * kSide - 1;
  while (!queue.empty()) {
    const uint32_t cell = queue.front();
    queue.pop_front();
    ++visited;
    if (cell == target) break;
    const int x = static_cast<int>(cell % kSide), y = static_cast<int>(cell / kSide);
    const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int i = 0; i < 4; ++i) {
      const int nx = x + dx[i], ny = y + dy[i];
      if (!grid.IsValidCoord(nx, ny) || grid.GetTile(nx, ny) == 0) continue;
      const uint32_t next = static_cast<uint32_t>(nx + ny * kSide);
      if (seen[next]) continue;
      seen[next] = 1;
      queue.push_back(next);
    }
  }
  return visited;
}

void BM_PathFinder256Walls(benchmark::State& state) {
  KAMOGrid* grid = wallGrid();
  auto* finder = new KAMOPathFinder();
  finder->RetainObject();
  auto* graph = new KAMOGridPathGraph();
  graph->SetGrid(grid);
  finder->SetGraph(graph);
  finder->SetFlags(KAMOGridPathGraph::NO_DIAGONALS);

  std::vector<uint8_t> seen(kSide * kSide);
  std::deque<uint32_t> queue;
  double finderSeconds = 0, floorSeconds = 0;
  uint64_t examined = 0, visited = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    finder->Init(0, kSide * kSide - 1);
    while (finder->FindPath(-1)) {
    }
    finderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    examined += finder->GetExaminedCount();
    benchmark::DoNotOptimize(finder->GetPathSize());

    start = std::chrono::steady_clock::now();
    visited += breadthFirst(*grid, seen, queue);
    floorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetItemsProcessed(static_cast<int64_t>(examined));
  state.counters["path_nodes"] = finder->GetPathSize();
  state.counters["examined"] = static_cast<double>(examined) / static_cast<double>(state.iterations());
  state.counters["ns_per_examined"] = examined ? finderSeconds * 1e9 / static_cast<double>(examined) : 0;
  // Per examined state against per cell the plain search visits.
  const double floorPerCell = visited ? floorSeconds / static_cast<double>(visited) : 0;
  state.counters["x_bfs_per_node"] =
      (examined && floorPerCell > 0) ? (finderSeconds / static_cast<double>(examined)) / floorPerCell : 0;
  finder->Init(0, 0);
  finder->ReleaseObject();
}

}  // namespace

BENCHMARK(BM_PathFinder256Walls)->Unit(benchmark::kMillisecond);
