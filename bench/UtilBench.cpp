/*
 * Times 4x4 and affine 3x4 matrix products, point transform and projection, and colour conversion
 * of one pixel row. All inputs are built before the timed loop. DoNotOptimize and ClobberMemory
 * keep the compiler from dropping the work or hoisting it out of the loop. Every benchmark reports
 * items per iteration: one product or point, or one pixel for the row conversion.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "util/RKAffine3x4.h"
#include "util/RKColorConv.h"
#include "util/RKMatrix4.h"

namespace {

RKMatrix4 someMatrix4(float seed) {
  RKMatrix4 m;
  // Entries run seed, seed + 0.25, …, seed + 3.75; seed 1 gives 1 to 4.75, so the two inputs
  // differ and neither holds a zero.
  for (int i = 0; i < 16; ++i) m.m[i] = seed + static_cast<float>(i) * 0.25f;
  return m;
}

RKAffine3x4 someAffine() {
  RKAffine3x4 m;
  m.ScRoTr(1.5f, 2, 1, 0.1f, 0.2f, 0.3f, 10, 20, 30);
  return m;
}

void BM_Matrix4Multiply(benchmark::State& state) {
  // Both factors are built once; only the product into out is timed.
  RKMatrix4 a = someMatrix4(1), b = someMatrix4(2), out;
  for (auto _ : state) {
    RKMatrix4::Multiply(out, a, b);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Matrix4Multiply);

void BM_Affine3x4Multiply(benchmark::State& state) {
  RKAffine3x4 a = someAffine(), b = someAffine(), out;
  for (auto _ : state) {
    out.Multiply(a, b);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Affine3x4Multiply);

void BM_Affine3x4TransformPoint(benchmark::State& state) {
  // The matrix comes from someAffine; only the transform of one point is timed.
  RKAffine3x4 m = someAffine();
  RKMetaVec3D<float> p;
  p.Init(1, 2, 3);
  // Hiding p's value keeps the compiler from folding the transform of a known constant point.
  benchmark::DoNotOptimize(p);
  for (auto _ : state) {
    // A fresh copy each iteration makes every Transform start from (1, 2, 3) rather than from the
    // last result.
    RKMetaVec3D<float> q = p;
    m.Transform(q);
    benchmark::DoNotOptimize(q);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Affine3x4TransformPoint);

void BM_Matrix4ProjectPoint(benchmark::State& state) {
  RKMatrix4 m;
  // The identity with one element set non-zero; q is copied from p each iteration so projections
  // do not build on each other.
  m.Ident();
  m.m[11] = 0.001f;
  RKMetaVec3D<float> p;
  p.Init(1, 2, 3);
  benchmark::DoNotOptimize(p);
  for (auto _ : state) {
    RKMetaVec3D<float> q = p;
    m.Project(q);
    benchmark::DoNotOptimize(q);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Matrix4ProjectPoint);

// A 1024-pixel row converted between two colour formats; throughput in pixels.
void BM_ConvertRow(benchmark::State& state) {
  const uint32_t src = static_cast<uint32_t>(state.range(0));
  const uint32_t dst = static_cast<uint32_t>(state.range(1));
  const uint32_t count = 1024;
  // Input is a constant 0x5A fill of four bytes per pixel, and output gets the same size; contents
  // do not matter for timing.
  std::vector<uint8_t> in(count * 4, 0x5A), out(count * 4);
  for (auto _ : state) {
    RKColorConv::ConvertRow(out.data(), dst, in.data(), src, count);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
  // Bytes are counted in the source format, so the byte rate is for input read, whatever the
  // destination's size.
  state.SetBytesProcessed(state.iterations() * count * RKColorConv::BytesPerColor(src));
}
// Each Args pair is (src, dst), named by ArgNames in the report.
BENCHMARK(BM_ConvertRow)
    ->ArgNames({"src", "dst"})
    ->Args({RKColorConv::COLOR_FMT_RGBA_8888, RKColorConv::COLOR_FMT_RGBA_8888})
    ->Args({RKColorConv::COLOR_FMT_RGBA_8888, RKColorConv::COLOR_FMT_RGB_565})
    ->Args({RKColorConv::COLOR_FMT_RGBA_8888, RKColorConv::COLOR_FMT_RGBA_4444})
    ->Args({RKColorConv::COLOR_FMT_RGB_888, RKColorConv::COLOR_FMT_RGBA_8888})
    ->Args({RKColorConv::COLOR_FMT_RGB_565, RKColorConv::COLOR_FMT_RGBA_8888})
    ->Args({RKColorConv::COLOR_FMT_RGBA_5551, RKColorConv::COLOR_FMT_RGB_888})
    ->Args({RKColorConv::COLOR_FMT_A_8, RKColorConv::COLOR_FMT_RGBA_4444});

}  // namespace
