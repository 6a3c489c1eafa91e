#pragma once

#include <cstdint>

// Colour and pixel format arithmetic. A packed RGBA colour is a u32 with red
// in bits 0-7, green 8-15, blue 16-23 and alpha 24-31 (bytes R, G, B, A in
// memory). Multi-byte colours are stored little-endian.
namespace RKColorConv {

enum ColorFormat : uint32_t {
  COLOR_FMT_A_8 = 0,
  COLOR_FMT_RGB_888 = 1,
  COLOR_FMT_RGB_565 = 2,    // blue 0-4, green 5-10, red 11-15
  COLOR_FMT_RGBA_5551 = 3,  // red 11-15, green 6-10, blue 1-5, alpha 0
  COLOR_FMT_RGBA_4444 = 4,  // alpha 0-3, blue 4-7, green 8-11, red 12-15
  COLOR_FMT_RGBA_8888 = 5,
  TOTAL_COLOR_FORMATS = 6,
};

enum PixelFormat : uint32_t {
  PIXEL_FMT_TRUECOLOR = 0,
  PIXEL_FMT_INDEX_4 = 1,
  PIXEL_FMT_INDEX_8 = 2,
};

// Formats outside the tables give 0.
uint32_t ColorDepth(uint32_t colorFormat);
uint32_t BytesPerColor(uint32_t colorFormat);
uint32_t PixelDepth(uint32_t pixelFormat, uint32_t colorFormat);
uint32_t PixelMask(uint32_t pixelFormat, uint32_t colorFormat);
float PixelSize(uint32_t pixelFormat, uint32_t colorFormat);
uint32_t PaletteCount(uint32_t pixelFormat);
uint32_t PaletteSize(uint32_t pixelFormat, uint32_t colorFormat);

// Little-endian, 1 to 4 bytes; other counts read 0 and write nothing.
uint32_t ReadPixel(const void* src, uint32_t byteCount);
void WritePixel(void* dst, uint32_t value, uint32_t byteCount);
uint32_t ReadRGBA(const void* src, uint32_t colorFormat);

// Narrow channels move to the top of their byte without repeating their high
// bits (a 5-bit 31 becomes 248).
uint32_t ToRGBA(uint32_t color, uint32_t colorFormat);
// Keeps the top bits of each channel; RGBA_5551 alpha is set from 16 up.
uint32_t FromRGBA(uint32_t rgba, uint32_t colorFormat);
uint32_t PackRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Each channel * 255 truncated, low 8 bits kept: values past 1 wrap.
uint32_t PackRGBAf(float r, float g, float b, float a);
void UnpackRGBAf(float out[4], uint32_t rgba);

// Integer blends, per channel.
uint32_t Average(uint32_t c0, uint32_t c1);
uint32_t Average(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);
// x0 + (((x1 - x0) * t) >> 8), rounding toward minus infinity.
uint32_t Lerp(uint32_t c0, uint32_t c1, uint8_t t);
// c0, c1 the upper pair and c2, c3 the lower pair of samples.
uint32_t BilerpFixed(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint8_t xt, uint8_t yt);
uint32_t NearestOf4(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint8_t xt, uint8_t yt);

// Converts count truecolor pixels. An unknown source format converts nothing;
// an unknown destination format writes nothing.
void ConvertRow(void* dst, uint32_t dstColorFormat, const void* src, uint32_t srcColorFormat, uint32_t count);
// Multiplies the colour channels by alpha in place (by 16 or 256, so full
// alpha darkens slightly); formats without alpha, and A_8, are unchanged.
void PremultiplyAlpha(void* pixels, uint32_t colorFormat, uint32_t count);

}  // namespace RKColorConv
