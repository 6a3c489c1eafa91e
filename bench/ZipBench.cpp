// Reading a large deflated entry whole through a mounted archive, against the
// system's unzip extracting the same entry to /dev/null.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"

namespace {

// 20 << 20 is 20,971,520 bytes; each timed read must return exactly this count.
constexpr size_t kEntrySize = 20u << 20;
constexpr const char* kEntryName = "Data/Story.txt";

// Prose-like text that deflates about as well as game text does.
std::string sampleText(size_t size) {
  // The index below is taken modulo 12, which must match the number of words here.
  static const char* words[] = {"the ",   "lamp ",  "keeper ",  "walks ", "along ", "shore, ",
                                "night ", "falls ", "quiet.\n", "and ",   "old ",   "boats "};
  std::string out;
  out.reserve(size + 16);
  // A fixed seed makes the text, and so the archive, the same on every run.
  uint32_t x = 7;
  while (out.size() < size) {
    // A linear congruential step; its upper bits are used because the low bits of such a generator
    // repeat in short cycles.
    x = x * 1103515245u + 12345u;
    out += words[(x >> 16) % 12];
  }
  // The loop can overshoot by up to one word (at most 7 bytes, within the reserve of size + 16),
  // so the tail is cut to exactly size bytes.
  out.resize(size);
  return out;
}

// The archive, made once in a temporary folder that is removed at exit.
class BigArchive {
 public:
  // Built on the first call and destroyed at program exit, which is when the temporary folder is
  // removed.
  static BigArchive& Get() {
    static BigArchive archive;
    return archive;
  }

  const std::string& error() const { return error_; }
  std::string archivePath() const { return folder_ + "/big.zip"; }
  std::string mountPath() const { return folder_ + "/mnt"; }

 private:
  // Each failing step records error_ and stops; the benchmark then skips with that text. If
  // mkdtemp fails, folder_ stays empty and the destructor removes nothing.
  BigArchive() {
    char pattern[] = "/tmp/kamo-zipbench-XXXXXX";
    if (!mkdtemp(pattern)) {
      error_ = "no temporary folder";
      return;
    }
    folder_ = pattern;
    std::string command = "mkdir -p '" + folder_ + "/src/Data'";
    if (std::system(command.c_str()) != 0) {
      error_ = "mkdir failed";
      return;
    }
    std::string text = sampleText(kEntrySize);
    FILE* f = std::fopen((folder_ + "/src/" + kEntryName).c_str(), "wb");
    bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) std::fclose(f);
    // zip runs inside src so the entry is stored under the relative name Data/Story.txt, the name
    // both readers ask for.
    command = "cd '" + folder_ + "/src' && zip -q ../big.zip " + kEntryName;
    // written is false when the file did not open or was written short, and either case reports as
    // a zip failure.
    if (!written || std::system(command.c_str()) != 0) error_ = "zip failed";
  }
  ~BigArchive() {
    if (folder_.empty()) return;
    std::string command = "rm -rf '" + folder_ + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder_.c_str());
  }

  std::string folder_;
  std::string error_;
};

// Reads in 64 KiB pieces until rk_fread gives 0 and returns the byte count, or 0 when the file
// does not open; the contents are thrown away.
size_t readThroughMount(const std::string& path) {
  RKVfsFile* f = rk_fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::vector<char> piece(64 * 1024);
  size_t total = 0;
  while (size_t count = rk_fread(piece.data(), 1, piece.size(), f)) total += count;
  rk_fclose(f);
  return total;
}

double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The iteration time is the mount's; the counters set the unzip process
// beside it, and "mount/unzip" below 1 means the mount was faster.
void BM_ZipEntryMountVsUnzip(benchmark::State& state) {
  const BigArchive& archive = BigArchive::Get();
  if (!archive.error().empty()) {
    state.SkipWithError(archive.error().c_str());
    return;
  }
  RKVfsFileSystem& fs = RKVfsFileSystem::Get();
  // The archive appears as a directory at mountPath; any non-zero result skips the benchmark.
  if (fs.MountVirtualDirectory(archive.mountPath().c_str(), archive.archivePath().c_str()) != 0) {
    state.SkipWithError("mount failed");
    return;
  }
  const std::string entryPath = archive.mountPath() + "/" + kEntryName;
  // unzip -p writes the entry to standard output, which goes to /dev/null; the time includes
  // starting the shell and the unzip process.
  const std::string unzipCommand = "unzip -p '" + archive.archivePath() + "' " + kEntryName + " > /dev/null";
  double mountTotal = 0, unzipTotal = 0;
  bool ok = true;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    size_t count = readThroughMount(entryPath);
    auto middle = std::chrono::steady_clock::now();
    int status = std::system(unzipCommand.c_str());
    auto end = std::chrono::steady_clock::now();
    // Once a read comes out short or unzip fails, ok stays false. It is checked only after the
    // loop, so timing is never cut off mid-run.
    ok = ok && count == kEntrySize && status == 0;
    // Only the read through the mount is the reported iteration time (UseManualTime at
    // registration).
    state.SetIterationTime(secondsBetween(start, middle));
    mountTotal += secondsBetween(start, middle);
    unzipTotal += secondsBetween(middle, end);
  }
  // Called again with a null archive ahead of the ok check, so it runs on the failing and the
  // passing paths alike.
  fs.MountVirtualDirectory(archive.mountPath().c_str(), nullptr);
  if (!ok) {
    state.SkipWithError("a read came out short or unzip failed");
    return;
  }
  double iterations = static_cast<double>(state.iterations());
  state.counters["mount_ms"] = 1000 * mountTotal / iterations;
  state.counters["unzip_ms"] = 1000 * unzipTotal / iterations;
  // A ratio of totals, equal to the ratio of the two per-iteration means.
  state.counters["mount/unzip"] = mountTotal / unzipTotal;
  // The byte rate is 20 MiB per iteration against the manual time, so it is the mount's
  // throughput.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntrySize));
}
BENCHMARK(BM_ZipEntryMountVsUnzip)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
