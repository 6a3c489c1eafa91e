// PNG reading and writing through libpng, over the engine's streams. libpng
// reports a fatal error by a long jump back to the setjmp of the reader or
// writer: the frames it crosses (libpng's own and the callbacks below) hold
// nothing that needs destroying, and what must be freed afterwards lives in
// the I/O record, whose address libpng holds.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "gfx/KAMOImage.h"
#include "gfx/KAMOImageCodecs.h"
#include "util/RKHeap.h"
#include "util/RKStream.h"

using namespace RKColorConv;

namespace {

// The eight bytes every PNG file starts with; kamo_is_png compares a file's first bytes against
// them.
const uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Shared by the error, read and write callbacks, which reach it through the pointer libpng keeps.
// Because staging lives here and not in a local, the block is still reachable after a long jump
// out of decodePng or the write loop.
struct PngIo {
  RKStream* stream;
  KAMOImageCodecError* error;
  uint8_t* staging;  // rk_malloc'd; freed by whoever set up the record
};

// snprintf cuts the text to fit the 200-byte buffer and always terminates it.
void setText(KAMOImageCodecError& error, const char* text) { std::snprintf(error.text, sizeof error.text, "%s", text); }

// Never returns: png_longjmp lands at the setjmp in kamo_read_png or kamo_write_png, which then
// frees and destroys everything.
void onError(png_structp png, png_const_charp message) {
  auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
  setText(*io->error, message);
  png_longjmp(png, 1);
}

// Warnings are dropped; only fatal errors reach the caller's text.
void onWarning(png_structp, png_const_charp) {}

// The length check keeps the cast from shrinking a huge request: 2^32 + 5 bytes would otherwise be
// read as 5. A short read also counts as a failure.
void readData(png_structp png, png_bytep data, size_t length) {
  auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
  if (length > 0xFFFFFFFFu || io->stream->ReadBytes(data, static_cast<uint32_t>(length)) != length) {
    png_error(png, "the file ends early");
  }
}

void writeData(png_structp png, png_bytep data, size_t length) {
  auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
  if (length > 0xFFFFFFFFu || io->stream->WriteBytes(data, static_cast<uint32_t>(length)) != length) {
    png_error(png, "the data could not be written whole");
  }
}

void flushData(png_structp png) { static_cast<PngIo*>(png_get_io_ptr(png))->stream->Flush(); }

// A zero size is raised to 1, so a null result can only mean no memory. Each path through
// decodePng and kamo_write_png calls this at most once, so io.staging never loses an earlier
// block.
uint8_t* allocStaging(png_structp png, PngIo& io, uint64_t size) {
  io.staging = static_cast<uint8_t*>(rk_malloc(size ? size : 1));
  if (!io.staging) png_error(png, "out of memory");
  return io.staging;
}

// One row of one-byte indices into the image's index row.
void storeIndexRow(KAMOImage& image, uint32_t y, const uint8_t* indices, uint32_t width) {
  // INDEX_8 rows are one byte per index and are copied whole; INDEX_4 goes pixel by pixel through
  // SetPixel.
  if (image.GetPixelFormat() == PIXEL_FMT_INDEX_8) {
    std::memcpy(image.GetRowAddress(y), indices, width);
    return;
  }
  // An index past 15 cannot be stored in a nibble: it reads as the last entry.
  for (uint32_t x = 0; x < width; ++x) image.SetPixel(x, y, std::min<uint32_t>(indices[x], 15));
}

bool fail(KAMOImageCodecError& error, const char* text) {
  setText(error, text);
  return false;
}

// Order matters: the header is read, transforms are set, and png_read_update_info runs before
// png_get_rowbytes, so the row size reflects the transforms.
bool decodePng(png_structp png, png_infop info, KAMOImage& image, uint32_t transform, PngIo& io) {
  KAMOImageCodecError& error = *io.error;
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  png_colorp palette = nullptr;
  int paletteCount = 0;
  png_get_PLTE(png, info, &palette, &paletteCount);
  png_bytep trans = nullptr;
  int transCount = 0;
  // tRNS is read only for palettes; for grey and RGB files it is ignored, so they stay without
  // alpha.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_get_tRNS(png, info, &trans, &transCount, nullptr);
  // Adam7 files report 7 passes, others 1.
  const int passes = png_set_interlace_handling(png);

  if (paletteCount > 256) return fail(error, "more than 256 palette entries");
  uint32_t imageWidth = width, imageHeight = height;
  // Padding is computed only for sizes already allowed. For example, 300 x 200 becomes 512 x 256.
  if (KAMOImage::IsSizeAllowed(width, height) && (transform & KAMOImage::POW_TWO)) {
    imageWidth = KAMOImage::NextPow2(width);
    imageHeight = KAMOImage::NextPow2(height);
  }
  if (!KAMOImage::IsSizeAllowed(width, height) || !KAMOImage::IsSizeAllowed(imageWidth, imageHeight)) {
    std::snprintf(error.text, sizeof error.text, "size %u x %u is beyond the limits", unsigned(width),
                  unsigned(height));
    return false;
  }
  const bool padded = imageWidth != width || imageHeight != height;

  uint32_t sourceFormat;
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
      sourceFormat = COLOR_FMT_A_8;
      break;
    case PNG_COLOR_TYPE_RGB:
      sourceFormat = COLOR_FMT_RGB_888;
      break;
    case PNG_COLOR_TYPE_PALETTE:
      // A palette with any transparency entries decodes to RGBA.
      sourceFormat = transCount > 0 ? COLOR_FMT_RGBA_8888 : COLOR_FMT_RGB_888;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      sourceFormat = COLOR_FMT_RGBA_8888;
      break;
    // Only grey with alpha is left. The size is kept for the caller.
    default:
      image.SetHeader(imageWidth, imageHeight, KAMOImage::COLOR_FMT_NONE, KAMOImage::PIXEL_FMT_NONE);
      error.keepSize = true;
      return fail(error, "grey with alpha is not a supported PNG colour type");
  }
  uint32_t colorFormat = sourceFormat;
  if (transform & KAMOImage::QUANTIZE) {
    if (sourceFormat == COLOR_FMT_RGB_888) colorFormat = COLOR_FMT_RGB_565;
    if (sourceFormat == COLOR_FMT_RGBA_8888) colorFormat = COLOR_FMT_RGBA_4444;
  }
  const bool premultiply = (transform & KAMOImage::PREMULTIPLY_ALPHA) != 0;

