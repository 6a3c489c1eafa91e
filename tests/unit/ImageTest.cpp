// The pixel model and the PNG and JPEG codecs, with files made by libpng and
// libjpeg at test time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/KAMOImage.h"
#include "gfx/KAMOImageCodecs.h"
#include "tests/unit/ImageFixture.h"
#include "util/RKByteStream.h"
#include "util/RKMemStream.h"

using namespace RKColorConv;

namespace {

// Packs four channels into one colour value. The JPEG checks below read red, green and blue from
// the low three bytes (shift 8 * k) and alpha from the top byte, so that is the layout these tests
// rely on.
uint32_t rgbaOf(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return PackRGBA(r, g, b, a); }

// Passes the whole string, with its length narrowed to uint32_t, to KAMOImage::Load under the name
// "test". It returns Load's verdict, so a false here means the decoder refused the bytes.
bool loadBytes(KAMOImage& image, const std::string& bytes, uint32_t transform = 0) {
  return image.Load(bytes.data(), uint32_t(bytes.size()), transform, "test");
}

// Writes into a growing memory stream, then rewinds to 0 before reading, because the write leaves
// the cursor at the end. A failed WritePNG gives an empty string, which loadBytes then fails to
// load.
std::string writePng(const KAMOImage& image) {
  RKMemStream stream;
  if (!image.WritePNG(stream)) return std::string();
  std::string bytes(stream.GetLength(), '\0');
  stream.SetCursor(0);
  stream.ReadBytes(&bytes[0], uint32_t(bytes.size()));
  return bytes;
}

// The expected colour of sample set i of a PNG fixture, read the way the
// loader maps each colour type.
uint32_t expectedColor(const PngFixture& f, size_t i) {
  // Sample set i starts at i * channels. A 16-bit sample keeps only its high byte. A sample under
  // 8 bits is stretched to 0..255; for example, 2-bit value 2 gives 2 * 255 / 3 = 170.
  const int channels = pngChannels(f.colorType);
  auto sample = [&](int c) -> uint32_t {
    uint32_t v = f.samples[i * channels + c];
    if (f.bitDepth == 16) return v >> 8;
    if (f.bitDepth < 8) return v * 255 / ((1u << f.bitDepth) - 1);
    return v;
  };
  switch (f.colorType) {
    case PNG_COLOR_TYPE_GRAY:
      // Grey is expected only in the alpha byte, with RGB left zero, matching the A_8 format the
      // loader reports for grey files.
      return rgbaOf(0, 0, 0, sample(0));
    case PNG_COLOR_TYPE_RGB:
      return rgbaOf(sample(0), sample(1), sample(2), 255);
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return rgbaOf(sample(0), sample(1), sample(2), sample(3));
    case PNG_COLOR_TYPE_PALETTE: {
      // Palette types have one sample per pixel, so samples[i] is the index itself. Entries past
      // the end of trans are expected to be opaque.
      uint32_t index = f.samples[i];
      const png_color& c = f.palette[index];
      return rgbaOf(c.red, c.green, c.blue, index < f.trans.size() ? f.trans[index] : 255);
    }
  }
  // Grey-with-alpha falls here; the loader refuses that type, so no test compares against this
  // value.
  return 0;
}

PngFixture paletteFixture(int bitDepth, int entries, bool withTrans, uint32_t width = 7, uint32_t height = 5) {
  PngFixture f;
  f.width = width;
  f.height = height;
  f.colorType = PNG_COLOR_TYPE_PALETTE;
  f.bitDepth = bitDepth;
  // Entry i is (i * 5, 255 - i, i * 3), which stays within a byte for the 40 entries used at most.
  for (int i = 0; i < entries; ++i) f.palette.push_back(png_color{uint8_t(i * 5), uint8_t(255 - i), uint8_t(i * 3)});
  if (withTrans) {
    // Only the first half of the entries gets an alpha, so files with trans exercise both branches
    // of expectedColor.
    for (int i = 0; i < entries / 2; ++i) f.trans.push_back(uint8_t(i * 20));
  }
  // Adding i / width shifts the pattern on each row, and the modulo keeps every index below
  // entries. For example, width 7 and i = 8 give (56 + 1) % 12 = 9.
  for (uint32_t i = 0; i < width * height; ++i) f.samples.push_back(uint16_t((i * 7 + i / width) % entries));
  return f;
}

PngFixture greyFixture(int bitDepth) {
  PngFixture f;
  f.width = 9;
  f.height = 4;
  f.colorType = PNG_COLOR_TYPE_GRAY;
  f.bitDepth = bitDepth;
  // The sample count wraps at the depth's number of levels, so 1-bit grey alternates 0 and 1 (i *
  // 37 is odd exactly when i is).
  const uint32_t levels = bitDepth == 16 ? 65536 : 1u << bitDepth;
  for (uint32_t i = 0; i < f.width * f.height; ++i) f.samples.push_back(uint16_t((i * 37) % levels));
  return f;
}

TEST(KAMOImage, PixelModel) {
  KAMOImage image;
  EXPECT_EQ(image.GetPixelFormat(), KAMOImage::PIXEL_FMT_NONE);
  EXPECT_EQ(image.GetColorFormat(), KAMOImage::COLOR_FMT_NONE);
  EXPECT_TRUE(image.IsPow2());

  // INDEX_4: the even column in the low nibble; a set replaces one nibble.
  ASSERT_TRUE(image.Init(5, 2, COLOR_FMT_RGBA_8888, PIXEL_FMT_INDEX_4));
  // Four bits per pixel over 5 columns needs ceil(5 / 2) = 3 bytes per row.
  EXPECT_EQ(image.GetRowSize(), 3u);
  // Setting 3 and then 1 checks that a set replaces the nibble rather than OR-ing into it. Column
  // 4 is even, so byte 2 ends as 0x01.
  image.SetPixel(4, 1, 3);
  image.SetPixel(4, 1, 1);
  // Column 3 is odd, so its value lands in the high nibble of byte 1, giving 0xA0.
  image.SetPixel(3, 1, 0xA);
  EXPECT_EQ(image.GetRowAddress(1)[2], 0x01);
  EXPECT_EQ(image.GetRowAddress(1)[1], 0xA0);
  EXPECT_EQ(image.GetPixel(4, 1), 1u);
  image.SetPaletteColor(1, rgbaOf(1, 2, 3, 4));
  // INDEX_4 has 16 entries (0..15), so index 16 is out of range; the expected reads below show it
  // neither stored nor read back.
  image.SetPaletteColor(16, rgbaOf(9, 9, 9, 9));  // past the palette: ignored
  EXPECT_EQ(image.GetColor(4, 1), rgbaOf(1, 2, 3, 4));
  EXPECT_EQ(image.GetPaletteColor(16), 0u);
  // Column 5 is past the width of 5, and reading it gives 0.
  EXPECT_EQ(image.GetPixel(5, 0), 0u);

  // Take leaves the source empty and the receiver whole.
  KAMOImage other;
  other.Take(image);
  EXPECT_FALSE(image.HasBitmap());
  EXPECT_EQ(image.GetWidth(), 0u);
  EXPECT_EQ(other.GetColor(4, 1), rgbaOf(1, 2, 3, 4));

  KAMOImage copy;
  copy.Copy(other);
  EXPECT_EQ(copy.GetColor(4, 1), rgbaOf(1, 2, 3, 4));
  // Copy allocates its own pixels rather than sharing the source's bitmap.
  EXPECT_NE(copy.GetBitmap(), other.GetBitmap());

  EXPECT_EQ(KAMOImage::NextPow2(0), 0u);
  EXPECT_EQ(KAMOImage::NextPow2(1), 1u);
  EXPECT_EQ(KAMOImage::NextPow2(5), 8u);
  EXPECT_EQ(KAMOImage::NextPow2(1024), 1024u);

  // Bisect: 1 x 1 refuses; 3 x 3 averages the top-left block.
  KAMOImage half;
  half.Init(1, 1, COLOR_FMT_RGBA_8888, PIXEL_FMT_TRUECOLOR);
  EXPECT_FALSE(half.Bisect());
  // Init on an image that already has a bitmap re-sizes it for the second Bisect case.
  half.Init(3, 3, COLOR_FMT_RGBA_8888, PIXEL_FMT_TRUECOLOR);
  half.SetPixel(0, 0, rgbaOf(100, 0, 0, 255));
  half.SetPixel(1, 1, rgbaOf(0, 200, 0, 255));
  half.SetPixel(2, 2, rgbaOf(0, 0, 255, 255));
  EXPECT_TRUE(half.Bisect());
  EXPECT_EQ(half.GetWidth(), 1u);
  // Only the top-left 2 x 2 block feeds the single pixel, and the third row and column are
  // dropped. Red is (100 + 0 + 0 + 0) / 4 = 25, green is 200 / 4 = 50, and blue is 0 because (2,
  // 2) lies outside the block. Alpha is (255 + 255 + 0 + 0) / 4 = 127, truncated from 127.5.
  EXPECT_EQ(half.GetColor(0, 0), rgbaOf(25, 50, 0, 127));
}

TEST(KAMOImage, SizesAreCapped) {
  KAMOImage image;
  EXPECT_FALSE(image.Init(KAMOImage::MAX_SIDE + 1, 1, COLOR_FMT_A_8, PIXEL_FMT_TRUECOLOR));
  // Each side equals MAX_SIDE, which the first check allows alone, so the refusal here comes from
  // the two sides together.
  EXPECT_FALSE(image.Init(KAMOImage::MAX_SIDE, KAMOImage::MAX_SIDE, COLOR_FMT_A_8, PIXEL_FMT_TRUECOLOR));
  // The overload that takes a pixel pointer also refuses sizes whose product would overflow 32
  // bits.
  EXPECT_FALSE(image.Init(nullptr, 0xFFFFFFFFu, 0xFFFFFFFFu, COLOR_FMT_A_8));
  ASSERT_TRUE(image.Init(3, 3, COLOR_FMT_A_8, PIXEL_FMT_TRUECOLOR));
  KAMOIntRect huge;
  // The span of the rectangle is far past any allowed side. ResizeCanvas must fail and leave the 3
  // x 3 image as it was.
  huge.Init(-2000000000, 0, 2000000000, 1);
  EXPECT_FALSE(image.ResizeCanvas(image, huge));
  EXPECT_EQ(image.GetWidth(), 3u);
}

// Every colour format through WritePNG and Load: the written pixels read back
// exactly in the format the writer chose.
TEST(KAMOImage, PngRoundTripOfEveryFormat) {
  // readFormat is the format the PNG comes back in. 565 reads back as RGB_888, 5551 and 4444 as
  // RGBA_8888, and indexed images as RGBA_8888. Comparisons go through GetColor, so differing
  // storage is compared as colours.
  struct Case {
    uint32_t colorFormat, pixelFormat, readFormat;
  } cases[] = {
      {COLOR_FMT_A_8, PIXEL_FMT_TRUECOLOR, COLOR_FMT_A_8},
      {COLOR_FMT_RGB_888, PIXEL_FMT_TRUECOLOR, COLOR_FMT_RGB_888},
      {COLOR_FMT_RGB_565, PIXEL_FMT_TRUECOLOR, COLOR_FMT_RGB_888},
      {COLOR_FMT_RGBA_5551, PIXEL_FMT_TRUECOLOR, COLOR_FMT_RGBA_8888},
      {COLOR_FMT_RGBA_4444, PIXEL_FMT_TRUECOLOR, COLOR_FMT_RGBA_8888},
      {COLOR_FMT_RGBA_8888, PIXEL_FMT_TRUECOLOR, COLOR_FMT_RGBA_8888},
      {COLOR_FMT_RGB_888, PIXEL_FMT_INDEX_4, COLOR_FMT_RGBA_8888},
      {COLOR_FMT_RGBA_8888, PIXEL_FMT_INDEX_8, COLOR_FMT_RGBA_8888},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.colorFormat << "/" << c.pixelFormat);
    KAMOImage image;
    ASSERT_TRUE(image.Init(5, 3, c.colorFormat, c.pixelFormat));
    // All 16 palette entries are set in every case. Only the indexed cases use them, through the
    // indices 0..15 written below.
    for (uint32_t i = 0; i < 16; ++i) image.SetPaletteColor(i, rgbaOf(i * 16, 255 - i, i, 200 + i));
    for (uint32_t y = 0; y < 3; ++y) {
      for (uint32_t x = 0; x < 5; ++x) {
        if (c.pixelFormat == PIXEL_FMT_TRUECOLOR) {
          // FromRGBA narrows the colour to the case's stored format first. The check against
          // image.GetColor therefore expects only what that format can hold, not the original
          // RGBA.
          image.SetPixel(x, y, FromRGBA(rgbaOf(x * 50, y * 80, 255 - x * 40, 100 + x * 30), c.colorFormat));
        } else {
          image.SetPixel(x, y, (x + y * 5) % 16);
        }
      }
    }
    KAMOImage back;
    ASSERT_TRUE(loadBytes(back, writePng(image)));
    EXPECT_EQ(back.GetColorFormat(), c.readFormat);
    for (uint32_t y = 0; y < 3; ++y) {
      for (uint32_t x = 0; x < 5; ++x) EXPECT_EQ(back.GetColor(x, y), image.GetColor(x, y)) << x << "," << y;
    }
  }
}

