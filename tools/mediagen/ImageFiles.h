#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mediagen/Canvas.h"

namespace mediagen {

// Encoders into memory. None writes a time or anything else that changes
// between runs. Each returns false with a message on failure.
bool EncodePng(const Canvas& canvas, std::vector<uint8_t>* out, std::string* error);
// Opaque RGB; the canvas's alpha is dropped.
bool EncodeJpeg(const Canvas& canvas, int quality, std::vector<uint8_t>* out, std::string* error);
// An ICO file of 32-bit BMP entries, each with its AND mask (a set bit is a
// clear pixel), largest first.
std::vector<uint8_t> EncodeIco(const std::vector<Canvas>& pictures);

}  // namespace mediagen
