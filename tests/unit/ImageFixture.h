#pragma once

// PNG and JPEG files made at test time with libpng and libjpeg, for the
// image tests, the benchmarks and the fuzz seeds.
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

struct PngFixture {
  uint32_t width = 0;
  uint32_t height = 0;
  int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;
  std::vector<uint8_t> trans;  // palette alpha entries
  // One value per sample, row after row (indices or grey levels for one-sample
  // types, big-endian pairs of bytes not needed: 16-bit samples are given as
  // values and written high byte first).
  std::vector<uint16_t> samples;
};

inline int pngChannels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
  }
  return 1;
}

inline std::string encodePng(const PngFixture& fixture) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::string();
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), length);
      },
      nullptr);
  png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colorType,
               fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!fixture.palette.empty()) {
    png_set_PLTE(png, info, fixture.palette.data(), static_cast<int>(fixture.palette.size()));
  }
  if (!fixture.trans.empty()) {
    png_set_tRNS(png, info, fixture.trans.data(), static_cast<int>(fixture.trans.size()), nullptr);
  }
  png_write_info(png, info);
  if (fixture.bitDepth < 8) png_set_packing(png);
  const int channels = pngChannels(fixture.colorType);
  const int bytesPerSample = fixture.bitDepth == 16 ? 2 : 1;
  const size_t rowSamples = size_t(fixture.width) * channels;
  std::vector<uint8_t> rows(rowSamples * bytesPerSample * fixture.height);
  for (size_t i = 0; i < rowSamples * fixture.height; ++i) {
    uint16_t v = fixture.samples[i];
    if (bytesPerSample == 2) {
      rows[2 * i] = uint8_t(v >> 8);
      rows[2 * i + 1] = uint8_t(v);
    } else {
      rows[i] = uint8_t(v);
    }
  }
  std::vector<png_bytep> pointers(fixture.height);
  for (uint32_t y = 0; y < fixture.height; ++y) pointers[y] = &rows[y * rowSamples * bytesPerSample];
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A width x height RGBA or RGB fixture with a smooth pattern.
inline PngFixture patternPng(uint32_t width, uint32_t height, int colorType = PNG_COLOR_TYPE_RGB_ALPHA) {
  PngFixture f;
  f.width = width;
  f.height = height;
  f.colorType = colorType;
  const int channels = pngChannels(colorType);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        f.samples.push_back(uint16_t((x * 255 / (width ? width : 1) + y * 7 + c * 60) & 0xFF));
      }
    }
  }
  return f;
}

// Interleaved 8-bit samples (1 grey, 3 RGB or 4 CMYK channels) as a JPEG.
inline std::string encodeJpeg(uint32_t width, uint32_t height, int channels, const std::vector<uint8_t>& samples,
                              int quality = 95, bool progressive = false) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = channels;
  cinfo.in_color_space = channels == 1 ? JCS_GRAYSCALE : channels == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < height) {
    JSAMPROW row = const_cast<JSAMPROW>(&samples[size_t(cinfo.next_scanline) * width * channels]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

// Smooth samples, which JPEG keeps within a few levels.
inline std::vector<uint8_t> smoothSamples(uint32_t width, uint32_t height, int channels) {
  std::vector<uint8_t> samples;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) samples.push_back(uint8_t(40 + (x * 2 + y + c * 30) % 170));
    }
  }
  return samples;
}

// Rewrites the size in a PNG's header and mends the header's checksum.
inline std::string withPngSize(std::string png, uint32_t width, uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = char(width >> (24 - 8 * i));
    png[20 + i] = char(height >> (24 - 8 * i));
  }
  uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = char(crc >> (24 - 8 * i));
  return png;
}

// Rewrites the size in a baseline JPEG's frame header.
inline std::string withJpegSize(std::string jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (uint8_t(jpeg[i]) == 0xFF && (uint8_t(jpeg[i + 1]) == 0xC0 || uint8_t(jpeg[i + 1]) == 0xC2)) {
      jpeg[i + 5] = char(height >> 8);
      jpeg[i + 6] = char(height);
      jpeg[i + 7] = char(width >> 8);
      jpeg[i + 8] = char(width);
      break;
    }
  }
  return jpeg;
}
