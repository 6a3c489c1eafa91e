// The particle benchmark: ten thousand particles moved and drawn by a
// state's scripts, beside a bare loop doing the same work.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchContext.h"
#include "deck/KAMOGfxQuad2D.h"
#include "gfx/KAMOGfxDevice.h"
#include "particles/KAMOParticleForce.h"
#include "particles/KAMOParticleScript.h"
#include "particles/KAMOParticleState.h"
#include "particles/KAMOParticleSystem.h"
#include "util/RKEase.h"

namespace {

constexpr uint32_t kParticles = 10000;
constexpr float kStep = 1.0f / 60.0f;

// A render script as the game's effects use them: a sprite, eased scale
// and opacity, a wrapped rotation.
KAMOParticleScript* renderScript() {
  auto* script = new KAMOParticleScript();
  script->RetainObject();
  using S = KAMOParticleScript;
  double scale = S::PackSprite(S::SPRITE_X_SCL);
  double opacity = S::PackSprite(S::SPRITE_OPACITY);
  double rot = S::PackSprite(S::SPRITE_ROT);
  double user = S::PackReg(1);
  script->PushInstruction(S::Encode(S::OP_SPRITE, "", {}));
  script->PushInstruction(S::Encode(S::OP_EASE, "RVVI", {scale, S::PackConst(1), S::PackConst(3), RKEase::SMOOTH}));
  script->PushInstruction(S::Encode(S::OP_EASE, "RVVI", {opacity, S::PackConst(1), S::PackConst(0), RKEase::LINEAR}));
  script->PushInstruction(S::Encode(S::OP_ADD, "RVV", {user, user, S::PackConst(3)}));
  script->PushInstruction(S::Encode(S::OP_WRAP, "RVVV", {rot, user, S::PackConst(0), S::PackConst(360)}));
  return script;
}

// The peer: the same movement and one sprite per particle written by a bare
// loop over plain arrays.
double bareLoopSeconds(std::vector<float>& registers, std::vector<BASOParticleSprite>& sprites) {
  double start = bench_thread_seconds();
  for (uint32_t i = 0; i < kParticles; ++i) {
    float* r = &registers[i * 5];
    r[3] -= 10.0f * kStep;
    r[0] += r[2] * kStep;
    r[1] += r[3] * kStep;
    r[4] += 3.0f;
    BASOParticleSprite& s = sprites[i];
    s.x = r[0];
    s.y = r[1];
    s.rotation = r[4];
    s.alpha = 0.5f;
  }
  benchmark::DoNotOptimize(sprites.data());
  benchmark::ClobberMemory();
  return bench_thread_seconds() - start;
}

// 10,000 live particles moved by a gravity force, each running a render
// script that pushes a sprite, then all sprites drawn through a quad deck
// (into the recording GL back end): one frame at 60 steps per second.
// Reported as ms per frame of the thread's CPU time and as a ratio to the
// bare loop.
void BM_ParticleFrame(benchmark::State& state) {
  BenchRecordingDevice recording;
  KAMOGfxDevice* device = &recording.Device();

  auto* deck = new KAMOGfxQuad2D();
  deck->RetainObject();
  auto* force = new KAMOParticleForce();
  force->RetainObject();
  force->InitLinear(0, -10);
  force->ForceUpdate();
  auto* particleState = new KAMOParticleState();
  particleState->RetainObject();
  particleState->SetTerm(1e6f, 1e6f, nullptr);
  particleState->PushForce(force);
  particleState->SetRenderScript(renderScript());
  auto* system = new KAMOParticleSystem();
  system->RetainObject();
  system->ReserveParticles(kParticles, 1);
  system->ReserveSprites(kParticles);
  system->ReserveStates(1);
  system->SetState(1, particleState);
  system->SetDeck(deck);
  for (uint32_t i = 0; i < kParticles; ++i) system->PushParticle(i % 100, i / 100, 1, 2);
  system->Update(kStep, 0, false);  // the zero-length first update

  std::vector<float> registers(kParticles * 5, 1.0f);
  std::vector<BASOParticleSprite> sprites(kParticles);
  double systemSeconds = 0;
  double bareSeconds = 0;
  for (auto _ : state) {
    double start = bench_thread_seconds();
    system->Update(kStep, 0, false);
    system->Draw(KAMOProp::NO_SUBPRIM_ID);
    device->Flush();
    systemSeconds += bench_thread_seconds() - start;
    bareSeconds += bareLoopSeconds(registers, sprites);
    recording.Recorder().Clear();
  }
  state.counters["ms_per_frame"] = systemSeconds * 1000.0 / static_cast<double>(state.iterations());
  state.counters["x_bare_loop"] = bareSeconds > 0 ? systemSeconds / bareSeconds : 0;
  system->ReleaseObject();
  particleState->ReleaseObject();
  force->ReleaseObject();
  deck->ReleaseObject();
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMillisecond);

}  // namespace
