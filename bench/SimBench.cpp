// The cost of one fixed simulation step with a large action tree, and of
// replaying a large input queue into the sensors.
#include <benchmark/benchmark.h>

#include "bench/BenchContext.h"
#include "host/Baso.h"
#include "sim/KAMOAction.h"
#include "sim/KAMOActionMgr.h"
#include "sim/KAMOInputMgr.h"
#include "sim/KAMOSim.h"

namespace {

constexpr int kActions = 10000;
constexpr int kRecords = 10000;

// 10,000 running actions (never done) under the root, with the first update
// already behind them.
void startActions() {
  static bool started = [] {
    bench_context();
    for (int i = 0; i < kActions; ++i) {
      auto* action = new KAMOAction();
      action->SetAutoStop(false);
      action->Start();
    }
    KAMOSim::Get()->RunFixedStep(0.0, 1);
    return true;
  }();
  (void)started;
}

void BM_FixedStep10000Actions(benchmark::State& state) {
  startActions();
  KAMOSim* sim = KAMOSim::Get();
  for (auto _ : state) sim->RunFixedStep(1.0 / 60.0, 1);
  state.SetItemsProcessed(state.iterations() * kActions);
}

// Keyboard, pointer and button records in turn, as a busy frame would bring.
void queueRecords() {
  for (int i = 0; i < kRecords; ++i) {
    switch (i % 3) {
      case 0:
        baso_enqueue_keyboard_event(0, 0, 97 + i % 26, (i / 3) % 2 == 0);
        break;
      case 1:
        baso_enqueue_pointer_event(0, 1, i % 1024, i % 768);
        break;
      default:
        baso_enqueue_button_event(0, 2, (i / 3) % 2 == 0);
        break;
    }
  }
}

void replayRecords(benchmark::State& state) {
  KAMOInputMgr* input = KAMOInputMgr::Get();
  for (auto _ : state) {
    state.PauseTiming();
    queueRecords();
    state.ResumeTiming();
    input->Update();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Replay10000Records(benchmark::State& state) {
  bench_context();
  replayRecords(state);
}

// The same with a script callback on every sensor.
void BM_Replay10000RecordsWithCallbacks(benchmark::State& state) {
  lua_State* L = bench_context();
  luaL_dostring(L,
                "local d = KAMOInputMgr.device local n = 0 local f = function() n = n + 1 end "
                "d.keyboard:setCallback(f) d.pointer:setCallback(f) d.mouseLeft:setCallback(f)");
  replayRecords(state);
  luaL_dostring(L,
                "local d = KAMOInputMgr.device d.keyboard:setCallback() d.pointer:setCallback() "
                "d.mouseLeft:setCallback()");
}

void BM_Enqueue10000Records(benchmark::State& state) {
  bench_context();
  KAMOInputMgr* input = KAMOInputMgr::Get();
  for (auto _ : state) {
    queueRecords();
    state.PauseTiming();
    input->Update();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

}  // namespace

BENCHMARK(BM_FixedStep10000Actions);
BENCHMARK(BM_Replay10000Records);
BENCHMARK(BM_Replay10000RecordsWithCallbacks);
BENCHMARK(BM_Enqueue10000Records);
