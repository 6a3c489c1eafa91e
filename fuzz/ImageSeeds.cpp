// Writes the seed inputs of the image reader fuzz targets: small PNG files of
// every colour type (interlaced, 16-bit, low bit depths, palettes with
// transparency) and JPEG files (baseline, progressive, grey, CMYK), all made
// by libpng and libjpeg. Built and run by make-corpus.sh.
#include <cstdio>
#include <string>

#include "tests/unit/ImageFixture.h"

namespace {

void save(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

PngFixture palette(int bitDepth, int entries, bool trans, bool interlaced) {
  PngFixture f;
  f.width = 9;
  f.height = 6;
  f.colorType = PNG_COLOR_TYPE_PALETTE;
  f.bitDepth = bitDepth;
  f.interlaced = interlaced;
  for (int i = 0; i < entries; ++i) f.palette.push_back(png_color{uint8_t(i * 9), uint8_t(200 - i), uint8_t(i)});
  if (trans) {
    for (int i = 0; i < entries / 2; ++i) f.trans.push_back(uint8_t(i * 30));
  }
  for (uint32_t i = 0; i < f.width * f.height; ++i) f.samples.push_back(uint16_t(i % entries));
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PNG_DIR JPEG_DIR\n", argv[0]);
    return 2;
  }
  const std::string png = argv[1], jpeg = argv[2];
  save(png + "/rgba.png", encodePng(patternPng(8, 8)));
  PngFixture rgb = patternPng(11, 7, PNG_COLOR_TYPE_RGB);
  rgb.interlaced = true;
  save(png + "/rgb-interlaced.png", encodePng(rgb));
  PngFixture deep = patternPng(5, 4);
  deep.bitDepth = 16;
  for (auto& s : deep.samples) s = uint16_t(s * 251);
  save(png + "/rgba16.png", encodePng(deep));
  PngFixture grey = patternPng(13, 3, PNG_COLOR_TYPE_GRAY);
  grey.bitDepth = 2;
  for (auto& s : grey.samples) s &= 3;
  save(png + "/grey2.png", encodePng(grey));
  save(png + "/grey-alpha.png", encodePng(patternPng(4, 4, PNG_COLOR_TYPE_GRAY_ALPHA)));
  save(png + "/palette4-trans.png", encodePng(palette(4, 12, true, false)));
  save(png + "/palette8-interlaced.png", encodePng(palette(8, 40, false, true)));
  save(png + "/palette1.png", encodePng(palette(1, 2, false, false)));

  save(jpeg + "/baseline.jpg", encodeJpeg(24, 16, 3, smoothSamples(24, 16, 3), 75));
  save(jpeg + "/progressive.jpg", encodeJpeg(17, 9, 3, smoothSamples(17, 9, 3), 75, true));
  save(jpeg + "/grey.jpg", encodeJpeg(16, 8, 1, smoothSamples(16, 8, 1), 75));
  save(jpeg + "/cmyk.jpg", encodeJpeg(8, 8, 4, smoothSamples(8, 8, 4), 75));
  return 0;
}
