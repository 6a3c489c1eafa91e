/*
 * Turns a manifest of media entries into files under the output directory. Run fingerprints the
 * tool's own bytes for sound-cache keys, loads and checks the manifest, writes each file on a pool
 * of threads, prunes the cache and draws a contact sheet. Images are painted and encoded by
 * extension, sounds are synthesised or read from the cache, fonts are copied, and particle and
 * animation configs are written as text. Faults gather in errors_ instead of stopping at once, and
 * later steps run only while that list is empty. A file list kept between runs lets a run delete
 * the files the previous one wrote and this one did not.
 */
#include "tools/mediagen/MediaGenerator.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "tools/mediagen/AnimationConfig.h"
#include "tools/mediagen/AudioSynth.h"
#include "tools/mediagen/ImageFiles.h"
#include "tools/mediagen/ImagePainter.h"
#include "tools/mediagen/LabelPainter.h"
#include "tools/mediagen/MediaIndex.h"
#include "tools/mediagen/ParticleConfig.h"

namespace fs = std::filesystem;

namespace mediagen {

const char* const MediaGenerator::kFileListName = ".mediagen-files";

bool WriteFile(const std::string& path, const void* data, size_t size, std::string* error) {
  std::error_code code;
  // A failure here is left to show up as the stream failing below.
  fs::create_directories(fs::path(path).parent_path(), code);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), std::streamsize(size));
  // Closed before the check so a failed final flush also counts as an error.
  out.close();
  if (!out) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool ReadFile(const std::string& path, std::string* text, size_t limit, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  text->clear();
  char buffer[65536];
  // read() fails on a short last chunk, so gcount() still lets that tail be appended; reading
  // stops as soon as the limit is passed.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text->append(buffer, size_t(in.gcount()));
    if (text->size() > limit) {
      *error = path + " is larger than " + std::to_string(limit >> 20) + " MiB";
      return false;
    }
  }
  // bad() separates a real read error from the fail and eof flags that the last read always sets.
  if (in.bad()) {
    *error = "cannot read " + path;
    return false;
  }
  return true;
}

std::vector<MediaEntry> MediaGenerator::BuiltInEntries() {
  struct Picture {
    const char* id;
    const char* path;
    int width, height;
    const char* label;
    MediaRole role;
  };
  static const Picture kPictures[] = {
      {"SPL__tandro", "images/LDR/SPL__tandro.jpg", 1024, 768, "Mistvale Studio", MediaRole::kLoader},
      {"SPL__bg", "images/LDR/SPL__bg.jpg", 880, 520, "Mistvale", MediaRole::kLoader},
      {"SPL__cover", "images/LDR/SPL__cover.jpg", 880, 520, "Loading", MediaRole::kLoader},
      {"SPL__kvf", "images/LDR/SPL__kvf.jpg", 320, 120, "Mistvale", MediaRole::kLoader},
      {"USR__bg", "images/LDR/USR__bg.jpg", 880, 520, "Welcome back", MediaRole::kLoader},
      {"USR__cover", "images/LDR/USR__cover.jpg", 880, 520, "Loading", MediaRole::kLoader},
      {"ZAZ__Mistvale_icon", "images/ZAZ/Mistvale.ico", 32, 32, "M", MediaRole::kIcon},
  };
  std::vector<MediaEntry> entries;
  for (const Picture& picture : kPictures) {
    // line is not set here; Where names any entry whose line is 0 as built-in.
    MediaEntry entry;
    entry.kind = MediaKind::kImage;
    entry.role = picture.role;
    entry.roleName = MediaManifest::RoleName(picture.role);
    entry.id = picture.id;
    entry.path = picture.path;
    entry.width = picture.width;
    entry.height = picture.height;
    entry.label = picture.label;
    entries.push_back(entry);
  }
  return entries;
}

std::string MediaGenerator::Where(const MediaEntry& entry) const {
  if (entry.line == 0) return "built-in " + entry.path;
  return options_.manifestPath + ":" + std::to_string(entry.line);
}