// Files of each PNG colour type, bit depth and interlacing, made by libpng.
TEST(KAMOImage, ReadsEveryKindOfPng) {
  // Multiplying by 257 copies the byte into both halves, and + 3 makes the low byte differ. For
  // example, 200 becomes 0xC8CB, whose high byte is 200 again, which the 16-bit branch of
  // expectedColor expects.
  auto rgba16 = patternPng(6, 5, PNG_COLOR_TYPE_RGB_ALPHA);
  rgba16.bitDepth = 16;
  for (auto& s : rgba16.samples) s = uint16_t(s * 257 + 3);
  auto rgbInterlaced = patternPng(11, 9, PNG_COLOR_TYPE_RGB);
  rgbInterlaced.interlaced = true;
  // Forty entries need 8-bit indices. Half of them carry alpha, so this case expects RGBA_8888
  // with INDEX_8.
  auto paletteInterlaced = paletteFixture(8, 40, true, 10, 9);
  paletteInterlaced.interlaced = true;
  struct Case {
    const char* name;
    PngFixture fixture;
    uint32_t colorFormat, pixelFormat;
  } cases[] = {
      {"RGBA", patternPng(7, 3), COLOR_FMT_RGBA_8888, PIXEL_FMT_TRUECOLOR},
      {"RGB", patternPng(7, 3, PNG_COLOR_TYPE_RGB), COLOR_FMT_RGB_888, PIXEL_FMT_TRUECOLOR},
      {"RGBA 16-bit", rgba16, COLOR_FMT_RGBA_8888, PIXEL_FMT_TRUECOLOR},
      {"RGB interlaced", rgbInterlaced, COLOR_FMT_RGB_888, PIXEL_FMT_TRUECOLOR},
      {"grey 8", greyFixture(8), COLOR_FMT_A_8, PIXEL_FMT_TRUECOLOR},
      {"grey 16", greyFixture(16), COLOR_FMT_A_8, PIXEL_FMT_TRUECOLOR},
      {"grey 4", greyFixture(4), COLOR_FMT_A_8, PIXEL_FMT_TRUECOLOR},
      {"grey 2", greyFixture(2), COLOR_FMT_A_8, PIXEL_FMT_TRUECOLOR},
      {"grey 1", greyFixture(1), COLOR_FMT_A_8, PIXEL_FMT_TRUECOLOR},
      {"palette 1", paletteFixture(1, 2, false), COLOR_FMT_RGB_888, PIXEL_FMT_INDEX_4},
      {"palette 2", paletteFixture(2, 4, true), COLOR_FMT_RGBA_8888, PIXEL_FMT_INDEX_4},
      {"palette 4 with alpha", paletteFixture(4, 12, true), COLOR_FMT_RGBA_8888, PIXEL_FMT_INDEX_4},
      {"palette 8, few colours", paletteFixture(8, 12, false), COLOR_FMT_RGB_888, PIXEL_FMT_INDEX_4},
      {"palette 8", paletteFixture(8, 40, false), COLOR_FMT_RGB_888, PIXEL_FMT_INDEX_8},
      {"palette interlaced", paletteInterlaced, COLOR_FMT_RGBA_8888, PIXEL_FMT_INDEX_8},
  };
  // In these cases a palette of 16 entries or fewer loads as INDEX_4 even at 8 bits, while 40
  // entries give INDEX_8. A trans chunk selects RGBA_8888 and no trans selects RGB_888.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = encodePng(c.fixture);
    ASSERT_FALSE(bytes.empty());
    KAMOImage image;
    ASSERT_TRUE(loadBytes(image, bytes));
    EXPECT_EQ(image.GetColorFormat(), c.colorFormat);
    EXPECT_EQ(image.GetPixelFormat(), c.pixelFormat);
    ASSERT_EQ(image.GetWidth(), c.fixture.width);
    ASSERT_EQ(image.GetHeight(), c.fixture.height);
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
      for (uint32_t x = 0; x < image.GetWidth(); ++x) {
        ASSERT_EQ(image.GetColor(x, y), expectedColor(c.fixture, y * image.GetWidth() + x)) << x << "," << y;
      }
    }
    // Palette files read as truecolor give the same colours in RGBA or RGB.
    if (c.fixture.colorType == PNG_COLOR_TYPE_PALETTE) {
      KAMOImage truecolor;
      // Every palette fixture is at least 7 x 5, so pixel (3, 2) exists in each one.
      ASSERT_TRUE(loadBytes(truecolor, bytes, KAMOImage::TRUECOLOR));
      EXPECT_EQ(truecolor.GetPixelFormat(), PIXEL_FMT_TRUECOLOR);
      EXPECT_EQ(truecolor.GetColorFormat(), c.colorFormat);
      EXPECT_EQ(truecolor.GetColor(3, 2), image.GetColor(3, 2));
    }
  }
}

