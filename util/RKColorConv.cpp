/*
 * Converts between the packed RGBA form and the stored colour formats, and answers size questions
 * for truecolor and palette-indexed pixels. Every conversion passes through the 32-bit RGBA value.
 * ReadPixel assembles a little-endian integer, ToRGBA widens it, FromRGBA narrows it, and
 * WritePixel stores it. ConvertRow stages pixels in chunks between the two halves. Sizes come from
 * the bit-depth table, indexed by ColorFormat in enum order, and any value outside it gives zero.
 * Blends work per channel on integers and repack only the low byte of each result.
 */
#include "util/RKColorConv.h"

#include <cstring>

#include "util/RKFloat.h"

namespace {

// Bits per colour for each ColorFormat in enum order; BytesPerColor divides by 8, so RGB_565 takes
// 2 bytes and A_8 takes 1.
const uint32_t kColorDepth[RKColorConv::TOTAL_COLOR_FORMATS] = {8, 24, 16, 16, 16, 32};
const uint32_t kChunkPixels = 2048;

bool isColorFormat(uint32_t colorFormat) { return colorFormat < RKColorConv::TOTAL_COLOR_FORMATS; }

// Index 0 is red and 3 is alpha, matching the packed layout.
uint32_t channel(uint32_t rgba, int index) { return (rgba >> (index * 8)) & 0xFF; }

// Masking each value to a byte makes out-of-range channel results wrap rather than spill into the
// next channel.
uint32_t packChannels(const int32_t c[4]) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) out |= (static_cast<uint32_t>(c[i]) & 0xFF) << (i * 8);
  return out;
}

// Arithmetic shift: C++17 leaves >> of a negative value to the compiler.
int32_t floorShift8(int32_t v) { return v >= 0 ? v >> 8 : -((-v + 255) >> 8); }

}  // namespace

