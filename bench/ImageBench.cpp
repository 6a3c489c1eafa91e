// Decoding a 1024 x 768 PNG and JPEG from memory through KAMOImage, against
// the same decode through SDL2_image over the same bytes. "ours/sdl" near 1
// means the engine's wrapper adds nothing to the libraries' own cost.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "gfx/KAMOImage.h"
#include "tests/unit/ImageFixture.h"

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;

const std::string& pngFile() {
  static const std::string bytes = encodePng(patternPng(kWidth, kHeight));
  return bytes;
}

const std::string& jpegFile() {
  static const std::string bytes = encodeJpeg(kWidth, kHeight, 3, smoothSamples(kWidth, kHeight, 3), 90);
  return bytes;
}

double secondsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The iteration time is ours; the counters set SDL2_image's beside it.
void decodeBoth(benchmark::State& state, const std::string& bytes) {
  double oursTotal = 0, sdlTotal = 0;
  bool ok = true;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    KAMOImage image;
    ok = image.Load(bytes.data(), uint32_t(bytes.size()), 0, "bench") && ok;
    double ours = secondsSince(start);
    start = std::chrono::steady_clock::now();
    SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    ok = surface != nullptr && ok;
    SDL_FreeSurface(surface);
    sdlTotal += secondsSince(start);
    oursTotal += ours;
    state.SetIterationTime(ours);
  }
  if (!ok) {
    state.SkipWithError("a decode failed");
    return;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = 1000 * oursTotal / iterations;
  state.counters["sdl_ms"] = 1000 * sdlTotal / iterations;
  state.counters["ours/sdl"] = oursTotal / sdlTotal;
}

void BM_ImagePngDecodeVsSdlImage(benchmark::State& state) { decodeBoth(state, pngFile()); }
void BM_ImageJpegDecodeVsSdlImage(benchmark::State& state) { decodeBoth(state, jpegFile()); }
BENCHMARK(BM_ImagePngDecodeVsSdlImage)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageJpegDecodeVsSdlImage)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