TEST(KAMOImage, PngLoadFlags) {
  PngFixture one = patternPng(1, 1);
  // Red 255 at alpha 128 is expected as 127 and green 128 as 64. These values equal v * a / 256
  // truncated, one below 255 * 128 / 255 = 128.
  one.samples = {255, 128, 0, 128};
  KAMOImage image;
  ASSERT_TRUE(loadBytes(image, encodePng(one), KAMOImage::PREMULTIPLY_ALPHA));
  EXPECT_EQ(image.GetColor(0, 0), rgbaOf(127, 64, 0, 128));

  const std::string wide = encodePng(patternPng(100, 60));
  ASSERT_TRUE(loadBytes(image, wide, KAMOImage::POW_TWO));
  // POW_TWO rounds 100 x 60 up to 128 x 64, keeping the picture at the top-left.
  EXPECT_EQ(image.GetWidth(), 128u);
  EXPECT_EQ(image.GetHeight(), 64u);
  EXPECT_EQ(image.GetColor(99, 59), expectedColor(patternPng(100, 60), 59 * 100 + 99));
  for (uint32_t y = 0; y < 64; ++y) {
    // The loop starts at column 100 on picture rows and at 0 on the extra rows, so it checks only
    // the padding, which must be zero.
    for (uint32_t x = (y < 60 ? 100 : 0); x < 128; ++x) ASSERT_EQ(image.GetColor(x, y), 0u) << x << "," << y;
  }

  // QUANTIZE narrows RGB to 565 and RGBA to 4444, and leaves grey as A_8. A palette read as
  // truecolor goes to 4444 because its fixture has alpha.
  struct Case {
    std::string bytes;
    uint32_t transform, colorFormat;
  } cases[] = {
      {encodePng(patternPng(5, 5, PNG_COLOR_TYPE_RGB)), KAMOImage::QUANTIZE, COLOR_FMT_RGB_565},
      {wide, KAMOImage::QUANTIZE, COLOR_FMT_RGBA_4444},
      {encodePng(greyFixture(8)), KAMOImage::QUANTIZE, COLOR_FMT_A_8},
      {encodePng(paletteFixture(4, 12, true)), KAMOImage::QUANTIZE | KAMOImage::TRUECOLOR, COLOR_FMT_RGBA_4444},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(loadBytes(image, c.bytes, c.transform));
    EXPECT_EQ(image.GetColorFormat(), c.colorFormat);
  }
  // Quantized and premultiplied, interlaced (staged through a whole block).
  PngFixture interlaced = patternPng(9, 9);
  interlaced.interlaced = true;
  ASSERT_TRUE(loadBytes(image, encodePng(interlaced), KAMOImage::QUANTIZE | KAMOImage::PREMULTIPLY_ALPHA));
  // Pixel (7, 4) of the 9-wide fixture is sample set 4 * 9 + 7 = 43.
  uint32_t expected = expectedColor(interlaced, 4 * 9 + 7);
  uint32_t stored = FromRGBA(expected, COLOR_FMT_RGBA_4444);
  // The expected value is quantized first and premultiplied in 4444 afterwards. The loader must
  // apply the two steps in that order for the values to match.
  PremultiplyAlpha(&stored, COLOR_FMT_RGBA_4444, 1);
  EXPECT_EQ(image.GetPixel(7, 4), stored);

  // Grey with alpha is not read, but its size is known.
  PngFixture greyAlpha = patternPng(6, 4, PNG_COLOR_TYPE_GRAY_ALPHA);
  EXPECT_FALSE(loadBytes(image, encodePng(greyAlpha)));
  EXPECT_FALSE(image.HasBitmap());
  EXPECT_EQ(image.GetWidth(), 6u);
  EXPECT_EQ(image.GetHeight(), 4u);
  // The header was read, so the width and height are set, but no bitmap or colour format is set.
  EXPECT_EQ(image.GetColorFormat(), KAMOImage::COLOR_FMT_NONE);
}