bool MediaGenerator::LoadManifest() {
  std::string text, error;
  if (!ReadFile(options_.manifestPath, &text, MediaManifest::kMaxBytes, &error)) {
    errors_.push_back(error);
    return false;
  }
  MediaManifest manifest;
  if (!manifest.Parse(text)) {
    for (const ManifestError& fault : manifest.errors()) {
      errors_.push_back(options_.manifestPath + (fault.line ? ":" + std::to_string(fault.line) : "") + ": " +
                        fault.message);
    }
    return false;
  }
  entries_ = manifest.entries();
  std::set<std::string> paths;
  for (const MediaEntry& entry : entries_) paths.insert(entry.path);
  for (const MediaEntry& entry : BuiltInEntries()) {
    // A built-in picture is added only when no manifest line writes the same path, so the manifest
    // can replace it.
    if (!paths.count(entry.path)) entries_.push_back(entry);
  }
  // An animation needs its atlas: the image with the same id.
  MediaIndex index(entries_);
  // Every animation without its atlas is reported, not only the first.
  for (const MediaEntry& entry : entries_) {
    if (entry.kind == MediaKind::kAnimation && !index.Image(entry.id)) {
      errors_.push_back(Where(entry) + ": animation " + entry.id + " has no atlas image with the same resource id");
    }
  }
  return errors_.empty();
}

bool MediaGenerator::WriteEntry(const MediaEntry& entry, const MediaIndex& index, ImagePainter& painter,
                                int64_t* samples, std::string* error) {
  std::string path = options_.outDir + "/" + entry.path;
  std::vector<uint8_t> bytes;
  switch (entry.kind) {
    case MediaKind::kImage: {
      if (entry.role == MediaRole::kIcon) {
        // Icons ignore their size: the .ico always holds a 32 and a 16 pixel picture.
        bytes = EncodeIco({painter.PaintIcon(32), painter.PaintIcon(16)});
        break;
      }
      Canvas canvas = painter.Paint(entry);
      std::string lower = entry.path;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      // The check ignores case: "LOGO.JPG" becomes a quality-85 JPEG, anything else a PNG.
      bool jpeg = lower.size() > 4 &&
                  (lower.compare(lower.size() - 4, 4, ".jpg") == 0 || lower.compare(lower.size() - 5, 5, ".jpeg") == 0);
      if (!(jpeg ? EncodeJpeg(canvas, 85, &bytes, error) : EncodePng(canvas, &bytes, error))) return false;
      break;
    }
    case MediaKind::kSound:
    case MediaKind::kMusic: {
      *samples = SoundLength(entry.role, entry.id);
      std::string cachePath = CachePath(entry), cached, ignored;
      if (!cachePath.empty()) {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        // Recorded as used even when the sound must be made now, so PruneCache keeps the file that
        // is about to be written; the set is shared, hence the lock.
        cacheUsed_.insert(fs::path(cachePath).filename().string());
      }
      // An unreadable or empty cache file counts as a miss and the sound is synthesised.
      if (!cachePath.empty() && ReadFile(cachePath, &cached, 256u << 20, &ignored) && !cached.empty()) {
        bytes.assign(cached.begin(), cached.end());
        std::lock_guard<std::mutex> lock(cacheMutex_);
        ++counts_.cachedSounds;
        break;
      }
      std::vector<float> pcm = SynthesizeSound(entry.role, entry.id);
      if (!EncodeVorbis(pcm, uint32_t(HashId(entry.path)), &bytes, error)) return false;
      if (!cachePath.empty()) {
        // Written aside and renamed: a cut-short run leaves no half file.
        std::string aside = cachePath + ".part" + std::to_string(HashId(entry.id) & 0xffff);
        std::error_code code;
        // A failed write or rename is ignored: the sound is still written to the output, only the
        // cache misses it next time.
        if (WriteFile(aside, bytes.data(), bytes.size(), &ignored)) fs::rename(aside, cachePath, code);
      }
      break;
    }
    case MediaKind::kFont: {
      // Only the file name counts: the font is looked up under fontDir whatever directory the
      // manifest gives.
      std::string name = fs::path(entry.path).filename().string();
      std::string text;
      if (!ReadFile(options_.fontDir + "/" + name, &text, 64u << 20, error)) {
        *error = "font " + name + " is not among the DejaVu fonts (" + *error + ")";
        return false;
      }
      bytes.assign(text.begin(), text.end());
      break;
    }
    case MediaKind::kParticles: {
      std::string text = ParticleConfigText(entry, index);
      bytes.assign(text.begin(), text.end());
      break;
    }
    case MediaKind::kAnimation: {
      const MediaEntry* atlas = index.Image(entry.id);  // present: LoadManifest checked
      std::string text = AnimationConfigText(entry, atlas->width, atlas->height);
      bytes.assign(text.begin(), text.end());
      break;
    }
  }
  return WriteFile(path, bytes.data(), bytes.size(), error);
}

