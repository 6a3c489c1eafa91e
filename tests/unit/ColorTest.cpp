/*
 * Checks the RKColorConv pixel helpers and the RKColorVec float colour against hand-computed
 * values: format depth, mask and palette arithmetic, little-endian pixel reads and writes,
 * widening to and narrowing from packed RGBA, float packing, integer blends, row conversion and
 * alpha premultiplication. Row conversion is also compared with a per-pixel path built from
 * ReadRGBA, FromRGBA and WritePixel, and guard bytes of 0xAA past each output catch writes beyond
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "util/RKColorConv.h"
#include "util/RKColorVec.h"

using namespace RKColorConv;

namespace {

uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return PackRGBA(r, g, b, a); }

std::vector<uint8_t> bytes(std::initializer_list<int> list) { return std::vector<uint8_t>(list.begin(), list.end()); }

// Deterministic filler for rows of arbitrary pixels.
std::vector<uint8_t> noise(size_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  for (uint8_t& b : out) {
    // A linear congruential step wrapping mod 2^32, keeping the state's top byte; a given seed
    // always yields the same row, so a failure repeats.
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return out;
}

}  // namespace

TEST(RKColorConv, FormatArithmetic) {
  // Unknown formats (pixel 3, colour 6 or 99) expect zeros. An indexed format with an unknown
  // colour still reports its palette count, but size 0. Palette size is count times colour bytes:
  // 16 × 4 = 64, 16 × 3 = 48, 256 × 2 = 512.
  struct Case {
    uint32_t pixel, color;
    uint32_t depth, mask;
    float size;
    uint32_t paletteCount, paletteSize;
  } cases[] = {
      {PIXEL_FMT_TRUECOLOR, COLOR_FMT_A_8, 8, 0xFF, 1, 0, 0},
      {PIXEL_FMT_TRUECOLOR, COLOR_FMT_RGB_888, 24, 0xFFFFFF, 3, 0, 0},
      {PIXEL_FMT_TRUECOLOR, COLOR_FMT_RGB_565, 16, 0xFFFF, 2, 0, 0},
      {PIXEL_FMT_TRUECOLOR, COLOR_FMT_RGBA_5551, 16, 0xFFFF, 2, 0, 0},
      {PIXEL_FMT_TRUECOLOR, COLOR_FMT_RGBA_4444, 16, 0xFFFF, 2, 0, 0},
      {PIXEL_FMT_TRUECOLOR, COLOR_FMT_RGBA_8888, 32, 0xFFFFFFFF, 4, 0, 0},
      {PIXEL_FMT_TRUECOLOR, 6, 0, 0, 0, 0, 0},
      {PIXEL_FMT_INDEX_4, COLOR_FMT_RGBA_8888, 4, 15, 0.5f, 16, 64},
      {PIXEL_FMT_INDEX_4, COLOR_FMT_RGB_888, 4, 15, 0.5f, 16, 48},
      {PIXEL_FMT_INDEX_8, COLOR_FMT_RGB_565, 8, 255, 1, 256, 512},
      {PIXEL_FMT_INDEX_8, 99, 8, 255, 1, 256, 0},
      {3, COLOR_FMT_RGBA_8888, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pixel << "/" << c.color);
    EXPECT_EQ(PixelDepth(c.pixel, c.color), c.depth);
    EXPECT_EQ(PixelMask(c.pixel, c.color), c.mask);
    EXPECT_EQ(PixelSize(c.pixel, c.color), c.size);
    EXPECT_EQ(PaletteCount(c.pixel), c.paletteCount);
    EXPECT_EQ(PaletteSize(c.pixel, c.color), c.paletteSize);
  }
  const uint32_t depths[] = {8, 24, 16, 16, 16, 32, 0};
  for (uint32_t f = 0; f < 7; ++f) EXPECT_EQ(ColorDepth(f), depths[f]);
}

TEST(RKColorConv, PixelBytesAreLittleEndian) {
  uint8_t buffer[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  // A 3-byte write stores the low three bytes least significant first, drops 0x11 and leaves the
  // fourth 0xAA guard byte as it was.
  WritePixel(buffer, 0x11223344, 3);
  EXPECT_EQ(std::memcmp(buffer, bytes({0x44, 0x33, 0x22, 0xAA}).data(), 4), 0);
  EXPECT_EQ(ReadPixel(buffer, 3), 0x223344u);
  // A 4-byte read picks up that guard as its top byte; widths 0 and 5 read as 0 and, below, write
  // nothing.
  EXPECT_EQ(ReadPixel(buffer, 4), 0xAA223344u);
  EXPECT_EQ(ReadPixel(buffer, 1), 0x44u);
  EXPECT_EQ(ReadPixel(buffer, 0), 0u);
  EXPECT_EQ(ReadPixel(buffer, 5), 0u);
  WritePixel(buffer, 0, 5);
  WritePixel(buffer, 0, 0);
  EXPECT_EQ(buffer[0], 0x44);  // nothing written
  // Bytes E0 07 hold 0x07E0, pure green in 565: six green bits 0x3F shifted up by two give 252.
  EXPECT_EQ(ReadRGBA(bytes({0xE0, 0x07}).data(), COLOR_FMT_RGB_565), rgba(0, 252, 0, 255));
}

TEST(RKColorConv, ToRGBAShiftsChannelsUp) {
  struct Case {
    uint32_t format, value, expected;
  } cases[] = {
      {COLOR_FMT_A_8, 0x7F, rgba(0, 0, 0, 0x7F)},          {COLOR_FMT_RGB_888, 0x563412, rgba(0x12, 0x34, 0x56, 255)},
      {COLOR_FMT_RGB_565, 0x07E0, rgba(0, 252, 0, 255)},   {COLOR_FMT_RGB_565, 0xF800, rgba(248, 0, 0, 255)},
      {COLOR_FMT_RGB_565, 0x001F, rgba(0, 0, 248, 255)},   {COLOR_FMT_RGBA_5551, 0xF801, rgba(248, 0, 0, 255)},
      {COLOR_FMT_RGBA_5551, 0x003E, rgba(0, 0, 248, 0)},   {COLOR_FMT_RGBA_5551, 0x07C0, rgba(0, 248, 0, 0)},
      {COLOR_FMT_RGBA_4444, 0xF00F, rgba(240, 0, 0, 240)}, {COLOR_FMT_RGBA_4444, 0x0F50, rgba(0, 240, 80, 0)},
      {COLOR_FMT_RGBA_8888, 0x11223344, 0x11223344},       {6, 0x11223344, 0},
  };
  // Channels shift up with no low-bit fill, so 4-bit 0xF becomes 240. In 5551 the alpha is bit 0:
  // 0xF801 is red 31 with alpha set (248, 255), while 0x003E has it clear and gives alpha 0.
  for (const Case& c : cases) EXPECT_EQ(ToRGBA(c.value, c.format), c.expected) << c.format << " " << c.value;
}

TEST(RKColorConv, FromRGBAKeepsTheTopBits) {
  const uint32_t color = rgba(0x12, 0x34, 0x56, 0x0F);
  struct Case {
    uint32_t format, white, color;
  } cases[] = {
      {COLOR_FMT_A_8, 0xFF, 0x0F},
      {COLOR_FMT_RGB_888, 0xFFFFFF, 0x563412},
      {COLOR_FMT_RGB_565, 0xFFFF, 0x11AA},
      {COLOR_FMT_RGBA_5551, 0xFFFF, 0x1194},  // alpha 15: bit clear
      {COLOR_FMT_RGBA_4444, 0xFFFF, 0x1350},
      {COLOR_FMT_RGBA_8888, 0xFFFFFFFF, color},
      {6, 0, 0},
  };
  // With r 0x12, g 0x34, b 0x56, 565 keeps the top 5, 6 and 5 bits: 2, 13 and 10, so 2 << 11 | 13
  // << 5 | 10 = 0x11AA.
  for (const Case& c : cases) {
    EXPECT_EQ(FromRGBA(0xFFFFFFFF, c.format), c.white) << c.format;
    EXPECT_EQ(FromRGBA(color, c.format), c.color) << c.format;
  }
  // Alpha 16 sets the 5551 alpha bit where 15 clears it, so its threshold lies between them.
  EXPECT_EQ(FromRGBA(rgba(0, 0, 0, 16), COLOR_FMT_RGBA_5551), 0x0001u);
  // Round trips keep only the top bits: 4444 white returns as 240 per channel, 5551 white as 248
  // with alpha 255.
  EXPECT_EQ(ToRGBA(FromRGBA(0xFFFFFFFF, COLOR_FMT_RGBA_4444), COLOR_FMT_RGBA_4444), rgba(240, 240, 240, 240));
  EXPECT_EQ(ToRGBA(FromRGBA(0xFFFFFFFF, COLOR_FMT_RGBA_5551), COLOR_FMT_RGBA_5551), rgba(248, 248, 248, 255));
}

TEST(RKColorConv, PackingFloats) {
  EXPECT_EQ(rgba(1, 2, 3, 4), 0x04030201u);
  struct Case {
    float r, g, b, a;
    uint32_t expected;
  } cases[] = {
      {1, 0.5f, 0, 1, rgba(255, 127, 0, 255)},
      {1.5f, -0.5f, 0.2f, 0, rgba(126, 129, 51, 0)},  // out of range wraps
      {NAN, INFINITY, 1, 1, rgba(0, 0, 255, 255)},
  };
  // Floats are scaled by 255 and truncated (0.5 gives 127); out-of-range values are expected to
  // wrap, not clamp: 1.5 gives 382, stored as 126, and -0.5 gives -127, stored as 129.
  for (const Case& c : cases) EXPECT_EQ(PackRGBAf(c.r, c.g, c.b, c.a), c.expected) << c.r;

  float out[4];
  UnpackRGBAf(out, rgba(255, 51, 0, 102));
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], 0.2f);
  EXPECT_FLOAT_EQ(out[2], 0.0f);
  EXPECT_FLOAT_EQ(out[3], 0.4f);
}

TEST(RKColorConv, IntegerBlends) {
  // Channels average with truncation: (10 + 21) / 2 = 15, (30 + 255) / 2 = 142; in the four-way
  // form alpha is (255 + 255 + 0 + 0) / 4 = 127.
  EXPECT_EQ(Average(rgba(10, 20, 30, 40), rgba(21, 0, 255, 40)), rgba(15, 10, 142, 40));
  EXPECT_EQ(Average(rgba(0, 4, 8, 255), rgba(1, 4, 8, 255), rgba(2, 4, 8, 0), rgba(3, 4, 9, 0)), rgba(1, 4, 8, 127));

  struct LerpCase {
    uint32_t c0, c1;
    uint8_t t;
    uint32_t expected;
  } lerps[] = {
      {rgba(255, 0, 0, 200), rgba(0, 0, 0, 200), 128, rgba(127, 0, 0, 200)},
      {rgba(255, 1, 2, 3), rgba(0, 9, 9, 9), 0, rgba(255, 1, 2, 3)},
      {rgba(0, 0, 0, 0), rgba(255, 255, 255, 255), 255, rgba(254, 254, 254, 254)},
      {rgba(10, 0, 0, 0), rgba(0, 0, 0, 0), 1, rgba(9, 0, 0, 0)},  // a negative step rounds down
  };
  // The expected values fit a t / 256 weight with flooring: 255 × 255 / 256 reaches only 254, and
  // 10 toward 0 at t 1 gives 9.
  for (const LerpCase& c : lerps) EXPECT_EQ(Lerp(c.c0, c.c1, c.t), c.expected) << int(c.t);

  // Upper pair 0 -> 200 (100 at the middle), lower pair 40; a quarter down.
  EXPECT_EQ(BilerpFixed(rgba(0, 0, 0, 0), rgba(200, 0, 0, 0), rgba(40, 0, 0, 0), rgba(40, 0, 0, 0), 128, 64),
            rgba(85, 0, 0, 0));

  const uint32_t c[4] = {1, 2, 3, 4};
  struct NearCase {
    uint8_t xt, yt;
    uint32_t expected;
  } nearest[] = {{0, 0, 1}, {127, 127, 1}, {128, 0, 2}, {0, 128, 3}, {255, 200, 4}};
  // Each weight picks a side at 128: below it keeps the first of the pair, so (0, 128) gives the
  // third colour and (255, 200) the fourth.
  for (const NearCase& n : nearest) EXPECT_EQ(NearestOf4(c[0], c[1], c[2], c[3], n.xt, n.yt), n.expected);
}

TEST(RKColorConv, ConvertRowHandComputed) {
  const std::vector<uint8_t> source = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x0F});
  struct Encode {
    uint32_t format;
    std::vector<uint8_t> expected;
  } encodes[] = {
      {COLOR_FMT_A_8, bytes({0xFF, 0x0F})},
      {COLOR_FMT_RGB_888, bytes({0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56})},
      {COLOR_FMT_RGB_565, bytes({0xFF, 0xFF, 0xAA, 0x11})},
      {COLOR_FMT_RGBA_5551, bytes({0xFF, 0xFF, 0x94, 0x11})},
      {COLOR_FMT_RGBA_4444, bytes({0xFF, 0xFF, 0x50, 0x13})},
      {COLOR_FMT_RGBA_8888, source},
  };
  for (const Encode& e : encodes) {
    std::vector<uint8_t> out(e.expected.size() + 1, 0xAA);
    ConvertRow(out.data(), e.format, source.data(), COLOR_FMT_RGBA_8888, 2);
    EXPECT_TRUE(std::equal(e.expected.begin(), e.expected.end(), out.begin())) << e.format;
    EXPECT_EQ(out.back(), 0xAA) << e.format;  // nothing past the row
  }

  struct Decode {
    uint32_t format;
    std::vector<uint8_t> source, expected;
  } decodes[] = {
      {COLOR_FMT_A_8, bytes({0x7F}), bytes({0, 0, 0, 0x7F})},
      {COLOR_FMT_RGB_888, bytes({0x12, 0x34, 0x56}), bytes({0x12, 0x34, 0x56, 0xFF})},
      {COLOR_FMT_RGB_565, bytes({0xE0, 0x07}), bytes({0, 0xFC, 0, 0xFF})},
      {COLOR_FMT_RGBA_5551, bytes({0x01, 0xF8}), bytes({0xF8, 0, 0, 0xFF})},
      {COLOR_FMT_RGBA_4444, bytes({0x0F, 0xF0}), bytes({0xF0, 0, 0, 0xF0})},
      {COLOR_FMT_RGBA_8888, bytes({1, 2, 3, 4}), bytes({1, 2, 3, 4})},
  };
  for (const Decode& d : decodes) {
    uint8_t out[4] = {};
    ConvertRow(out, COLOR_FMT_RGBA_8888, d.source.data(), d.format, 1);
    EXPECT_TRUE(std::equal(d.expected.begin(), d.expected.end(), out)) << d.format;
  }
}

TEST(RKColorConv, ConvertRowMatchesSinglePixelsForEveryPair) {
  // 5000 pixels: chunks of 2048, 2048 and 904.
  const uint32_t count = 5000;
  // Every source and destination pair, including identical ones, must match the per-pixel path
  // byte for byte, guard byte included; each source format gets its own seed.
  for (uint32_t src = 0; src < TOTAL_COLOR_FORMATS; ++src) {
    const uint32_t srcBytes = BytesPerColor(src);
    const std::vector<uint8_t> row = noise(count * srcBytes, src + 1);
    for (uint32_t dst = 0; dst < TOTAL_COLOR_FORMATS; ++dst) {
      const uint32_t dstBytes = BytesPerColor(dst);
      std::vector<uint8_t> converted(count * dstBytes + 1, 0xAA);
      ConvertRow(converted.data(), dst, row.data(), src, count);
      std::vector<uint8_t> expected(count * dstBytes + 1, 0xAA);
      for (uint32_t i = 0; i < count; ++i) {
        WritePixel(&expected[i * dstBytes], FromRGBA(ReadRGBA(&row[i * srcBytes], src), dst), dstBytes);
      }
      EXPECT_EQ(converted, expected) << src << " -> " << dst;
    }
  }
}

TEST(RKColorConv, ConvertRowIgnoresUnknownFormats) {
  const std::vector<uint8_t> row = noise(64, 7);
  std::vector<uint8_t> out(64, 0xAA);
  // Sixteen RGBA pixels would cover all 64 bytes, so any write at all would show.
  ConvertRow(out.data(), COLOR_FMT_RGBA_8888, row.data(), 6, 16);
  ConvertRow(out.data(), 6, row.data(), COLOR_FMT_RGBA_8888, 16);
  EXPECT_EQ(out, std::vector<uint8_t>(64, 0xAA));
}

TEST(RKColorConv, PremultiplyAlpha) {
  struct Case {
    uint32_t format;
    std::vector<uint8_t> pixels, expected;
  } cases[] = {
      {COLOR_FMT_RGBA_8888, bytes({255, 200, 9, 255, 200, 100, 50, 128, 90, 80, 70, 0}),
       bytes({254, 199, 8, 255, 100, 50, 25, 128, 0, 0, 0, 0})},
      // r F, g 8, b F with alpha 8 -> 7, 4, 7; all F -> E, E, E.
      {COLOR_FMT_RGBA_4444, bytes({0xF8, 0xF8, 0xFF, 0xFF}), bytes({0x78, 0x74, 0xEF, 0xEE})},
      {COLOR_FMT_RGBA_5551, bytes({0xFE, 0xFF, 0x35, 0x92}), bytes({0, 0, 0x35, 0x92})},
      {COLOR_FMT_RGB_565, bytes({0x12, 0x34}), bytes({0x12, 0x34})},
      {COLOR_FMT_RGB_888, bytes({1, 2, 3}), bytes({1, 2, 3})},
      {COLOR_FMT_A_8, bytes({7}), bytes({7})},
  };
  // RGBA_8888 results fit a multiply by alpha then a shift right by 8: 255 × 255 gives 254, 200 ×
  // 128 gives 100, alpha 0 clears the colour. A 5551 pixel with its alpha bit clear becomes zero;
  // formats without alpha stay unchanged.
  for (Case& c : cases) {
    uint32_t count = static_cast<uint32_t>(c.pixels.size() / BytesPerColor(c.format));
    PremultiplyAlpha(c.pixels.data(), c.format, count);
    EXPECT_EQ(c.pixels, c.expected) << c.format;
  }
}

TEST(RKColorVec, SetPackAndCombine) {
  RKColorVec c;
  c.SetRGBA(rgba(51, 0, 255, 102));
  EXPECT_FLOAT_EQ(c.r, 0.2f);
  EXPECT_FLOAT_EQ(c.b, 1.0f);
  EXPECT_FLOAT_EQ(c.a, 0.4f);
  EXPECT_EQ(c.PackRGBA(), rgba(51, 0, 255, 102));

  RKColorVec other;
  other.Set(0.5f, 0.25f, 0.5f, 2);
  // Modulate multiplies per channel (alpha 0.4 × 2 = 0.8) and Add sums (0.8 + 2 = 2.8); with alpha
  // out of range, packing is compared only with PackRGBAf.
  c.Modulate(other);
  EXPECT_FLOAT_EQ(c.r, 0.1f);
  EXPECT_FLOAT_EQ(c.b, 0.5f);
  EXPECT_FLOAT_EQ(c.a, 0.8f);
  c.Add(other);
  EXPECT_FLOAT_EQ(c.g, 0.25f);
  EXPECT_FLOAT_EQ(c.a, 2.8f);
  EXPECT_EQ(c.PackRGBA(), PackRGBAf(c.r, c.g, c.b, c.a));
}