TEST(KAMOImage, ReadsJpeg) {
  const auto rgb = smoothSamples(37, 21, 3);
  for (bool progressive : {false, true}) {
    KAMOImage image;
    ASSERT_TRUE(loadBytes(image, encodeJpeg(37, 21, 3, rgb, 95, progressive)));
    EXPECT_EQ(image.GetColorFormat(), COLOR_FMT_RGB_888);
    for (uint32_t y = 0; y < 21; y += 5) {
      for (uint32_t x = 0; x < 37; x += 6) {
        uint32_t c = image.GetColor(x, y);
        for (int k = 0; k < 3; ++k) {
          // Quality 95 on smooth samples is allowed 8 levels of error per channel, checked on a
          // grid of every sixth column and fifth row.
          EXPECT_NEAR(int((c >> (8 * k)) & 0xFF), int(rgb[(y * 37 + x) * 3 + k]), 8) << x << "," << y;
        }
      }
    }
  }
  const auto grey = smoothSamples(16, 16, 1);
  KAMOImage image;
  ASSERT_TRUE(loadBytes(image, encodeJpeg(16, 16, 1, grey)));
  EXPECT_EQ(image.GetColorFormat(), COLOR_FMT_A_8);
  // A grey JPEG, like grey PNG, fills only the alpha byte.
  EXPECT_EQ(image.GetColor(3, 3) & 0xFFFFFF, 0u);
  EXPECT_NEAR(int(image.GetColor(3, 3) >> 24), int(grey[3 * 16 + 3]), 4);

  ASSERT_TRUE(loadBytes(image, encodeJpeg(37, 21, 3, rgb), KAMOImage::QUANTIZE | KAMOImage::POW_TWO));
  EXPECT_EQ(image.GetColorFormat(), COLOR_FMT_RGB_565);
  EXPECT_EQ(image.GetWidth(), 64u);
  EXPECT_EQ(image.GetHeight(), 32u);
  // Column 40 is past the original width of 37, so this is padding, which must be zero.
  EXPECT_EQ(image.GetPixel(40, 25), 0u);

  // CMYK is not read, but its size is known.
  EXPECT_FALSE(loadBytes(image, encodeJpeg(12, 10, 4, smoothSamples(12, 10, 4))));
  EXPECT_FALSE(image.HasBitmap());
  EXPECT_EQ(image.GetWidth(), 12u);
  EXPECT_EQ(image.GetHeight(), 10u);
}

