// The cost of one fixed simulation step with 10,000 running timers, and with
// 10,000 running ease drivers each moving an attribute of its own node (the
// node pass included).
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "bench/BenchContext.h"
#include "sim/KAMOActionMgr.h"
#include "sim/KAMOSim.h"
#include "sim/KAMOTimer.h"

namespace {

constexpr int kCount = 10000;

// Puts a tree of its own in place of the manager's root for a scope, so a
// benchmark steps only its own actions.
class OwnTree {
 public:
  explicit OwnTree(KAMOAction* root) : manager_(KAMOActionMgr::Get()), previous_(manager_->AffirmRoot()) {
    previous_->RetainObject();
    manager_->SetRoot(root);
  }
  ~OwnTree() {
    manager_->SetRoot(previous_);
    previous_->ReleaseObject();
  }
  OwnTree(const OwnTree&) = delete;
  OwnTree& operator=(const OwnTree&) = delete;

 private:
  KAMOActionMgr* manager_;
  KAMOAction* previous_;
};

// A root filled by fill(root) (which may start actions under it), with the
// first, zero-length updates already behind its actions.
template <typename Fill>
KAMOAction* buildTree(Fill fill) {
  bench_context();
  auto* root = new KAMOAction();
  root->SetAutoStop(false);
  root->RetainObject();
  OwnTree tree(root);
  fill(root);
  KAMOSim::Get()->RunFixedStep(0.0, 1);
  return root;
}

void stepTree(benchmark::State& state, KAMOAction* root) {
  OwnTree tree(root);
  KAMOSim* sim = KAMOSim::Get();
  for (auto _ : state) sim->RunFixedStep(1.0 / 60.0, 1);
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_FixedStep10000Timers(benchmark::State& state) {
  static KAMOAction* root = buildTree([](KAMOAction* parent) {
    for (int i = 0; i < kCount; ++i) {
      auto* timer = new KAMOTimer();
      timer->SetMode(KAMOTimer::LOOP);
      timer->Attach(parent);
    }
  });
  stepTree(state, root);
}

void BM_FixedStep10000EaseDrivers(benchmark::State& state) {
  static KAMOAction* root = buildTree([](KAMOAction*) {
    luaL_dostring(bench_context(),
                  "benchDrivers = {} for i = 1, 10000 do "
                  "local node = KAMOScriptNode.new() node:reserveAttrs(1) "
                  "local driver = node:moveAttr(0, 1, 1) driver:setMode(KAMOTimer.LOOP) "
                  "benchDrivers[i] = driver end");
  });
  stepTree(state, root);
}

}  // namespace

BENCHMARK(BM_FixedStep10000Timers);
BENCHMARK(BM_FixedStep10000EaseDrivers);