bool MediaGenerator::WriteAll() {
  // One job per file: several ids may name one file, the first line wins.
  std::vector<size_t> jobs;
  std::set<std::string> seen;
  for (size_t i = 0; i < entries_.size(); ++i) {
    // The first index seen for each path becomes its job; later ids with that path get none.
    if (seen.insert(entries_[i].path).second) jobs.push_back(i);
  }
  // The slow ones (music) first, so the workers end together.
  std::stable_sort(jobs.begin(), jobs.end(), [&](size_t a, size_t b) {
    auto weight = [&](size_t i) { return entries_[i].kind == MediaKind::kMusic ? 0 : 1; };
    return weight(a) < weight(b);
  });
  MediaIndex index(entries_);
  std::string labelFont = options_.fontDir + "/" + options_.labelFont;
  // Stays 0 for every entry that is not audio or had no job.
  std::vector<int64_t> samples(entries_.size(), 0);
  std::atomic<size_t> next{0};
  std::mutex mutex;
  // Each worker owns its LabelPainter and ImagePainter; the index is only passed as a const
  // reference. next++ hands out each job index once, so no two workers take the same job.
  auto work = [&]() {
    LabelPainter labels;
    std::string error;
    // A worker that cannot open the font takes no jobs; if all of them fail, no file is written
    // and the error is reported.
    if (!labels.Open(labelFont, &error)) {
      std::lock_guard<std::mutex> lock(mutex);
      errors_.push_back(error);
      return;
    }
    ImagePainter painter(index, labels);
    for (size_t job = next++; job < jobs.size(); job = next++) {
      const MediaEntry& entry = entries_[jobs[job]];
      error.clear();
      if (!WriteEntry(entry, index, painter, &samples[jobs[job]], &error)) {
        std::lock_guard<std::mutex> lock(mutex);
        errors_.push_back(Where(entry) + ": " + error);
      }
    }
  };
  // The calling thread is one of the workers, so threads - 1 more are started: jobs 4 gives three
  // new threads.
  int threads = std::clamp(options_.jobs, 1, 64);
  std::vector<std::thread> workers;
  for (int i = 1; i < threads; ++i) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  // Faults in a fixed order whatever the threads did, each once (every
  // worker reports a missing label font).
  std::sort(errors_.begin(), errors_.end());
  errors_.erase(std::unique(errors_.begin(), errors_.end()), errors_.end());

  // written and the counts cover every job, written or not; files are removed only when errors_
  // ends up empty.
  std::vector<std::string> written;
  for (size_t job : jobs) {
    const MediaEntry& entry = entries_[job];
    written.push_back(entry.path);
    switch (entry.kind) {
      case MediaKind::kImage:
        ++counts_.images;
        break;
      case MediaKind::kSound:
      case MediaKind::kMusic:
        ++counts_.sounds;
        break;
      case MediaKind::kFont:
        ++counts_.fonts;
        break;
      case MediaKind::kParticles:
        ++counts_.particles;
        break;
      case MediaKind::kAnimation:
        ++counts_.animations;
        break;
    }
  }
  // The licence is copied only when at least one font was written.
  if (counts_.fonts > 0) {
    std::string text, error;
    if (ReadFile(options_.fontLicence, &text, 1u << 20, &error) &&
        WriteFile(options_.outDir + "/fonts/DejaVu-LICENSE.txt", text.data(), text.size(), &error)) {
      written.push_back("fonts/DejaVu-LICENSE.txt");
    } else {
      errors_.push_back("font licence: " + error);
    }
  }
  // Every id naming an audio file gets that file's length.
  std::map<std::string, int64_t> samplesByPath;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (samples[i] > 0) samplesByPath[entries_[i].path] = samples[i];
  }
  std::vector<int64_t> lengths(entries_.size(), 0);
  // If ids A and B both name "sfx/hit.ogg", only A had a job and a length, yet both get it here.
  for (size_t i = 0; i < entries_.size(); ++i) lengths[i] = samplesByPath[entries_[i].path];
  if (errors_.empty() && !WriteAudioLengths(lengths)) return false;
  if (errors_.empty()) RemoveStaleFiles(written);
  return errors_.empty();
}

