#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mediagen/MediaManifest.h"

namespace mediagen {

// Look-ups across the whole manifest for the files that depend on others:
// silhouettes and fragments on their objects and pictures, atlases on their
// animations, particle configurations on the particle textures.
class MediaIndex {
 public:
  explicit MediaIndex(const std::vector<MediaEntry>& entries);

  const MediaEntry* Image(std::string_view id) const;
  const MediaEntry* Animation(std::string_view id) const;
  // Number of fragments "<base>_F_<n>" of the complete picture "<base>_F_C".
  int FragmentCount(std::string_view base) const;
  // Names of the particle textures ("spark" for "PFX_PTX__spark"), sorted.
  const std::vector<std::string>& ParticleTextures() const { return particleTextures_; }

  // The textures particle configurations fall back on when the manifest has
  // none.
  static const std::vector<std::string>& DefaultParticleTextures();

 private:
  std::map<std::string, const MediaEntry*, std::less<>> images_;
  std::map<std::string, const MediaEntry*, std::less<>> animations_;
  std::map<std::string, int, std::less<>> fragmentCounts_;
  std::vector<std::string> particleTextures_;
};

// "<base>_F_<n>": the base and n (0 for "_F_C", -1 for no fragment id).
int FragmentNumber(std::string_view id, std::string_view* base);

}  // namespace mediagen