namespace RKColorConv {

uint32_t ColorDepth(uint32_t colorFormat) { return isColorFormat(colorFormat) ? kColorDepth[colorFormat] : 0; }

uint32_t BytesPerColor(uint32_t colorFormat) { return ColorDepth(colorFormat) / 8; }

uint32_t PixelDepth(uint32_t pixelFormat, uint32_t colorFormat) {
  switch (pixelFormat) {
    case PIXEL_FMT_TRUECOLOR:
      return ColorDepth(colorFormat);
    case PIXEL_FMT_INDEX_4:
      return 4;
    case PIXEL_FMT_INDEX_8:
      return 8;
  }
  return 0;
}

uint32_t PixelMask(uint32_t pixelFormat, uint32_t colorFormat) {
  switch (pixelFormat) {
    case PIXEL_FMT_TRUECOLOR: {
      uint32_t depth = ColorDepth(colorFormat);
      // Shifting 1u by 32 is undefined, so full depth is taken apart; 16-bit formats give 0xFFFF,
      // and an unknown format (depth 0) gives 0.
      if (depth == 32) return 0xFFFFFFFFu;
      return (1u << depth) - 1u;
    }
    case PIXEL_FMT_INDEX_4:
      return 0x0F;
    case PIXEL_FMT_INDEX_8:
      return 0xFF;
  }
  return 0;
}

// Bytes per pixel, fractional for 4-bit indices where two pixels share a byte.
float PixelSize(uint32_t pixelFormat, uint32_t colorFormat) {
  switch (pixelFormat) {
    case PIXEL_FMT_TRUECOLOR:
      return static_cast<float>(BytesPerColor(colorFormat));
    case PIXEL_FMT_INDEX_4:
      return 0.5f;
    case PIXEL_FMT_INDEX_8:
      return 1.0f;
  }
  return 0.0f;
}

uint32_t PaletteCount(uint32_t pixelFormat) {
  switch (pixelFormat) {
    case PIXEL_FMT_INDEX_4:
      return 16;
    case PIXEL_FMT_INDEX_8:
      return 256;
  }
  return 0;
}

// Truecolor has a palette count of 0 and so a size of 0; INDEX_8 with RGB_565 gives 256 * 2 = 512
// bytes.
uint32_t PaletteSize(uint32_t pixelFormat, uint32_t colorFormat) {
  return PaletteCount(pixelFormat) * BytesPerColor(colorFormat);
}

uint32_t ReadPixel(const void* src, uint32_t byteCount) {
  if (byteCount < 1 || byteCount > 4) return 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(src);
  uint32_t value = 0;
  for (uint32_t i = 0; i < byteCount; ++i) value |= static_cast<uint32_t>(bytes[i]) << (i * 8);
  return value;
}

void WritePixel(void* dst, uint32_t value, uint32_t byteCount) {
  if (byteCount < 1 || byteCount > 4) return;
  uint8_t* bytes = static_cast<uint8_t*>(dst);
  for (uint32_t i = 0; i < byteCount; ++i) bytes[i] = static_cast<uint8_t>(value >> (i * 8));
}

uint32_t ReadRGBA(const void* src, uint32_t colorFormat) {
  return ToRGBA(ReadPixel(src, BytesPerColor(colorFormat)), colorFormat);
}

uint32_t ToRGBA(uint32_t color, uint32_t colorFormat) {
  switch (colorFormat) {
    case COLOR_FMT_A_8:
      return (color & 0xFF) << 24;
    case COLOR_FMT_RGB_888:
      return (color & 0xFFFFFF) | 0xFF000000u;
    case COLOR_FMT_RGB_565:
      // The value 0xFFFF becomes red 248, green 252, blue 248, alpha 255.
      return PackRGBA(((color >> 11) & 0x1F) << 3, ((color >> 5) & 0x3F) << 2, (color & 0x1F) << 3, 255);
    case COLOR_FMT_RGBA_5551:
      return PackRGBA(((color >> 11) & 0x1F) << 3, ((color >> 6) & 0x1F) << 3, ((color >> 1) & 0x1F) << 3,
                      (color & 1) ? 255 : 0);
    case COLOR_FMT_RGBA_4444:
      return PackRGBA(((color >> 12) & 0xF) << 4, ((color >> 8) & 0xF) << 4, ((color >> 4) & 0xF) << 4,
                      (color & 0xF) << 4);
    case COLOR_FMT_RGBA_8888:
      return color;
  }
  return 0;
}

uint32_t FromRGBA(uint32_t rgba, uint32_t colorFormat) {
  uint32_t r = channel(rgba, 0), g = channel(rgba, 1), b = channel(rgba, 2), a = channel(rgba, 3);
  switch (colorFormat) {
    case COLOR_FMT_A_8:
      return a;
    case COLOR_FMT_RGB_888:
      return rgba & 0xFFFFFF;
    case COLOR_FMT_RGB_565:
      return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    case COLOR_FMT_RGBA_5551:
      // Alpha 15 therefore clears the bit and alpha 16 sets it.
      return (r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | (a >= 16 ? 1u : 0u);
    case COLOR_FMT_RGBA_4444:
      return (r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4);
    case COLOR_FMT_RGBA_8888:
      return rgba;
  }
  return 0;
}

uint32_t PackRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
         static_cast<uint32_t>(a) << 24;
}

uint32_t PackRGBAf(float r, float g, float b, float a) {
  const float channels[4] = {r, g, b, a};
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) out |= (RKFloat::TruncateToUInt(channels[i] * 255.0f) & 0xFF) << (i * 8);
  return out;
}

void UnpackRGBAf(float out[4], uint32_t rgba) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<float>(channel(rgba, i)) / 255.0f;
}

uint32_t Average(uint32_t c0, uint32_t c1) {
  int32_t c[4];
  // The shift floors, so channels 1 and 2 average to 1.
  for (int i = 0; i < 4; ++i) c[i] = static_cast<int32_t>((channel(c0, i) + channel(c1, i)) >> 1);
  return packChannels(c);
}

uint32_t Average(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
  int32_t c[4];
  for (int i = 0; i < 4; ++i) {
    c[i] = static_cast<int32_t>((channel(c0, i) + channel(c1, i) + channel(c2, i) + channel(c3, i)) >> 2);
  }
  return packChannels(c);
}

