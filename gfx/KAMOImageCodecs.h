#pragma once

#include <cstdint>

class KAMOImage;
class RKStream;

// What a codec says when it gives up. keepSize: the file was read far enough
// to know its size, which the image keeps (with no formats and no pixels).
struct KAMOImageCodecError {
  char text[200] = {};
  bool keepSize = false;
};

// The file kind from its first bytes (count of them given).
bool kamo_is_png(const uint8_t* bytes, uint32_t count);
bool kamo_is_jpeg(const uint8_t* bytes, uint32_t count);

// The readers fill the image from the stream's cursor on, applying the
// KAMOImage transform flags; on failure they leave whatever they allocated
// for the caller to clear and say why. Damaged or cut-short data ends in a
// failure, never in a read or write outside the buffers.
bool kamo_read_png(KAMOImage& image, RKStream& stream, uint32_t transform, KAMOImageCodecError& error);
bool kamo_read_jpeg(KAMOImage& image, RKStream& stream, uint32_t transform, KAMOImageCodecError& error);
// 8-bit grey, RGB or RGBA: A_8, RGB_888 and RGBA_8888 rows go out as they
// are, RGB_565 as RGB, the other formats and index images as RGBA.
bool kamo_write_png(const KAMOImage& image, RKStream& stream, KAMOImageCodecError& error);
