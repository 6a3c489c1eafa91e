/*
 * Indexes parsed manifest entries so that files depending on others can find the images and
 * animations they use, how many fragments a picture has, and which particle textures exist. The
 * index keeps pointers into the vector it was built from, so that vector must outlive it and must
 * not grow or be reassigned meanwhile.
 */
#include "tools/mediagen/MediaIndex.h"

#include <algorithm>

namespace mediagen {

// Uses the last "_F_" in the id. "door_F_12" gives base "door" and 12, and "door_F_C" gives 0.
// "door_F_0", "door_F_" and "door_F_12345" give -1, but base is still set whenever "_F_" is found.
int FragmentNumber(std::string_view id, std::string_view* base) {
  size_t at = id.rfind("_F_");
  if (at == std::string_view::npos) return -1;
  *base = id.substr(0, at);
  std::string_view tail = id.substr(at + 3);
  if (tail == "C") return 0;
  if (tail.empty() || tail.size() > 4) return -1;
  int number = 0;
  for (char c : tail) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number > 0 ? number : -1;
}

MediaIndex::MediaIndex(const std::vector<MediaEntry>& entries) {
  for (const MediaEntry& entry : entries) {
    if (entry.kind == MediaKind::kImage) {
      images_.emplace(entry.id, &entry);
      std::string_view base;
      if (entry.role == MediaRole::kFragment && FragmentNumber(entry.id, &base) > 0) {
        // The count is the highest fragment number, not how many fragments are listed: "door_F_1"
        // and "door_F_3" give 3. Only entries whose role is fragment are counted.
        int& count = fragmentCounts_[std::string(base)];
        count = std::max(count, FragmentNumber(entry.id, &base));
      }
      // The particle manager takes its textures from "PFX_PTX__" + name.
      if (entry.id.compare(0, 9, "PFX_PTX__") == 0 && entry.id.size() > 9) {
        particleTextures_.push_back(entry.id.substr(9));
      }
    } else if (entry.kind == MediaKind::kAnimation) {
      animations_.emplace(entry.id, &entry);
    }
  }
  // Sorting makes ParticleTextures() independent of the order of the manifest's lines.
  std::sort(particleTextures_.begin(), particleTextures_.end());
  particleTextures_.erase(std::unique(particleTextures_.begin(), particleTextures_.end()), particleTextures_.end());
}

const MediaEntry* MediaIndex::Image(std::string_view id) const {
  auto it = images_.find(id);
  return it == images_.end() ? nullptr : it->second;
}

const MediaEntry* MediaIndex::Animation(std::string_view id) const {
  auto it = animations_.find(id);
  return it == animations_.end() ? nullptr : it->second;
}

int MediaIndex::FragmentCount(std::string_view base) const {
  auto it = fragmentCounts_.find(base);
  return it == fragmentCounts_.end() ? 0 : it->second;
}

const std::vector<std::string>& MediaIndex::DefaultParticleTextures() {
  static const std::vector<std::string> kNames = {"bubble", "cloud", "dot",  "drop", "dust",  "flame", "flare", "glow",
                                                  "leaf",   "magic", "mist", "ring", "smoke", "spark", "star"};
  return kNames;
}

}  // namespace mediagen
