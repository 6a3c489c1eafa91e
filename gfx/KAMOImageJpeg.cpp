// JPEG reading through libjpeg's 6.2 interface (libjpeg-turbo), with a
// source manager over the engine's streams. The library's default error
// handler ends the process; ours records the message and jumps back to the
// reader, which then destroys the decompressor. Every buffer the reader needs
// comes from the library's own pools, so the jump leaks nothing.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "gfx/KAMOImage.h"
#include "gfx/KAMOImageCodecs.h"
#include "util/RKStream.h"

using namespace RKColorConv;

namespace {

constexpr uint32_t kInputBufferSize = 2048;
// Progressive files may hold any number of scans, each a pass over the whole
// image: a small file could keep the decoder busy for minutes.
constexpr int kMaxScans = 500;
// Coefficient buffers of progressive files are the library's largest blocks.
constexpr long kMaxLibraryMemory = 512L * 1024 * 1024;

struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
  KAMOImageCodecError* error;
};

struct JpegSource {
  jpeg_source_mgr pub;
  RKStream* stream;
  JOCTET* buffer;
};

void onError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  std::snprintf(err->error->text, sizeof err->error->text, "%s", message);
  longjmp(err->jump, 1);
}

// Warnings (damaged entropy data and the like) are counted, not printed:
// such data decodes to wrong pixels, never to reads outside the buffers.
void onMessage(j_common_ptr cinfo, int level) {
  if (level < 0) ++cinfo->err->num_warnings;
}

void onProgress(j_common_ptr cinfo) {
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (dinfo->input_scan_number > kMaxScans) {
    std::snprintf(reinterpret_cast<JpegError*>(cinfo->err)->error->text, sizeof(KAMOImageCodecError::text),
                  "more than %d scans", kMaxScans);
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
  }
}

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  uint32_t count = src->stream->ReadBytes(src->buffer, kInputBufferSize);
  // The decoder reads nothing past the end marker: data that runs out is a
  // file cut short. (Putting an end marker in its place would hand back a
  // half-grey or blurred image that passes for a good one.)
  if (count == 0) ERREXIT(cinfo, JERR_INPUT_EOF);
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = count;
  return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  while (count > static_cast<long>(src->bytes_in_buffer)) {
    count -= static_cast<long>(src->bytes_in_buffer);
    fillInput(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}

void termSource(j_decompress_ptr) {}

void installSource(j_decompress_ptr cinfo, RKStream& stream) {
  auto* src = static_cast<JpegSource*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegSource)));
  src->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kInputBufferSize));
  src->stream = &stream;
  src->pub.init_source = initSource;
  src->pub.fill_input_buffer = fillInput;
  src->pub.skip_input_data = skipInput;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = termSource;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  cinfo->src = &src->pub;
}

bool failJpeg(KAMOImageCodecError& error, const char* text) {
  std::snprintf(error.text, sizeof error.text, "%s", text);
  return false;
}

bool decodeJpeg(j_decompress_ptr cinfo, KAMOImage& image, RKStream& stream, uint32_t transform,
                KAMOImageCodecError& error) {
  installSource(cinfo, stream);
  cinfo->mem->max_memory_to_use = kMaxLibraryMemory;
  jpeg_read_header(cinfo, TRUE);

  const uint32_t width = cinfo->image_width, height = cinfo->image_height;
  uint32_t imageWidth = width, imageHeight = height;
  if (KAMOImage::IsSizeAllowed(width, height) && (transform & KAMOImage::POW_TWO)) {
    imageWidth = KAMOImage::NextPow2(width);
    imageHeight = KAMOImage::NextPow2(height);
  }
  if (!KAMOImage::IsSizeAllowed(width, height) || !KAMOImage::IsSizeAllowed(imageWidth, imageHeight)) {
    std::snprintf(error.text, sizeof error.text, "size %u x %u is beyond the limits", width, height);
    return false;
  }
  uint32_t sourceFormat, components;
  if (cinfo->out_color_space == JCS_GRAYSCALE) {
    sourceFormat = COLOR_FMT_A_8;
    components = 1;
  } else if (cinfo->out_color_space == JCS_RGB) {
    sourceFormat = COLOR_FMT_RGB_888;
    components = 3;
  } else {
    image.SetHeader(imageWidth, imageHeight, KAMOImage::COLOR_FMT_NONE, KAMOImage::PIXEL_FMT_NONE);
    error.keepSize = true;
    return failJpeg(error, "CMYK is not a supported JPEG colour space");
  }
  uint32_t colorFormat = sourceFormat;
  if ((transform & KAMOImage::QUANTIZE) && sourceFormat == COLOR_FMT_RGB_888) colorFormat = COLOR_FMT_RGB_565;

  jpeg_start_decompress(cinfo);
  if (cinfo->output_width != width || cinfo->output_height != height ||
      cinfo->output_components != static_cast<int>(components)) {
    return failJpeg(error, "unexpected output layout");
  }
  image.SetHeader(imageWidth, imageHeight, colorFormat, PIXEL_FMT_TRUECOLOR);
  if (!image.Alloc()) return failJpeg(error, "no memory for the pixels");
  if (imageWidth != width || imageHeight != height) image.ClearBitmap();

  JSAMPROW staging = nullptr;
  if (colorFormat != sourceFormat) {
    staging = static_cast<JSAMPROW>(
        (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, size_t(width) * components));
  }
  while (cinfo->output_scanline < cinfo->output_height) {
    const uint32_t y = cinfo->output_scanline;
    JSAMPROW row = staging ? staging : image.GetRowAddress(y);
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return failJpeg(error, "the decoder stopped");
    if (staging) ConvertRow(image.GetRowAddress(y), colorFormat, staging, sourceFormat, width);
  }
  // Neither grey nor RGB has alpha: premultiplying changes nothing.
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

bool kamo_is_jpeg(const uint8_t* bytes, uint32_t count) {
  // Start of image, then any marker: an application segment mostly, though
  // some encoders start with their tables.
  return count >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF && bytes[3] >= 0xC0 && bytes[3] != 0xFF;
}

bool kamo_read_jpeg(KAMOImage& image, RKStream& stream, uint32_t transform, KAMOImageCodecError& error) {
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  JpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.emit_message = onMessage;
  err.error = &error;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = onProgress;
  volatile bool decoded = false;
  if (setjmp(err.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    decoded = decodeJpeg(&cinfo, image, stream, transform, error);
  }
  jpeg_destroy_decompress(&cinfo);
  return decoded;
}
