#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/mediagen/MediaManifest.h"

namespace mediagen {

struct AtlasCell {
  int x = 0, y = 0, w = 0, h = 0;
};

// Where the frames (flipbook) or brushes (tween) of an animation lie in its
// atlas. The atlas painter and the configuration writer both take it from
// here, so the two files always agree.
struct AtlasLayout {
  bool tween = false;
  std::vector<AtlasCell> cells;
};

AtlasLayout LayoutAtlas(std::string_view id, bool tween, int width, int height);

// The configuration file of an animation as a Lua table literal. Indexes of
// sprites and brushes are 1-based; a tween key with brush -1 hides its layer.
std::string AnimationConfigText(const MediaEntry& animation, int atlasWidth, int atlasHeight);

}  // namespace mediagen