  // Palette files stay index images unless the TRUECOLOR flag asks for expansion.
  if (colorType == PNG_COLOR_TYPE_PALETTE && !(transform & KAMOImage::TRUECOLOR)) {
    // Index images: one byte per index from libpng, whatever the bit depth,
    // then stored in the image's own layout.
    if (bitDepth < 8) png_set_packing(png);
    png_read_update_info(png, info);
    // After packing, a row must hold exactly one byte per pixel.
    if (png_get_rowbytes(png, info) != width) return fail(error, "unexpected palette row layout");
    // Up to 16 entries fit a 4-bit index.
    image.SetHeader(imageWidth, imageHeight, colorFormat, paletteCount <= 16 ? PIXEL_FMT_INDEX_4 : PIXEL_FMT_INDEX_8);
    if (!image.Alloc()) return fail(error, "no memory for the pixels");
    image.ClearBitmap();
    for (int i = 0; i < paletteCount; ++i) {
      uint32_t r = palette[i].red, g = palette[i].green, b = palette[i].blue;
      // Entries past the tRNS count are opaque. Premultiplying with a shift: a = 255, r = 255
      // gives 65025 >> 8 = 254.
      uint32_t a = i < transCount ? trans[i] : 255;
      if (premultiply) {
        r = (a * r) >> 8;
        g = (a * g) >> 8;
        b = (a * b) >> 8;
      }
      image.SetPaletteColor(i, PackRGBA(r, g, b, a));
    }
    // Interlaced files fill each row over several passes, so every row needs its own slot until
    // the last pass. A single pass reuses one row.
    uint8_t* staging = allocStaging(png, io, uint64_t(width) * (passes > 1 ? height : 1));
    for (int pass = 0; pass < passes; ++pass) {
      for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = staging + (passes > 1 ? uint64_t(y) * width : 0);
        png_read_row(png, row, nullptr);
        if (passes == 1) storeIndexRow(image, y, row, width);
      }
    }
    // Only now are interlaced rows complete and ready to store.
    if (passes > 1) {
      for (uint32_t y = 0; y < height; ++y) storeIndexRow(image, y, staging + uint64_t(y) * width, width);
    }
    return true;
  }

  // Truecolor: small grey values are scaled to 8 bits.
  if (bitDepth < 8) {
    if (colorType == PNG_COLOR_TYPE_GRAY) {
      png_set_expand_gray_1_2_4_to_8(png);
    } else {
      png_set_packing(png);
    }
  }
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  png_read_update_info(png, info);
  const uint64_t rowBytes = png_get_rowbytes(png, info);
  // After the transforms, bytes per row must match the source format: an RGB file 100 pixels wide
  // gives 300.
  if (rowBytes != uint64_t(width) * BytesPerColor(sourceFormat)) return fail(error, "unexpected row layout");
  image.SetHeader(imageWidth, imageHeight, colorFormat, PIXEL_FMT_TRUECOLOR);
  if (!image.Alloc()) return fail(error, "no memory for the pixels");
  // Unpadded images have every pixel overwritten by the decoder, so only padded ones need
  // clearing.
  if (padded) image.ClearBitmap();

  // Quantised formats are decoded into staging rows, then converted into the image and
  // premultiplied there.
  if (colorFormat != sourceFormat) {
    uint8_t* staging = allocStaging(png, io, rowBytes * (passes > 1 ? height : 1));
    auto convert = [&](uint32_t y, const uint8_t* row) {
      ConvertRow(image.GetRowAddress(y), colorFormat, row, sourceFormat, width);
      if (premultiply) PremultiplyAlpha(image.GetRowAddress(y), colorFormat, width);
    };
    for (int pass = 0; pass < passes; ++pass) {
      for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = staging + (passes > 1 ? uint64_t(y) * rowBytes : 0);
        png_read_row(png, row, nullptr);
        if (passes == 1) convert(y, row);
      }
    }
    if (passes > 1) {
      for (uint32_t y = 0; y < height; ++y) convert(y, staging + uint64_t(y) * rowBytes);
    }
    return true;
  }
  // Matching formats decode straight into the image rows; each pass adds its pixels to rows it
  // filled before.
  for (int pass = 0; pass < passes; ++pass) {
    for (uint32_t y = 0; y < height; ++y) png_read_row(png, image.GetRowAddress(y), nullptr);
  }
  // Premultiplying waits until all passes are done, since interlaced rows are incomplete before
  // then.
  if (premultiply) {
    for (uint32_t y = 0; y < height; ++y) PremultiplyAlpha(image.GetRowAddress(y), colorFormat, width);
  }
  return true;
}

}  // namespace

