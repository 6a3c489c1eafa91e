// Throughput of the deflate and Base64 codecs over memory streams.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "util/RKBase64Stream.h"
#include "util/RKByteStream.h"
#include "util/RKDeflateStream.h"
#include "util/RKMemStream.h"
#include "util/RKString.h"
#include "util/RKZPipe.h"

namespace {

// Text-like bytes that compress about as well as script source does.
std::string sampleData(size_t size) {
  static const char* words[] = {"local ", "function ", "end\n", "self:", "setLoc(",
                                "0.5, ",  "return ",   "if ",   "then\n"};
  std::string out;
  uint32_t x = 7;
  while (out.size() < size) {
    // Unsigned arithmetic wraps modulo 2^32, so the step is well defined; a fixed seed gives the
    // same bytes every run.
    x = x * 1103515245u + 12345u;
    // The higher bits pick one of the nine words.
    out += words[(x >> 16) % 9];
  }
  // The last word usually overshoots; resize trims it, so the text is exactly size bytes.
  out.resize(size);
  return out;
}

// 1,048,576 bytes of input for every codec benchmark.
constexpr size_t kSize = 1 << 20;

void BM_DeflateBuffer(benchmark::State& state) {
  std::string data = sampleData(kSize);
  RKLeanArray<uint8_t> out;
  for (auto _ : state) {
    // The compression level comes from the benchmark argument: 1, 6 or 9. out is reused across
    // iterations.
    rk_deflate_buffer(data.data(), static_cast<uint32_t>(data.size()), out, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(out.Data());
  }
  // Throughput counts input bytes, not compressed ones.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_DeflateBuffer)->Arg(1)->Arg(6)->Arg(9);

// zlib's own one-call inflate of the same text (in the zlib format), into a
// buffer of the known size: the floor for rk_inflate_buffer.
struct ZlibFloor {
  explicit ZlibFloor(const std::string& data) : out(data.size()) {
    // compressBound gives zlib's worst-case output size, so compress2 has room; the buffer is
    // shrunk to the real size afterwards.
    packed.resize(compressBound(static_cast<uLong>(data.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    // Level 9, the same level the engine's packed copy uses in BM_InflateBuffer.
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
              9);
    packed.resize(packedSize);
  }
  void Run() {
    // Starts as the buffer's capacity; uncompress writes back the bytes it produced.
    uLongf outSize = static_cast<uLongf>(out.size());
    uncompress(out.data(), &outSize, packed.data(), static_cast<uLong>(packed.size()));
    benchmark::DoNotOptimize(out.data());
  }
  std::vector<Bytef> packed;
  std::vector<Bytef> out;
};

double secondsOf(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Timed alone; "vs_zlib" is its time over zlib's on the same text, the two
// run in turns in the same loop.
void BM_InflateBuffer(benchmark::State& state) {
  std::string data = sampleData(kSize);
  RKLeanArray<uint8_t> packed, out;
  rk_deflate_buffer(data.data(), static_cast<uint32_t>(data.size()), packed, 9);
  ZlibFloor floor(data);
  double ours = 0, zlib = 0;
  for (auto _ : state) {
    // Only the engine's inflate becomes the iteration time under manual timing; zlib's run is
    // timed separately.
    double seconds = secondsOf([&] {
      rk_inflate_buffer(packed.Data(), packed.Size(), out);
      benchmark::DoNotOptimize(out.Data());
    });
    state.SetIterationTime(seconds);
    ours += seconds;
    zlib += secondsOf([&] { floor.Run(); });
  }
  // Above 1 means slower than zlib. For example, 3 ms against 2 ms gives 1.5.
  state.counters["vs_zlib"] = ours / zlib;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_InflateBuffer)->UseManualTime();

void BM_ZlibUncompress(benchmark::State& state) {
  std::string data = sampleData(kSize);
  ZlibFloor floor(data);
  for (auto _ : state) floor.Run();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ZlibUncompress);

// The seekable reader, read forwards in pieces of the given size.
void BM_DeflateReaderSequential(benchmark::State& state) {
  std::string data = sampleData(kSize);
  RKLeanArray<uint8_t> packed;
  rk_deflate_buffer(data.data(), static_cast<uint32_t>(data.size()), packed, 9);
  // A read buffer of the argument's size: 64 or 4096 bytes.
  std::string piece(static_cast<size_t>(state.range(0)), '\0');
  for (auto _ : state) {
    // The source and reader are rebuilt each iteration, so every pass decodes from the start.
    RKByteStream source;
    source.SetBuffer(packed.Data(), packed.Size(), packed.Size());
    RKDeflateReader reader;
    reader.Open(&source);
    // Both piece sizes divide 1,048,576, so each read is full until the data runs out. The loop
    // stops at the first shorter read.
    while (reader.ReadBytes(&piece[0], static_cast<uint32_t>(piece.size())) == piece.size()) {
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_DeflateReaderSequential)->Arg(64)->Arg(4096);

void BM_DeflateWriter(benchmark::State& state) {
  std::string data = sampleData(kSize);
  for (auto _ : state) {
    RKMemStream target;
    RKDeflateWriter writer;
    // 1,048,576 is a multiple of 4096, so 256 writes cover the text exactly and none reads past
    // its end.
    writer.Open(&target);
    for (size_t at = 0; at < data.size(); at += 4096) writer.WriteBytes(data.data() + at, 4096);
    // The stream is closed before its length is taken.
    writer.Close();
    benchmark::DoNotOptimize(target.GetLength());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_DeflateWriter);

void BM_Base64Encode(benchmark::State& state) {
  std::string data = sampleData(kSize);
  RKString text;
  for (auto _ : state) {
    text.Base64Encode(data.data(), static_cast<uint32_t>(data.size()));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Base64Encode);

void BM_Base64Decode(benchmark::State& state) {
  std::string data = sampleData(kSize);
  RKString text;
  // The text is encoded once, outside the loop, so only decoding is timed.
  text.Base64Encode(data.data(), static_cast<uint32_t>(data.size()));
  // The output buffer is sized to the original byte count.
  std::string out(data.size(), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(text.Base64Decode(&out[0], static_cast<uint32_t>(out.size())));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Base64Decode);

}  // namespace