// Damaged files: every cut of a small PNG and JPEG, and bytes changed all
// over them, end in a failure or a decoded image of the right size; never a
// crash (the sanitizer build checks every access).
TEST(KAMOImage, DamagedFilesFailCleanly) {
  PngFixture interlaced = patternPng(12, 9);
  interlaced.interlaced = true;
  const std::string files[] = {
      encodePng(patternPng(12, 9)),
      encodePng(interlaced),
      encodePng(paletteFixture(4, 12, true)),
      encodeJpeg(20, 17, 3, smoothSamples(20, 17, 3)),
      encodeJpeg(20, 17, 3, smoothSamples(20, 17, 3), 80, true),
  };
  for (const std::string& file : files) {
    KAMOImage reference;
    ASSERT_TRUE(loadBytes(reference, file));
    // Cut anywhere before the end (of the pixel data, in PNG files): always a
    // failure, and no image.
    const size_t lastData = file.size() - (kamo_is_png(reinterpret_cast<const uint8_t*>(file.data()), 8) ? 12 : 0);
    for (size_t cut = 0; cut < lastData; ++cut) {
      KAMOImage image;
      EXPECT_FALSE(loadBytes(image, file.substr(0, cut))) << "cut at " << cut;
      EXPECT_FALSE(image.HasBitmap());
    }
    // A fixed seed makes each run damage the same bytes, so any failure can be reproduced.
    std::srand(7);
    for (int round = 0; round < 300; ++round) {
      std::string damaged = file;
      // The first 8 bytes are never touched, so the PNG signature stays intact and the file is
      // still taken for its type. Each round changes three bytes.
      for (int n = 0; n < 3; ++n) damaged[8 + std::rand() % (damaged.size() - 8)] = char(std::rand());
      KAMOImage image;
      if (!loadBytes(image, damaged)) {
        EXPECT_FALSE(image.HasBitmap());
        continue;
      }
      // Whatever decoded is all there: every pixel can be read.
      uint32_t sum = 0;
      // Reading every pixel makes any under-sized bitmap show up as an out-of-bounds access in the
      // sanitizer build. The cast of sum to void only silences the unused warning.
      for (uint32_t y = 0; y < image.GetHeight(); ++y) {
        for (uint32_t x = 0; x < image.GetWidth(); ++x) sum += image.GetColor(x, y);
      }
      (void)sum;
    }
  }
}

