#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tools/mediagen/MediaManifest.h"

namespace mediagen {

struct GeneratorOptions {
  std::string manifestPath;
  std::string outDir;            // the assets folder
  std::string audioLengthsPath;  // module 1; none when empty
  std::string fontDir = "/usr/share/fonts/truetype/dejavu";
  std::string fontLicence = "/usr/share/doc/fonts-dejavu-core/copyright";
  std::string labelFont = "DejaVuSans.ttf";  // in fontDir
  std::string contactSheet;                  // PNG of one image per role; none when empty
  // The files written by the last run, so that files the manifest no longer
  // names are removed; default: kFileListName in outDir, which keeps it with
  // the tree it describes.
  std::string fileList;
  // Encoded sounds kept between runs under a key of the tool's own bytes and
  // the sound's line: encoding is most of a run's time. None when empty.
  std::string cacheDir;
  int jobs = 4;
};

struct GeneratorCounts {
  int images = 0, sounds = 0, fonts = 0, particles = 0, animations = 0, removed = 0, cachedSounds = 0;
};

// Writes every file of the manifest below the assets folder, plus the loader
// pictures and the window icon when the manifest does not name them. The
// output depends on the manifest alone: two runs give the same bytes.
class MediaGenerator {
 public:
  static const char* const kFileListName;

  explicit MediaGenerator(GeneratorOptions options) : options_(std::move(options)) {}

  // False when anything failed; every fault has been added to errors().
  bool Run();
  // Reads and checks the manifest and adds the built-in entries; Run does
  // this first. Tests use it to see what a run writes.
  bool LoadManifest();

  const std::vector<std::string>& errors() const { return errors_; }
  const GeneratorCounts& counts() const { return counts_; }
  const std::vector<MediaEntry>& entries() const { return entries_; }

  // Entries for the loader pictures and the icon, which the game opens by
  // path rather than through the resources map.
  static std::vector<MediaEntry> BuiltInEntries();

 private:
  bool WriteAll();
  bool WriteEntry(const MediaEntry& entry, const class MediaIndex& index, class ImagePainter& painter, int64_t* samples,
                  std::string* error);
  bool WriteAudioLengths(const std::vector<int64_t>& samplesByEntry);
  bool WriteContactSheet();
  void RemoveStaleFiles(const std::vector<std::string>& written);
  std::string CachePath(const MediaEntry& entry) const;
  void PruneCache();
  std::string Where(const MediaEntry& entry) const;

  GeneratorOptions options_;
  std::vector<MediaEntry> entries_;
  std::vector<std::string> errors_;
  GeneratorCounts counts_;
  uint64_t toolFingerprint_ = 0;
  std::set<std::string> cacheUsed_;
  std::mutex cacheMutex_;
};

bool WriteFile(const std::string& path, const void* data, size_t size, std::string* error);
bool ReadFile(const std::string& path, std::string* text, size_t limit, std::string* error);

}  // namespace mediagen