// Module 1 in the form the game's debug recorder writes: two header lines,
// then one assignment per id, in seconds with three decimals.
bool MediaGenerator::WriteAudioLengths(const std::vector<int64_t>& samplesByEntry) {
  // An empty path turns the listing off.
  if (options_.audioLengthsPath.empty()) return true;
  // The map sorts by id so the text is the same on each run; a repeated id keeps the last entry's
  // length.
  std::map<std::string, int64_t> byId;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].kind == MediaKind::kSound || entries_[i].kind == MediaKind::kMusic) {
      byId[entries_[i].id] = samplesByEntry[i];
    }
  }
  std::string text = "KVFMap_AudioLenghts = {} \nKVFMap_AudioLenghts.__index \t= KVFMap_AudioLenghts \n";
  for (const auto& [id, count] : byId) {
    char seconds[32];
    // A count of 1.5 times kSampleRate prints as 1.500.
    std::snprintf(seconds, sizeof seconds, "%.3f", double(count) / kSampleRate);
    std::string key;
    for (char c : id) {
      // Quotes and backslashes are escaped for the single-quoted Lua string.
      if (c == '\'' || c == '\\') key += '\\';
      key += c;
    }
    text += "KVFMap_AudioLenghts['" + key + "'] = " + seconds + "\n";
  }
  std::string error;
  if (!WriteFile(options_.audioLengthsPath, text.data(), text.size(), &error)) {
    errors_.push_back(error);
    return false;
  }
  return true;
}

// Only files that an earlier run wrote, and that this run did not, go.
void MediaGenerator::RemoveStaleFiles(const std::vector<std::string>& written) {
  // A list path given in the options replaces the default file inside outDir.
  std::string listPath = options_.fileList.empty() ? options_.outDir + "/" + kFileListName : options_.fileList;
  std::set<std::string> now(written.begin(), written.end());
  // The list names itself, so that the tree it describes is complete.
  if (options_.fileList.empty()) now.insert(kFileListName);
  std::string old, error;
  // With no old list, as on a first run, nothing is removed and a new list is still written.
  if (ReadFile(listPath, &old, 64u << 20, &error)) {
    size_t start = 0;
    while (start < old.size()) {
      size_t end = old.find('\n', start);
      if (end == std::string::npos) end = old.size();
      std::string path = old.substr(start, end - start);
      start = end + 1;
      // Only non-empty relative paths without ".." are removed, and always from under outDir.
      bool safe = !path.empty() && path[0] != '/' && path.find("..") == std::string::npos;
      if (safe && !now.count(path)) {
        std::error_code code;
        // The count rises only when a file was really deleted.
        if (fs::remove(options_.outDir + "/" + path, code)) ++counts_.removed;
      }
    }
  }
  std::string list;
  // The set is sorted, so the list is in path order.
  for (const std::string& path : now) list += path + "\n";
  if (!WriteFile(listPath, list.data(), list.size(), &error)) errors_.push_back(error);
}

