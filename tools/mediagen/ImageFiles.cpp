/*
 * Encodes canvases into in-memory PNG, JPEG and ICO files. The PNG and JPEG paths hand rows to
 * libpng and libjpeg. Both route library errors through setjmp/longjmp to a cleanup branch that
 * frees the library state and returns false with a message. ICO files are assembled byte by byte
 * with little-endian helpers: the directory comes first, then each 32-bit BMP entry with its AND
 * mask.
 */
#include "tools/mediagen/ImageFiles.h"

#include <png.h>
#include <stdio.h>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace mediagen {

namespace {

// This is the libpng write callback. Its io pointer is the output vector registered by
// png_set_write_fn, and each chunk is appended.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// The output lives in memory, so there is nothing to flush.
void FlushPng(png_structp) {}

// manager must stay the first member, because JpegFail casts libjpeg's err pointer back to this
// struct.
struct JpegErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// This replaces libjpeg's default error_exit. It keeps the formatted message and jumps back to
// EncodeJpeg's setjmp instead of ending the process.
void JpegFail(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegErrorJump*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

// The low half is written first, so 0x11223344 becomes 44 33 22 11.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xffff);
  Put16(out, value >> 16);
}

}  // namespace

bool EncodePng(const Canvas& canvas, std::vector<uint8_t>* out, std::string* error) {
  // The output is emptied because AppendPng only appends.
  out->clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    *error = "libpng could not start";
    return false;
  }
  // The row table is created before setjmp, so no object with a destructor is constructed between
  // the jump point and a libpng error.
  std::vector<png_bytep> rows(canvas.height());
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *error = "libpng failed to encode";
    return false;
  }
  png_set_write_fn(png, out, AppendPng, FlushPng);
  // Flat placeholder pictures compress well at the fast level.
  png_set_compression_level(png, 3);
  // Eight bits per channel in RGBA matches the canvas layout, so the rows can point straight into
  // its buffer with a stride of width * 4.
  png_set_IHDR(png, info, canvas.width(), canvas.height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < canvas.height(); ++y) {
    rows[y] = const_cast<png_bytep>(canvas.pixels().data() + size_t(y) * canvas.width() * 4);
  }
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool EncodeJpeg(const Canvas& canvas, int quality, std::vector<uint8_t>* out, std::string* error) {
  jpeg_compress_struct info;
  JpegErrorJump failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = JpegFail;
  // jpeg_mem_dest allocates this buffer, and it is freed on both the success and the error path.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> row(size_t(canvas.width()) * 3);
  if (setjmp(failure.jump)) {
    jpeg_destroy_compress(&info);
    free(buffer);
    *error = std::string("libjpeg failed: ") + failure.message;
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = canvas.width();
  info.image_height = canvas.height();
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // jpeg_set_defaults must follow in_color_space, because the defaults depend on it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint8_t* source = canvas.pixels().data() + size_t(info.next_scanline) * canvas.width() * 4;
    // Only the first three bytes of each four-byte pixel are copied, which drops alpha.
    for (int x = 0; x < canvas.width(); ++x) std::memcpy(&row[size_t(x) * 3], source + size_t(x) * 4, 3);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // size holds the final length only after jpeg_finish_compress.
  out->assign(buffer, buffer + size);
  free(buffer);
  return true;
}

std::vector<uint8_t> EncodeIco(const std::vector<Canvas>& pictures) {
  std::vector<std::vector<uint8_t>> entries;
  for (const Canvas& picture : pictures) {
    int w = picture.width(), h = picture.height();
    // The mask uses one bit per pixel with rows padded to 32 bits, so a width of 48 gives (79 /
    // 32) * 4 = 8 bytes.
    int maskStride = ((w + 31) / 32) * 4;
    std::vector<uint8_t> bmp;
    // BITMAPINFOHEADER; the height counts the colour rows and the mask rows.
    Put32(bmp, 40);
    Put32(bmp, w);
    Put32(bmp, uint32_t(h * 2));
    Put16(bmp, 1);
    Put16(bmp, 32);
    Put32(bmp, 0);  // BI_RGB
    Put32(bmp, uint32_t(w * h * 4 + maskStride * h));
    Put32(bmp, 0);
    Put32(bmp, 0);
    Put32(bmp, 0);
    Put32(bmp, 0);
    // BMP rows run bottom-up, in BGRA byte order.
    for (int y = h - 1; y >= 0; --y) {  // bottom-up BGRA
      for (int x = 0; x < w; ++x) {
        Rgba c = picture.At(x, y);
        bmp.push_back(c.b);
        bmp.push_back(c.g);
        bmp.push_back(c.r);
        bmp.push_back(c.a);
      }
    }
    for (int y = h - 1; y >= 0; --y) {
      std::vector<uint8_t> row(maskStride, 0);
      for (int x = 0; x < w; ++x) {
        // The bit is set for alpha below 128, with the most significant bit first, so x 9 lands in
        // byte 1 as 0x40.
        if (picture.At(x, y).a < 128) row[x / 8] |= uint8_t(0x80 >> (x % 8));
      }
      bmp.insert(bmp.end(), row.begin(), row.end());
    }
    entries.push_back(std::move(bmp));
  }
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);  // icon
  Put16(out, uint32_t(pictures.size()));
  // Image data starts after the 6-byte header and one 16-byte directory entry per picture, so two
  // pictures begin at 38.
  uint32_t offset = 6 + 16 * uint32_t(pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    // ICO stores 256 or larger as 0 in its one-byte size fields.
    out.push_back(uint8_t(pictures[i].width() >= 256 ? 0 : pictures[i].width()));
    out.push_back(uint8_t(pictures[i].height() >= 256 ? 0 : pictures[i].height()));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, uint32_t(entries[i].size()));
    // Each offset then grows by the entry's size, so the entries are packed in the order they were
    // given.
    Put32(out, offset);
    offset += uint32_t(entries[i].size());
  }
  for (const auto& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
  return out;
}

}  // namespace mediagen
