// mediagen: writes the game's placeholder media from the media manifest.
//   mediagen --manifest FILE --out DIR [--audio-lengths FILE] [--contact-sheet FILE]
//            [--font-dir DIR] [--font-licence FILE] [--file-list FILE] [--cache DIR] [--jobs N]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/mediagen/MediaGenerator.h"

namespace {

// Returns 2, which differs from the 1 that main returns when generation fails, so bad arguments
// can be told apart from a failed run.
int Usage() {
  std::fprintf(stderr,
               "usage: mediagen --manifest FILE --out DIR [--audio-lengths FILE] [--contact-sheet FILE]\n"
               "                [--font-dir DIR] [--font-licence FILE] [--file-list FILE] [--cache DIR] [--jobs N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  mediagen::GeneratorOptions options;
  // Every flag takes the next argument as its value. A flag with nothing after it, or an unknown
  // flag, ends with the usage text. A repeated flag keeps its last value.
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (flag == "--manifest") {
      options.manifestPath = value;
    } else if (flag == "--out") {
      options.outDir = value;
    } else if (flag == "--audio-lengths") {
      options.audioLengthsPath = value;
    } else if (flag == "--contact-sheet") {
      options.contactSheet = value;
    } else if (flag == "--font-dir") {
      options.fontDir = value;
    } else if (flag == "--font-licence") {
      options.fontLicence = value;
    } else if (flag == "--file-list") {
      options.fileList = value;
    } else if (flag == "--cache") {
      options.cacheDir = value;
    } else if (flag == "--jobs") {
      // std::atoi gives 0 for text that is not a number.
      options.jobs = std::atoi(value.c_str());
    } else {
      return Usage();
    }
  }
  // Only the manifest and the output directory are required.
  if (options.manifestPath.empty() || options.outDir.empty()) return Usage();

  auto start = std::chrono::steady_clock::now();
  mediagen::MediaGenerator generator(options);
  bool ok = generator.Run();
  // Errors are printed whether or not Run succeeded. The timing and the summary follow only a
  // success.
  for (const std::string& error : generator.errors()) std::fprintf(stderr, "mediagen: %s\n", error.c_str());
  if (!ok) return 1;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const mediagen::GeneratorCounts& n = generator.counts();
  // The removed-files clause is a temporary string whose c_str stays valid until the end of this
  // full expression. With no removals, an empty string is passed instead.
  std::printf(
      "mediagen: %d images, %d sounds and music, %d fonts, %d particle and %d animation configurations "
      "in %.2f s (%d sounds from the cache%s)\n",
      n.images, n.sounds, n.fonts, n.particles, n.animations, seconds, n.cachedSounds,
      n.removed ? (", " + std::to_string(n.removed) + " stale files removed").c_str() : "");
  return 0;
}