bool kamo_is_png(const uint8_t* bytes, uint32_t count) {
  // Fewer than eight bytes never match.
  return count >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0;
}

bool kamo_read_png(KAMOImage& image, RKStream& stream, uint32_t transform, KAMOImageCodecError& error) {
  PngIo io{&stream, &error, nullptr};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, onError, onWarning);
  if (!png) return fail(error, "libpng could not start");
  png_infop info = png_create_info_struct(png);
  // volatile keeps the value that was set before a long jump.
  volatile bool decoded = false;
  if (!info) {
    setText(error, "libpng could not start");
  } else if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &io, readData);
    // Sizes are checked against the image's own limits (with a clearer
    // message), before anything the size decides is allocated.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    decoded = decodePng(png, info, image, transform, io);
  }
  // Reached both on a normal return and after a long jump.
  rk_free(io.staging);
  // A missing info struct is passed as null.
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return decoded;
}

bool kamo_write_png(const KAMOImage& image, RKStream& stream, KAMOImageCodecError& error) {
  // An image without pixels fails before libpng is created.
  if (!image.HasBitmap()) return fail(error, "the image holds no pixels");
  const uint32_t width = image.GetWidth(), height = image.GetHeight();
  const uint32_t colorFormat = image.GetColorFormat();
  const bool trueColor = image.GetPixelFormat() == PIXEL_FMT_TRUECOLOR;
  // RGBA is the fallback for every other truecolor format and for index images.
  int pngType = PNG_COLOR_TYPE_RGB_ALPHA;
  uint32_t rowFormat = COLOR_FMT_RGBA_8888;
  if (trueColor && colorFormat == COLOR_FMT_A_8) {
    pngType = PNG_COLOR_TYPE_GRAY;
    rowFormat = COLOR_FMT_A_8;
  } else if (trueColor && (colorFormat == COLOR_FMT_RGB_888 || colorFormat == COLOR_FMT_RGB_565)) {
    pngType = PNG_COLOR_TYPE_RGB;
    rowFormat = COLOR_FMT_RGB_888;
  }
  // Only rows already in the output layout skip staging.
  const bool direct = trueColor && rowFormat == colorFormat;

  PngIo io{&stream, &error, nullptr};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, onError, onWarning);
  if (!png) return fail(error, "libpng could not start");
  png_infop info = png_create_info_struct(png);
  volatile bool written = false;
  if (!info) {
    setText(error, "libpng could not start");
  } else if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &io, writeData, flushData);
    // Output is always 8 bits per channel and never interlaced.
    png_set_IHDR(png, info, width, height, 8, pngType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    uint8_t* staging = direct ? nullptr : allocStaging(png, io, uint64_t(width) * BytesPerColor(rowFormat));
    for (uint32_t y = 0; y < height; ++y) {
      if (direct) {
        png_write_row(png, image.GetRowAddress(y));
        continue;
      }
      if (trueColor) {
        ConvertRow(staging, rowFormat, image.GetRowAddress(y), colorFormat, width);
      } else {
        // Index images write each pixel's colour from GetColor as four bytes.
        for (uint32_t x = 0; x < width; ++x) WritePixel(staging + x * 4, image.GetColor(x, y), 4);
      }
      png_write_row(png, staging);
    }
    png_write_end(png, info);
    // Set only once png_write_end has finished without a jump.
    written = true;
  }
  rk_free(io.staging);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return written;
}
