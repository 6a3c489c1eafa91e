#pragma once

#include <string>

#include "tools/mediagen/MediaIndex.h"
#include "tools/mediagen/MediaManifest.h"

namespace mediagen {

// The particle configuration of an id as a Lua table literal. The preset
// follows keywords of the id (sparkles, smoke, fire, water, trail, bubbles,
// explosion, mist, ring, magic; anything else glows softly); trails use a
// distance emitter. The texture is one of the manifest's particle textures.
std::string ParticleConfigText(const MediaEntry& entry, const MediaIndex& index);

// The preset's name for an id ("sparkles", ..., "glow").
const char* ParticlePresetName(const std::string& id);

}  // namespace mediagen