// One tile per role name: the first image of that role, fitted into the tile
// over a checkerboard (so clear parts show), its role and id below.
bool MediaGenerator::WriteContactSheet() {
  if (options_.contactSheet.empty()) return true;
  std::vector<const MediaEntry*> picks;
  std::set<std::string> roles;
  for (const MediaEntry& entry : entries_) {
    // The first image of each role name wins, in manifest order, with built-ins last.
    if (entry.kind == MediaKind::kImage && roles.insert(entry.roleName).second) picks.push_back(&entry);
  }
  constexpr int kTileW = 200, kTileH = 150, kCaption = 34, kColumns = 6;
  int rows = (int(picks.size()) + kColumns - 1) / kColumns;
  // At least one row, so a manifest without images still gives a sheet.
  Canvas sheet(kColumns * kTileW, std::max(1, rows) * (kTileH + kCaption));
  sheet.Fill({245, 245, 240, 255});
  LabelPainter labels;
  std::string error;
  if (!labels.Open(options_.fontDir + "/" + options_.labelFont, &error)) {
    errors_.push_back(error);
    return false;
  }
  MediaIndex index(entries_);
  ImagePainter painter(index, labels);
  for (size_t i = 0; i < picks.size(); ++i) {
    const MediaEntry& entry = *picks[i];
    Canvas picture = entry.role == MediaRole::kIcon ? painter.PaintIcon(32) : painter.Paint(entry);
    // Fitted into the tile less 10 pixels, enlarged at most three times: 880x520 scales by 0.216
    // to 190x112, and the 32-pixel icon by 3 to 96x96.
    double scale = std::min({1.0 * (kTileW - 10) / picture.width(), 1.0 * (kTileH - 10) / picture.height(), 3.0});
    int w = std::max(1, int(picture.width() * scale)), h = std::max(1, int(picture.height() * scale));
    Canvas fitted = picture.Resized(w, h);
    int left = int(i % kColumns) * kTileW, top = int(i / kColumns) * (kTileH + kCaption);
    int x0 = left + (kTileW - w) / 2, y0 = top + (kTileH - h) / 2;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Rgba checker = ((x / 8 + y / 8) % 2) ? Rgba{200, 200, 200, 255} : Rgba{150, 150, 150, 255};
        sheet.Set(x0 + x, y0 + y, checker);
        // The checker goes down first and the picture is blended over it, so clear parts show the
        // squares.
        sheet.Blend(x0 + x, y0 + y, fitted.At(x, y));
      }
    }
    // The role name gets an 18-pixel strip at up to 14 pixels, the id a 16-pixel strip below it at
    // up to 10.
    labels.DrawCentered(sheet, entry.roleName, left, top + kTileH, kTileW, 18, {20, 20, 30, 255}, 14);
    labels.DrawCentered(sheet, entry.id, left, top + kTileH + 16, kTileW, 16, {90, 90, 100, 255}, 10);
  }
  std::vector<uint8_t> bytes;
  if (!EncodePng(sheet, &bytes, &error) || !WriteFile(options_.contactSheet, bytes.data(), bytes.size(), &error)) {
    errors_.push_back(error);
    return false;
  }
  return true;
}

std::string MediaGenerator::CachePath(const MediaEntry& entry) const {
  // No cache while the fingerprint is 0, i.e. when the tool's bytes could not be read.
  if (options_.cacheDir.empty() || toolFingerprint_ == 0) return "";
  // The file name is the 64-bit hash of fingerprint, role, id and path, as 16 hex digits plus
  // ".ogg".
  std::string key = std::to_string(toolFingerprint_) + "\t" + MediaManifest::RoleName(entry.role) + "\t" + entry.id +
                    "\t" + entry.path;
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.ogg", static_cast<unsigned long long>(HashId(key)));
  return options_.cacheDir + "/" + name;
}

// The cache holds only what the last run used.
void MediaGenerator::PruneCache() {
  if (options_.cacheDir.empty() || toolFingerprint_ == 0) return;
  std::error_code code;
  for (const auto& item : fs::directory_iterator(options_.cacheDir, code)) {
    std::string name = item.path().filename().string();
    // Anything not used in this run goes, including ".part" files left by a failed rename.
    if (!cacheUsed_.count(name)) fs::remove(item.path(), code);
  }
}

bool MediaGenerator::Run() {
  // Cleared so that a second Run starts with no old faults or counts.
  errors_.clear();
  counts_ = {};
  if (!options_.cacheDir.empty()) {
    // Any change of the tool changes its bytes and so every key.
    std::string self, error;
    std::error_code code;
    fs::create_directories(options_.cacheDir, code);
    // The running executable is read through /proc/self/exe; if that fails, toolFingerprint_ is
    // left unchanged.
    if (!code && ReadFile("/proc/self/exe", &self, 512u << 20, &error)) toolFingerprint_ = HashId(self);
  }
  if (!LoadManifest()) return false;
  std::error_code code;
  fs::create_directories(options_.outDir, code);
  if (code) {
    errors_.push_back("cannot make " + options_.outDir + ": " + code.message());
    return false;
  }
  if (!WriteAll()) return false;
  // Reached only after every file was written without fault.
  PruneCache();
  return WriteContactSheet();
}

}  // namespace mediagen
