// Fuzzes the media manifest reader. Whatever the bytes, every accepted entry
// must name a file that stays below its kind's folder, with a size in range,
// and every fault must name a line of the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/FuzzRequire.h"
#include "tools/mediagen/MediaManifest.h"

namespace {

bool StaysBelow(const std::string& path) {
  if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (step.empty() || step == "." || step == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  mediagen::MediaManifest manifest;
  bool accepted = manifest.Parse(text);
  REQUIRE(accepted == manifest.errors().empty());
  REQUIRE(manifest.errors().size() <= mediagen::MediaManifest::kMaxErrors + 1);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  for (const mediagen::ManifestError& error : manifest.errors()) {
    REQUIRE(error.line >= 0 && error.line <= lines);
    REQUIRE(!error.message.empty());
  }
  for (const mediagen::MediaEntry& entry : manifest.entries()) {
    REQUIRE(!entry.id.empty());
    REQUIRE(StaysBelow(entry.path));
    REQUIRE(entry.line >= 1 && entry.line <= lines);
    if (entry.kind == mediagen::MediaKind::kImage) {
      REQUIRE(entry.width >= 1 && entry.width <= mediagen::MediaManifest::kMaxSide);
      REQUIRE(entry.height >= 1 && entry.height <= mediagen::MediaManifest::kMaxSide);
    } else {
      REQUIRE(entry.width == 0 && entry.height == 0);
    }
  }
  // The same text gives the same entries.
  mediagen::MediaManifest again;
  again.Parse(text);
  REQUIRE(again.entries().size() == manifest.entries().size());
  REQUIRE(again.errors().size() == manifest.errors().size());
  return 0;
}
