// Fuzzes one image reader (PNG or JPEG, chosen at build time) with every
// combination of load flags picked by the input's length. A reader must fail
// or hand back an image whose every pixel can be read, and an image it read
// must write as PNG and read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzRequire.h"
#include "gfx/KAMOImage.h"
#include "gfx/KAMOImageCodecs.h"
#include "util/RKByteStream.h"
#include "util/RKMemStream.h"

namespace {

bool readImage(KAMOImage& image, RKStream& stream, uint32_t transform, KAMOImageCodecError& error) {
#if KAMO_FUZZ_JPEG
  return kamo_read_jpeg(image, stream, transform, error);
#else
  return kamo_read_png(image, stream, transform, error);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const uint32_t transform = static_cast<uint32_t>(size % 16);
  RKByteStream stream;
  stream.SetBuffer(const_cast<uint8_t*>(data), uint32_t(size), uint32_t(size));
  KAMOImage image;
  KAMOImageCodecError error;
  if (!readImage(image, stream, transform, error)) {
    REQUIRE(error.text[0] != '\0');
    return 0;
  }
  REQUIRE(image.HasBitmap() || image.GetWidth() * image.GetHeight() == 0);
  // Every pixel of an image up to a million; of a larger one (a small file
  // may declare tens of millions, which would take seconds a run) the first
  // and the last of each row, which still reach both ends of the bitmap.
  volatile uint32_t sum = 0;
  const uint32_t width = image.GetWidth();
  const bool every = uint64_t(width) * image.GetHeight() <= (1u << 20);
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    for (uint32_t x = 0; x < width; x = (every || x + 1 == width) ? x + 1 : width - 1) {
      sum = sum + image.GetColor(x, y);
    }
  }
  // Small images only: the round trip writes and reads every pixel again.
  if (!image.HasBitmap() || image.GetWidth() * image.GetHeight() > 4096) return 0;
  RKMemStream png;
  REQUIRE(image.WritePNG(png));
  png.SetCursor(0);
  KAMOImage back;
  KAMOImageCodecError backError;
  REQUIRE(kamo_read_png(back, png, 0, backError));
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    for (uint32_t x = 0; x < image.GetWidth(); ++x) {
      uint32_t a = image.GetColor(x, y), b = back.GetColor(x, y);
      // A_8 and the RGB formats come back as they were; the 16-bit formats
      // and index images come back as the RGBA they stood for.
      REQUIRE(a == b);
    }
  }
  return 0;
}
