#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mediagen/MediaManifest.h"

namespace mediagen {

constexpr int kSampleRate = 44100;

// Length in samples of the sound of an id: effects 0.2-2 s, looping effects
// 1-2 s, music and ambient loops 20-30 s, cut-scene voices 9-15 s.
int64_t SoundLength(MediaRole role, std::string_view id);

// Mono samples in [-1, 1]: tones or noise bursts for effects (pitch from the
// id), chord loops for music, a noise bed with a drone for ambients, and a
// babbling buzz for voices.
std::vector<float> SynthesizeSound(MediaRole role, std::string_view id);

// Ogg Vorbis at low quality; the stream serial number comes from the seed so
// that the bytes depend on the input alone.
bool EncodeVorbis(const std::vector<float>& samples, uint32_t serial, std::vector<uint8_t>* out, std::string* error);

}  // namespace mediagen
