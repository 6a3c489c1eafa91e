#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/BenchContext.h"
#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "gfx/RGL.h"

namespace {

constexpr int kQuads = 400;

// The peer: a bare loop writing the same vertices, 28 bytes each (position,
// uv, colour), into a buffer of the batch's size, restarting when full.
double bareLoopSeconds(std::vector<uint8_t>& buffer, float shift) {
  auto start = std::chrono::steady_clock::now();
  size_t cursor = 0;
  const uint32_t color = 0xFFFFFFFF;
  for (int q = 0; q < kQuads; ++q) {
    for (int v = 0; v < 6; ++v) {
      if (cursor + 28 > buffer.size()) cursor = 0;
      float values[6] = {static_cast<float>(q) + shift, static_cast<float>(v), 0, 1, 0, 1};
      std::memcpy(&buffer[cursor], values, sizeof values);
      std::memcpy(&buffer[cursor + 24], &color, 4);
      cursor += 28;
    }
  }
  benchmark::DoNotOptimize(buffer.data());
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Quads through WriteQuad with the CPU taking every vertex to clip space, as
// decks draw; the GL calls go to the recording back end, so the figure is the
// device's own work. Reported as vertices per second and as a ratio to the
// bare loop measured alongside (the goal: under 10).
void BM_WriteQuadBatched(benchmark::State& state) {
  BenchRecordingDevice recording;
  KAMOGfxDevice* device = &recording.Device();
  RKMatrix4 proj;
  proj.Scale(2.0f / 1024, -2.0f / 768, 1);
  device->SetVertexTransform(KAMOGfxDevice::PROJ_TRANSFORM, proj);
  device->SetVertexMtxMode(KAMOGfxDevice::MODEL, KAMOGfxDevice::CLIP);
  device->SetVertexPreset(KAMOVertexFormatMgr::XYZWUVC);
  device->SetPrimType(RGL_TRIANGLES);
  const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  std::vector<uint8_t> buffer(KAMOGfxDevice::BUFFER_SIZE);

  double deviceSeconds = 0;
  double bareSeconds = 0;
  float shift = 0;
  for (auto _ : state) {
    shift += 1.0f;
    auto start = std::chrono::steady_clock::now();
    for (int q = 0; q < kQuads; ++q) {
      const float x = static_cast<float>(q) + shift;
      const float xy[8] = {x, 0, x + 32, 0, x + 32, 32, x, 32};
      device->WriteQuad(xy, uv);
    }
    device->Flush();
    deviceSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bareSeconds += bareLoopSeconds(buffer, shift);
    recording.Recorder().Clear();
  }
  state.SetItemsProcessed(state.iterations() * kQuads * 6);
  state.counters["vertices_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kQuads * 6 / deviceSeconds);
  state.counters["x_bare_loop"] = bareSeconds > 0 ? deviceSeconds / bareSeconds : 0;
}
BENCHMARK(BM_WriteQuadBatched);

}  // namespace