uint32_t Lerp(uint32_t c0, uint32_t c1, uint8_t t) {
  int32_t c[4];
  for (int i = 0; i < 4; ++i) {
    int32_t x0 = static_cast<int32_t>(channel(c0, i));
    int32_t x1 = static_cast<int32_t>(channel(c1, i));
    // The product stays within plus or minus 65025, which fits int32. Flooring makes the two
    // directions differ: 0 to 255 at t 255 gives 254, but 255 to 0 at t 255 gives 0.
    c[i] = x0 + floorShift8((x1 - x0) * t);
  }
  return packChannels(c);
}

uint32_t BilerpFixed(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint8_t xt, uint8_t yt) {
  // Blends each row by xt, then the two row results by yt; all three Lerps floor, so error can
  // accumulate.
  return Lerp(Lerp(c0, c1, xt), Lerp(c2, c3, xt), yt);
}

uint32_t NearestOf4(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint8_t xt, uint8_t yt) {
  // 128 is the midpoint of the weight range: yt chooses the row and xt the column.
  if (yt < 128) return xt < 128 ? c0 : c1;
  return xt < 128 ? c2 : c3;
}

void ConvertRow(void* dst, uint32_t dstColorFormat, const void* src, uint32_t srcColorFormat, uint32_t count) {
  if (!isColorFormat(srcColorFormat)) return;
  const uint32_t srcBytes = BytesPerColor(srcColorFormat);
  const uint32_t dstBytes = BytesPerColor(dstColorFormat);
  const uint8_t* in = static_cast<const uint8_t*>(src);
  uint8_t* out = static_cast<uint8_t*>(dst);
  // Staging in chunks of kChunkPixels keeps this array at a fixed 8 KB of stack, whatever count
  // is.
  uint32_t staging[kChunkPixels];

  while (count > 0) {
    uint32_t n = count < kChunkPixels ? count : kChunkPixels;
    // RGBA_8888 already is the staging form, so either end can be a plain copy.
    if (srcColorFormat == COLOR_FMT_RGBA_8888) {
      std::memcpy(staging, in, n * 4);
    } else {
      for (uint32_t i = 0; i < n; ++i) staging[i] = ToRGBA(ReadPixel(in + i * srcBytes, srcBytes), srcColorFormat);
    }
    if (dstColorFormat == COLOR_FMT_RGBA_8888) {
      std::memcpy(out, staging, n * 4);
    } else if (isColorFormat(dstColorFormat)) {
      for (uint32_t i = 0; i < n; ++i) WritePixel(out + i * dstBytes, FromRGBA(staging[i], dstColorFormat), dstBytes);
    }
    in += n * srcBytes;
    out += n * dstBytes;
    count -= n;
  }
}

void PremultiplyAlpha(void* pixels, uint32_t colorFormat, uint32_t count) {
  uint8_t* p = static_cast<uint8_t*>(pixels);
  switch (colorFormat) {
    case COLOR_FMT_RGBA_5551:
      for (uint32_t i = 0; i < count; ++i, p += 2) {
        // With one alpha bit, premultiplying means zeroing transparent pixels and leaving opaque
        // ones as they are.
        if (!(ReadPixel(p, 2) & 1)) WritePixel(p, 0, 2);
      }
      break;
    case COLOR_FMT_RGBA_4444:
      for (uint32_t i = 0; i < count; ++i, p += 2) {
        uint32_t c = ReadPixel(p, 2);
        uint32_t a = c & 0xF;
        // Shifting by 4 divides by 16, so alpha 15 turns channel 15 into 14.
        uint32_t r = (((c >> 12) & 0xF) * a) >> 4;
        uint32_t g = (((c >> 8) & 0xF) * a) >> 4;
        uint32_t b = (((c >> 4) & 0xF) * a) >> 4;
        WritePixel(p, r << 12 | g << 8 | b << 4 | a, 2);
      }
      break;
    case COLOR_FMT_RGBA_8888:
      for (uint32_t i = 0; i < count; ++i, p += 4) {
        uint32_t a = p[3];
        // Byte 3 is alpha in R, G, B, A order; alpha 255 turns 255 into 254.
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((p[k] * a) >> 8);
      }
      break;
  }
}

}  // namespace RKColorConv