TEST(KAMOImage, HugeSizesAreRefusedBeforeAllocating) {
  const std::string png = encodePng(patternPng(4, 4));
  struct Case {
    std::string bytes;
    uint32_t transform;
  } cases[] = {
      {withPngSize(png, 20000, 4), 0},
      {withPngSize(png, 10000, 10000), 0},
      {withPngSize(png, 0x7FFFFFFF, 0x7FFFFFFF), 0},
      {withPngSize(png, 9000, 9000), KAMOImage::POW_TWO},
      {withJpegSize(encodeJpeg(16, 16, 3, smoothSamples(16, 16, 3)), 60000, 60000), 0},
      {withJpegSize(encodeJpeg(16, 16, 3, smoothSamples(16, 16, 3)), 16384, 8192), 0},
  };
  for (const Case& c : cases) {
    KAMOImage image;
    KAMOImageCodecError error;
    RKByteStream stream;
    // The codec is called directly on a byte stream, rather than through Load, so that error.text
    // can be checked.
    stream.SetBuffer(const_cast<char*>(c.bytes.data()), uint32_t(c.bytes.size()), uint32_t(c.bytes.size()));
    bool isPng = kamo_is_png(reinterpret_cast<const uint8_t*>(c.bytes.data()), 8);
    // The first 8 bytes choose the reader: the PNG reader when they match the PNG signature, the
    // JPEG reader otherwise.
    bool read =
        isPng ? kamo_read_png(image, stream, c.transform, error) : kamo_read_jpeg(image, stream, c.transform, error);
    EXPECT_FALSE(read);
    EXPECT_FALSE(image.HasBitmap());
    EXPECT_NE(std::string(error.text).find("beyond the limits"), std::string::npos) << error.text;
  }
}

TEST(KAMOImage, WritePngReportsShortWrites) {
  KAMOImage image;
  ASSERT_TRUE(image.Init(40, 40, COLOR_FMT_RGBA_8888, PIXEL_FMT_TRUECOLOR));
  // Every pixel gets a different value, so the encoded file is far larger than the 100-byte
  // buffer.
  for (uint32_t i = 0; i < 1600; ++i) image.SetPixel(i % 40, i / 40, i * 2654435761u);
  uint8_t small[100];
  RKByteStream stream;
  // The buffer starts empty with room for 100 bytes, so WritePNG must report failure once it runs
  // out.
  stream.SetBuffer(small, sizeof small, 0);
  EXPECT_FALSE(image.WritePNG(stream));
  KAMOImage empty;
  RKMemStream memory;
  // An image with no bitmap has nothing to write and must fail, even into a growing stream.
  EXPECT_FALSE(empty.WritePNG(memory));
}

}  // namespace
