/*
 * Holds one bitmap in memory, either truecolor or 4- or 8-bit indexed with a palette, and provides
 * loading from PNG and JPEG, PNG writing, pixel and palette access, block and scaled copies,
 * drawing, and the script bindings. data_ and palette_ are owned heap blocks, while bitmap_ points
 * either into data_ or at caller memory borrowed by Init(bits, ..., false). Sizes are checked
 * against IsSizeAllowed before anything is allocated. Operations that change the size or format
 * build a second image and Take it, so the old blocks are freed only once the new ones exist, and
 * the source may be this image itself.
 */
#include "gfx/KAMOImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "data/KAMODataBuffer.h"
#include "data/KAMOStream.h"
#include "gfx/KAMOImageCodecs.h"
#include "gfx/KAMOTextureData.h"
#include "script/KAMOLogMgr.h"
#include "util/RKByteStream.h"
#include "util/RKFileReplacer.h"
#include "util/RKFileStream.h"
#include "util/RKHeap.h"
#include "util/RKVfs.h"

using namespace RKColorConv;

namespace {

// This yields whole bytes, so callers handle INDEX_4 on their own, as GetRowSize does, because its
// pixels take half a byte each.
uint32_t bytesPerPixel(uint32_t pixelFormat, uint32_t colorFormat) { return PixelDepth(pixelFormat, colorFormat) / 8; }

bool isKnownFormatPair(uint32_t colorFormat, uint32_t pixelFormat) {
  // Pixel formats up to PIXEL_FMT_INDEX_8 are the accepted ones.
  return colorFormat < TOTAL_COLOR_FORMATS && pixelFormat <= PIXEL_FMT_INDEX_8;
}

// A float made an int without undefined behaviour for NaN or far values.
int32_t toIntClamped(double value) {
  // The negated test also catches NaN, which fails every comparison: NaN and anything at or below
  // -2^30 give -2^30.
  if (!(value > -1073741824.0)) return -1073741824;
  if (value > 1073741824.0) return 1073741824;
  return static_cast<int32_t>(value);
}

void normalize(KAMOIntRect& rect) { rect.Normalize(); }

// Rect ends far outside any image are brought within 2^29, so widths and
// offsets between them never overflow.
constexpr int32_t kFarCoordinate = 1 << 29;
// After clamping, the ends are at most 2^30 apart, which still fits in an int32 width.
void bringNear(KAMOIntRect& rect) {
  for (int32_t* v : {&rect.xMin, &rect.xMax, &rect.yMin, &rect.yMax}) {
    *v = std::clamp(*v, -kFarCoordinate, kFarCoordinate);
  }
}

// r, g, b, a at idx .. idx + 3, each channel * 255 truncated.
uint32_t packedColorArgs(KAMOLuaState& state, int idx, float alpha) {
  // With no colour arguments, a call with alpha 0 packs four zeros, which FillRect takes as a
  // request to clear.
  return PackRGBAf(state.GetFloat(idx, 0.0f), state.GetFloat(idx + 1, 0.0f), state.GetFloat(idx + 2, 0.0f),
                   state.GetFloat(idx + 3, alpha));
}

}  // namespace

// Only the owned blocks are freed; a borrowed bitmap stays with its caller.
KAMOImage::~KAMOImage() { FreeBlocks(); }

// ---------------------------------------------------------------------------
// Sizes and rectangles

bool KAMOImage::IsSizeAllowed(uint64_t width, uint64_t height) {
  // The product is taken in 64 bits, so two large sides cannot wrap into an allowed pixel count.
  return width <= MAX_SIDE && height <= MAX_SIDE && width * height <= MAX_PIXELS;
}

bool KAMOImage::ReportRefusedSize(uint64_t width, uint64_t height, const char* what) {
  // The result is always false, so callers can return the call directly.
  kamo_log(nullptr, KAMOImage_SizeRefused_SFF, what, static_cast<double>(width), static_cast<double>(height));
  return false;
}

uint32_t KAMOImage::NextPow2(uint32_t n) {
  // 0, 1 and exact powers of two come back unchanged. 600 gives 1024, and anything above 2^31
  // gives 0 because the next power does not fit in 32 bits.
  if (n <= 1 || (n & (n - 1)) == 0) return n;
  uint64_t p = 1;
  while (p < n) p <<= 1;
  return p > 0x80000000u ? 0 : static_cast<uint32_t>(p);
}

void KAMOImage::ClipRect(const KAMOIntRect& bounds, KAMOIntRect& rect) {
  // Each end is clamped on its own, so a rect lying wholly outside collapses onto the near edge:
  // with bounds 0..100, the span 150..200 becomes 100..100.
  rect.xMin = std::clamp(rect.xMin, bounds.xMin, bounds.xMax);
  rect.xMax = std::clamp(rect.xMax, bounds.xMin, bounds.xMax);
  rect.yMin = std::clamp(rect.yMin, bounds.yMin, bounds.yMax);
  rect.yMax = std::clamp(rect.yMax, bounds.yMin, bounds.yMax);
}

bool KAMOImage::Intersect(const KAMOIntRect& a, const KAMOIntRect& b, KAMOIntRect& out) {
  out.xMin = std::max(a.xMin, b.xMin);
  out.xMax = std::min(a.xMax, b.xMax);
  out.yMin = std::max(a.yMin, b.yMin);
  out.yMax = std::min(a.yMax, b.yMax);
  // Rects that only touch give a zero-width result and still return true; false only when the ends
  // cross.
  return out.xMin <= out.xMax && out.yMin <= out.yMax;
}

// ---------------------------------------------------------------------------
// Model

void KAMOImage::FreeBlocks() {
  // bitmap_ is only nulled and never freed: when it was borrowed, the memory belongs to the
  // caller, and otherwise it pointed into data_.
  rk_free(data_);
  rk_free(palette_);
  data_ = nullptr;
  palette_ = nullptr;
  bitmap_ = nullptr;
}

void KAMOImage::Clear() {
  FreeBlocks();
  pixelFormat_ = PIXEL_FMT_NONE;
  colorFormat_ = COLOR_FMT_NONE;
  width_ = 0;
  height_ = 0;
}

// The old blocks are dropped but nothing is allocated, so a header with no bitmap is a valid state
// (see Copy and Load).
void KAMOImage::SetHeader(uint32_t width, uint32_t height, uint32_t colorFormat, uint32_t pixelFormat) {
  FreeBlocks();
  width_ = width;
  height_ = height;
  colorFormat_ = colorFormat;
  pixelFormat_ = pixelFormat;
}

// The size is checked again here because SetHeader takes any value. An empty size succeeds with
// bitmap_ left null.
bool KAMOImage::Alloc() {
  FreeBlocks();
  if (!IsSizeAllowed(width_, height_)) return ReportRefusedSize(width_, height_, "allocate");
  if (!isKnownFormatPair(colorFormat_, pixelFormat_)) return false;
  uint64_t size = GetBitmapSize();
  if (size > 0) {
    data_ = static_cast<uint8_t*>(rk_malloc(size));
    if (!data_) return ReportRefusedSize(width_, height_, "out of memory");
    bitmap_ = data_;
  }
  // Only formats with a non-zero palette size get a palette, and it starts zero-filled.
  if (uint32_t paletteSize = GetPaletteSize()) {
    palette_ = static_cast<uint8_t*>(rk_calloc(1, paletteSize));
    if (!palette_) {
      // The pixel block is dropped with the palette, so a failed Alloc never leaves half an image.
      FreeBlocks();
      return ReportRefusedSize(width_, height_, "out of memory");
    }
  }
  return true;
}

bool KAMOImage::Init(uint32_t width, uint32_t height, uint32_t colorFormat, uint32_t pixelFormat) {
  // Both checks run before SetHeader frees anything, so a refused Init leaves the previous image
  // intact; only a failed allocation clears it.
  if (!isKnownFormatPair(colorFormat, pixelFormat)) {
    kamo_log(nullptr, KAMOImage_BadFormat_DD, static_cast<int>(colorFormat), static_cast<int>(pixelFormat));
    return false;
  }
  if (!IsSizeAllowed(width, height)) return ReportRefusedSize(width, height, "init");
  SetHeader(width, height, colorFormat, pixelFormat);
  if (!Alloc()) {
    Clear();
    return false;
  }
  // Pixels start zeroed: transparent in truecolor, palette index 0 in indexed images.
  ClearBitmap();
  return true;
}

bool KAMOImage::Init(const void* bits, uint32_t width, uint32_t height, uint32_t colorFormat, bool copy) {
  if (!isKnownFormatPair(colorFormat, PIXEL_FMT_TRUECOLOR)) {
    kamo_log(nullptr, KAMOImage_BadFormat_DD, static_cast<int>(colorFormat), 0);
    return false;
  }
  if (!IsSizeAllowed(width, height)) return ReportRefusedSize(width, height, "init");
  // Null bits give an empty image and true.
  Clear();
  if (!bits) return true;
  SetHeader(width, height, colorFormat, PIXEL_FMT_TRUECOLOR);
  // Without a copy the image reads and writes the caller's memory, which FreeBlocks never frees;
  // the caller keeps it alive for as long as the image uses it.
  if (!copy) {
    bitmap_ = static_cast<uint8_t*>(const_cast<void*>(bits));
    return true;
  }
  if (!Alloc()) {
    Clear();
    return false;
  }
  // bitmap_ is null for a zero-sized image, so nothing is copied then.
  if (bitmap_) std::memcpy(bitmap_, bits, GetBitmapSize());
  return true;
}

void KAMOImage::ClearBitmap() {
  if (bitmap_) std::memset(bitmap_, 0, GetBitmapSize());
}

void KAMOImage::Take(KAMOImage& other) {
  if (&other == this) return;
  FreeBlocks();
  pixelFormat_ = other.pixelFormat_;
  colorFormat_ = other.colorFormat_;
  width_ = other.width_;
  height_ = other.height_;
  data_ = other.data_;
  palette_ = other.palette_;
  bitmap_ = other.bitmap_;
  // Nulling the other image's pointers before its Clear keeps the moved blocks from being freed; a
  // borrowed bitmap moves along as well.
  other.data_ = other.palette_ = other.bitmap_ = nullptr;
  other.Clear();
}

void KAMOImage::Copy(const KAMOImage& other) {
  if (&other == this) return;
  // A source without pixels, such as a header kept after an unsupported read, passes on only its
  // size and formats.
  if (!other.HasBitmap()) {
    SetHeader(other.width_, other.height_, other.colorFormat_, other.pixelFormat_);
    return;
  }
  // Init allocates owned blocks, so a borrowed source ends up copied into memory this image owns.
  if (!Init(other.width_, other.height_, other.colorFormat_, other.pixelFormat_)) return;
  std::memcpy(bitmap_, other.bitmap_, GetBitmapSize());
  if (palette_ && other.palette_) std::memcpy(palette_, other.palette_, GetPaletteSize());
}

uint32_t KAMOImage::GetRowSize() const {
  // Two pixels share a byte, rounded up: a width of 5 needs 3 bytes.
  if (pixelFormat_ == PIXEL_FMT_INDEX_4) return (width_ + 1) / 2;
  return bytesPerPixel(pixelFormat_, colorFormat_) * width_;
}

KAMOIntRect KAMOImage::GetRect() const {
  KAMOIntRect rect;
  rect.Init(0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_));
  return rect;
}

bool KAMOImage::IsPow2() const { return NextPow2(width_) == width_ && NextPow2(height_) == height_; }

uint32_t KAMOImage::GetSubImageSize(const KAMOIntRect& rect) const {
  // Both spans are absolute 64-bit differences, so a reversed rect gives the same size. For 32-bit
  // pixels, a 10x3 rect gives 3 * (320 / 8) = 120 bytes.
  uint64_t w = std::abs(int64_t(rect.xMax) - rect.xMin);
  uint64_t h = std::abs(int64_t(rect.yMax) - rect.yMin);
  return static_cast<uint32_t>(h * ((PixelDepth(pixelFormat_, colorFormat_) * w) / 8));
}

uint32_t KAMOImage::GetPixel(uint32_t x, uint32_t y) const {
  if (!bitmap_ || x >= width_ || y >= height_) return 0;
  const uint8_t* row = GetRowAddress(y);
  // Even x lives in the low nibble and odd x in the high one: x = 3 reads the high nibble of byte
  // 1.
  if (pixelFormat_ == PIXEL_FMT_INDEX_4) return (x & 1) ? row[x >> 1] >> 4 : row[x >> 1] & 0x0F;
  uint32_t bytes = bytesPerPixel(pixelFormat_, colorFormat_);
  // The offset is formed in 64 bits so that wide rows cannot overflow it.
  return ReadPixel(row + uint64_t(x) * bytes, bytes);
}

void KAMOImage::SetPixel(uint32_t x, uint32_t y, uint32_t value) {
  if (!bitmap_ || x >= width_ || y >= height_) return;
  uint8_t* row = GetRowAddress(y);
  if (pixelFormat_ == PIXEL_FMT_INDEX_4) {
    uint8_t& byte = row[x >> 1];
    // The neighbouring nibble is kept, and the value is masked to 4 bits.
    byte = (x & 1) ? static_cast<uint8_t>((byte & 0x0F) | (value & 0x0F) << 4)
                   : static_cast<uint8_t>((byte & 0xF0) | (value & 0x0F));
    return;
  }
  uint32_t bytes = bytesPerPixel(pixelFormat_, colorFormat_);
  WritePixel(row + uint64_t(x) * bytes, value, bytes);
}

uint32_t KAMOImage::GetColor(uint32_t x, uint32_t y) const {
  if (!bitmap_) return 0;
  // Indexed pixels resolve through the palette; any other pixel format yields 0.
  switch (pixelFormat_) {
    case PIXEL_FMT_TRUECOLOR:
      return ToRGBA(GetPixel(x, y), colorFormat_);
    case PIXEL_FMT_INDEX_4:
    case PIXEL_FMT_INDEX_8:
      return GetPaletteColor(GetPixel(x, y));
  }
  return 0;
}

uint32_t KAMOImage::GetPaletteColor(uint32_t index) const {
  // The index is bounded by the palette length of the pixel format, and each entry takes
  // BytesPerColor bytes.
  if (!palette_ || index >= PaletteCount(pixelFormat_)) return 0;
  return ReadRGBA(palette_ + index * BytesPerColor(colorFormat_), colorFormat_);
}

void KAMOImage::SetPaletteColor(uint32_t index, uint32_t rgba) {
  if (!palette_ || index >= PaletteCount(pixelFormat_)) return;
  uint32_t bytes = BytesPerColor(colorFormat_);
  WritePixel(palette_ + index * bytes, FromRGBA(rgba, colorFormat_), bytes);
}

// ---------------------------------------------------------------------------
// Files

bool KAMOImage::Load(const char* filename, uint32_t transform) {
  // Clearing first means a failed open leaves an empty image rather than the old one.
  Clear();
  RKFileStream file;
  if (!filename || !file.OpenRead(filename)) {
    kamo_log(nullptr, KAMO_CouldNotOpenFile_S, filename ? filename : "");
    return false;
  }
  return Load(file, transform, filename);
}

bool KAMOImage::Load(const void* bytes, uint32_t size, uint32_t transform, const char* sourceName) {
  RKByteStream stream;
  // The bytes are read in place, not copied, so they must stay valid for the whole call.
  stream.SetBuffer(const_cast<void*>(bytes), size, size);
  return Load(stream, transform, sourceName);
}

bool KAMOImage::Load(RKStream& stream, uint32_t transform, const char* sourceName) {
  Clear();
  // Long enough for a PowerVR header, which only a texture keeps.
  uint8_t signature[KAMOTextureData::HEADER_SIZE];
  // count can be shorter than the buffer for a short stream, and each signature test is given only
  // the bytes actually read.
  uint32_t count = stream.PeekBytes(signature, sizeof signature);
  KAMOImageCodecError error;
  bool loaded = false;
  if (kamo_is_png(signature, count)) {
    loaded = kamo_read_png(*this, stream, transform, error);
  } else if (kamo_is_jpeg(signature, count)) {
    loaded = kamo_read_jpeg(*this, stream, transform, error);
  } else if (KAMOTextureData::IsPowerVR(signature, count)) {
    // PowerVR data is recognised only so that the log says why it was refused.
    std::snprintf(error.text, sizeof error.text, "PowerVR data, which a texture keeps but an image cannot hold");
  } else {
    std::snprintf(error.text, sizeof error.text, "neither a PNG, a JPEG nor PowerVR data");
  }
  if (!loaded) {
    // A file of a kind that is read but not supported keeps its size.
    if (error.keepSize) {
      // The codec has already stored the size; SetHeader keeps it while dropping the blocks and
      // formats.
      SetHeader(width_, height_, COLOR_FMT_NONE, PIXEL_FMT_NONE);
    } else {
      Clear();
    }
    kamo_log(nullptr, KAMOImage_ReadError_SS, sourceName ? sourceName : "", error.text);
  }
  return loaded;
}

bool KAMOImage::WritePNG(RKStream& stream, const char* targetName) const {
  KAMOImageCodecError error;
  if (kamo_write_png(*this, stream, error)) return true;
  kamo_log(nullptr, KAMOImage_WriteError_SS, targetName ? targetName : "", error.text);
  return false;
}

bool KAMOImage::WritePNG(const char* filename) const {
  if (!filename) filename = "";
  // An existing file is replaced only by a complete new one.
  RKFileReplacer replacer;
  std::string failure;
  if (!replacer.Begin(filename, failure, true)) {
    kamo_log(nullptr, KAMO_CouldNotOpenFile_S, filename);
    kamo_log(nullptr, KAMOImage_WriteError_SS, filename, failure.c_str());
    return false;
  }
  // When the write fails, Commit is never reached.
  if (!WritePNG(replacer.Stream(), filename)) return false;
  if (replacer.Commit(failure)) return true;
  kamo_log(nullptr, KAMOImage_WriteError_SS, filename, failure.c_str());
  return false;
}

// ---------------------------------------------------------------------------
// Operations

void KAMOImage::CopyBits(const KAMOImage& src, int32_t srcX, int32_t srcY, int32_t destX, int32_t destY, int32_t width,
                         int32_t height) {
  if (!bitmap_ || !src.bitmap_) return;
  // Between formats, pixel by pixel through packed RGBA into a truecolor
  // image; an index image takes only its own format.
  const bool converting = src.pixelFormat_ != pixelFormat_ || src.colorFormat_ != colorFormat_;
  // Converting writes packed RGBA, so only a truecolor destination can take it.
  if (converting && pixelFormat_ != PIXEL_FMT_TRUECOLOR) return;
  // A copy in whole bytes cannot start in the middle of a byte, so same-format INDEX_4 is refused.
  if (!converting && pixelFormat_ == PIXEL_FMT_INDEX_4) return;
  // 64-bit copies keep the shifts and the clips below from overflowing.
  int64_t sx = srcX, sy = srcY, dx = destX, dy = destY, w = width, h = height;
  // Negative origins move both origins forward and shrink the block.
  if (sx < 0) {
    dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  if (dx < 0) {
    sx -= dx;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    h += dy;
    dy = 0;
  }
  // The block is trimmed to both images' far edges: a 50-wide source with sx 40 allows at most 10
  // columns.
  w = std::min({w, int64_t(src.width_) - sx, int64_t(width_) - dx});
  h = std::min({h, int64_t(src.height_) - sy, int64_t(height_) - dy});
  if (w <= 0 || h <= 0) return;
  if (converting) {
    for (int64_t row = 0; row < h; ++row) {
      for (int64_t col = 0; col < w; ++col) {
        // GetColor reads the source as packed RGBA, and SetTrueColorPixel converts that into this
        // image's colour format.
        SetTrueColorPixel(int32_t(dx + col), int32_t(dy + row), src.GetColor(uint32_t(sx + col), uint32_t(sy + row)));
      }
    }
    return;
  }
  uint32_t bytes = bytesPerPixel(pixelFormat_, colorFormat_);
  for (int64_t row = 0; row < h; ++row) {
    // memmove, because source and destination rows may overlap when the source is this image.
    std::memmove(GetRowAddress(static_cast<uint32_t>(dy + row)) + dx * bytes,
                 src.GetRowAddress(static_cast<uint32_t>(sy + row)) + sx * bytes, static_cast<size_t>(w * bytes));
  }
}

void KAMOImage::SetTrueColorPixel(int32_t x, int32_t y, uint32_t rgba) {
  // Negative coordinates are dropped here, before the cast to unsigned; SetPixel drops those past
  // the far edges.
  if (pixelFormat_ != PIXEL_FMT_TRUECOLOR || x < 0 || y < 0) return;
  SetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y), FromRGBA(rgba, colorFormat_));
}

void KAMOImage::CopyRect(const KAMOImage& src, KAMOIntRect srcRect, KAMOIntRect destRect, uint32_t filter) {
  if (!bitmap_ || !src.bitmap_) return;
  // Ends are brought near before any width is formed, so widths cannot overflow.
  bringNear(srcRect);
  bringNear(destRect);
  // A flip occurs when exactly one of the two rects runs backwards; when both are reversed they
  // cancel out.
  const bool flipX = (srcRect.xMax < srcRect.xMin) != (destRect.xMax < destRect.xMin);
  const bool flipY = (srcRect.yMax < srcRect.yMin) != (destRect.yMax < destRect.yMin);
  normalize(srcRect);
  normalize(destRect);

  // Same format, same size and no flip reduce to a block copy, and CopyBits clips on its own.
  if (!flipX && !flipY && src.pixelFormat_ == pixelFormat_ && src.colorFormat_ == colorFormat_ &&
      srcRect.Width() == destRect.Width() && srcRect.Height() == destRect.Height() &&
      pixelFormat_ != PIXEL_FMT_INDEX_4) {
    CopyBits(src, srcRect.xMin, srcRect.yMin, destRect.xMin, destRect.yMin, srcRect.Width(), srcRect.Height());
    return;
  }
  const KAMOIntRect srcBounds = src.GetRect(), destBounds = GetRect();
  // A rect lying wholly off its image is rejected before any ratio is formed.
  if (srcRect.xMin > srcBounds.xMax || srcRect.xMax < 0 || srcRect.yMin > srcBounds.yMax || srcRect.yMax < 0) return;
  if (destRect.xMin > destBounds.xMax || destRect.xMax < 0 || destRect.yMin > destBounds.yMax || destRect.yMax < 0) {
    return;
  }
  // clip rects are each rect cut to its own image; the req rects start as the full rects and are
  // shrunk by the clipping on the other side.
  KAMOIntRect clipSrc = srcRect, clipDest = destRect;
  ClipRect(srcBounds, clipSrc);
  ClipRect(destBounds, clipDest);
  KAMOIntRect reqSrc = srcRect, reqDest = destRect;

  // Clipping one side shrinks the other in proportion.
  auto shrink = [](int32_t clipMin, int32_t clipLen, int32_t fullMin, int32_t fullLen, int32_t otherMin,
                   int32_t otherMax, int32_t otherLen, bool flip, int32_t& outMin, int32_t& outMax) -> bool {
    // A zero-length side, or a ratio of 1 or more (nothing clipped), leaves the output ends as
    // they were.
    if (fullLen == 0) return true;
    double r = double(clipLen) / double(fullLen);
    if (!(r < 1.0)) return true;
    // A ratio of 0 means that side was clipped away entirely, and the whole copy is abandoned.
    if (r <= 0.0) return false;  // clipped away entirely
    int32_t off = toIntClamped(std::floor(double(clipMin - fullMin) / r));
    int32_t len = toIntClamped(std::floor(double(otherLen) * r));
    // Flipped, the kept span is measured back from the other rect's far end instead of forward
    // from its start.
    if (flip) {
      outMin = otherMax - off - len;
      outMax = otherMax - off;
    } else {
      outMin = otherMin + off;
      outMax = otherMin + off + len;
    }
    return true;
  };
  if (!shrink(clipSrc.xMin, clipSrc.Width(), srcRect.xMin, srcRect.Width(), destRect.xMin, destRect.xMax,
              destRect.Width(), flipX, reqDest.xMin, reqDest.xMax) ||
      !shrink(clipSrc.yMin, clipSrc.Height(), srcRect.yMin, srcRect.Height(), destRect.yMin, destRect.yMax,
              reqDest.Height(), flipY, reqDest.yMin, reqDest.yMax) ||
      !shrink(clipDest.xMin, clipDest.Width(), destRect.xMin, destRect.Width(), srcRect.xMin, srcRect.xMax,
              srcRect.Width(), flipX, reqSrc.xMin, reqSrc.xMax) ||
      !shrink(clipDest.yMin, clipDest.Height(), destRect.yMin, destRect.Height(), srcRect.yMin, srcRect.yMax,
              reqSrc.Height(), flipY, reqSrc.yMin, reqSrc.yMax)) {
    return;
  }
  KAMOIntRect srcFinal, destFinal;
  // The final rects are the clipped ones cut down to what the other side still asks for.
  if (!Intersect(clipSrc, reqSrc, srcFinal) || !Intersect(clipDest, reqDest, destFinal)) return;
  const int32_t W = destFinal.Width(), H = destFinal.Height();
  if (W <= 0 || H <= 0) return;
  // The step is source pixels per destination pixel: 100 source columns into 50 give 2.0.
  float xStep = float(srcFinal.Width()) / float(W);
  float yStep = float(srcFinal.Height()) / float(H);
  // A flipped walk starts one step inside the far edge, so a mirror at scale
  // 1 maps the last column onto the first.
  float sxStart = float(srcFinal.xMin), sy = float(srcFinal.yMin);
  if (flipX) {
    xStep = -xStep;
    // For srcFinal 0..4 at step 1, the flipped walk starts at 3 and samples 3, 2, 1, 0.
    sxStart = float(srcFinal.xMax) + xStep;
  }
  if (flipY) {
    yStep = -yStep;
    sy = float(srcFinal.yMax) + yStep;
  }
  const int32_t lastX = int32_t(src.width_) - 1, lastY = int32_t(src.height_) - 1;
  for (int32_t dy = destFinal.yMin; dy < destFinal.yMin + H; ++dy, sy += yStep) {
    float sx = sxStart;
    for (int32_t dx = destFinal.xMin; dx < destFinal.xMin + W; ++dx, sx += xStep) {
      // Sample positions are clamped to the source. The neighbour at x0 + 1 is clamped to the last
      // column, so edge samples repeat the edge pixel.
      int32_t x0 = std::clamp(toIntClamped(std::floor(sx)), 0, lastX);
      int32_t y0 = std::clamp(toIntClamped(std::floor(sy)), 0, lastY);
      int32_t x1 = std::min(x0 + 1, lastX), y1 = std::min(y0 + 1, lastY);
      // The fractional position becomes a weight from 0 to 255.
      uint8_t xt = static_cast<uint8_t>(std::clamp((sx - float(x0)) * 255.0f, 0.0f, 255.0f));
      uint8_t yt = static_cast<uint8_t>(std::clamp((sy - float(y0)) * 255.0f, 0.0f, 255.0f));
      uint32_t c00 = src.GetColor(x0, y0), c10 = src.GetColor(x1, y0);
      uint32_t c01 = src.GetColor(x0, y1), c11 = src.GetColor(x1, y1);
      // Any filter other than FILTER_LINEAR picks one of the four samples.
      uint32_t color =
          filter == FILTER_LINEAR ? BilerpFixed(c00, c10, c01, c11, xt, yt) : NearestOf4(c00, c10, c01, c11, xt, yt);
      // This path writes only through SetTrueColorPixel, so an indexed destination receives
      // nothing from it.
      SetTrueColorPixel(dx, dy, color);
    }
  }
}

bool KAMOImage::ResizeCanvas(const KAMOImage& src, KAMOIntRect rect) {
  if (!src.bitmap_) return false;
  // The rect may reach past the source on any side. For a 100-wide source and xMin -10, xMax 90:
  // destX 10, srcX 0, count min(100, 90) = 90.
  normalize(rect);
  int64_t newWidth = int64_t(rect.xMax) - rect.xMin, newHeight = int64_t(rect.yMax) - rect.yMin;
  if (!IsSizeAllowed(newWidth, newHeight)) return ReportRefusedSize(newWidth, newHeight, "resize canvas");
  KAMOImage canvas;
  if (!canvas.Init(uint32_t(newWidth), uint32_t(newHeight), src.colorFormat_, src.pixelFormat_)) return false;
  const int64_t destX = std::max<int64_t>(0, -int64_t(rect.xMin));
  const int64_t srcX = std::max<int64_t>(0, rect.xMin);
  const int64_t count = std::min(int64_t(src.width_) - srcX, newWidth - destX);
  const uint32_t bytes = bytesPerPixel(src.pixelFormat_, src.colorFormat_);
  for (int64_t row = 0; row < newHeight && count > 0; ++row) {
    int64_t srcRow = row + rect.yMin;
    // Canvas rows with no source row stay as Init cleared them.
    if (srcRow < 0 || srcRow >= src.height_) continue;
    if (src.pixelFormat_ == PIXEL_FMT_INDEX_4) {
      // Nibbles move one by one.
      for (int64_t i = 0; i < count; ++i) {
        canvas.SetPixel(uint32_t(destX + i), uint32_t(row), src.GetPixel(uint32_t(srcX + i), uint32_t(srcRow)));
      }
    } else {
      std::memcpy(canvas.GetRowAddress(uint32_t(row)) + destX * bytes,
                  src.GetRowAddress(uint32_t(srcRow)) + srcX * bytes, size_t(count * bytes));
    }
  }
  if (canvas.palette_ && src.palette_) std::memcpy(canvas.palette_, src.palette_, canvas.GetPaletteSize());
  // The canvas is complete before Take frees the old blocks, so src may be this image.
  Take(canvas);
  return true;
}

bool KAMOImage::PadToPow2(const KAMOImage& src) {
  if (!IsSizeAllowed(src.width_, src.height_)) return false;
  KAMOIntRect rect;
  // A 300x200 image becomes 512x256, with the source at the top left.
  rect.Init(0, 0, int32_t(NextPow2(src.width_)), int32_t(NextPow2(src.height_)));
  return ResizeCanvas(src, rect);
}

bool KAMOImage::Bisect() {
  if (width_ == 0 || height_ == 0 || (width_ == 1 && height_ == 1) || !bitmap_) return false;
  // A side of 1 stays 1: a 5x1 image becomes 2x1, averaging columns 0-1 and 2-3, and the odd last
  // column is dropped.
  const uint32_t halfWidth = width_ > 1 ? width_ / 2 : 1;
  const uint32_t halfHeight = height_ > 1 ? height_ / 2 : 1;
  KAMOImage half;
  if (!half.Init(halfWidth, halfHeight, colorFormat_, pixelFormat_)) return false;
  if (pixelFormat_ == PIXEL_FMT_TRUECOLOR) {
    for (uint32_t y = 0; y < halfHeight; ++y) {
      for (uint32_t x = 0; x < halfWidth; ++x) {
        uint32_t color;
        if (width_ >= 2 && height_ >= 2) {
          color = Average(GetColor(2 * x, 2 * y), GetColor(2 * x + 1, 2 * y), GetColor(2 * x, 2 * y + 1),
                          GetColor(2 * x + 1, 2 * y + 1));
        } else if (height_ == 1) {
          color = Average(GetColor(2 * x, 0), GetColor(2 * x + 1, 0));
        } else {
          color = Average(GetColor(0, 2 * y), GetColor(0, 2 * y + 1));
        }
        // The averaged packed RGBA is converted back into the image's colour format.
        half.SetPixel(x, y, FromRGBA(color, colorFormat_));
      }
    }
  }
  Take(half);
  return true;
}

void KAMOImage::BleedRect(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax) {
  if (!bitmap_ || pixelFormat_ == PIXEL_FMT_INDEX_4) return;
  const int32_t width = int32_t(width_), height = int32_t(height_);
  // The rect is clamped to the image before anything is read.
  xMin = std::max(xMin, 0);
  yMin = std::max(yMin, 0);
  xMax = std::min(xMax, width);
  yMax = std::min(yMax, height);
  if (xMin >= xMax || yMin >= yMax || xMin >= width || yMin >= height) return;
  for (int32_t y = yMin; y < yMax; ++y) {
    // Columns are bled first, then the rows copy a span that includes those new pixels, so the
    // corners fill too. For xMin 2, xMax 5 in a width of 10, columns 1 and 5 are written, and rows
    // then copy x 1..5.
    if (xMin > 0) SetPixel(xMin - 1, y, GetPixel(xMin, y));
    if (xMax < width) SetPixel(xMax, y, GetPixel(xMax - 1, y));
  }
  const uint32_t bytes = bytesPerPixel(pixelFormat_, colorFormat_);
  const int32_t from = std::max(xMin - 1, 0), to = std::min(xMax + 1, width);
  const size_t span = size_t(to - from) * bytes;
  if (yMin > 0) std::memcpy(GetRowAddress(yMin - 1) + from * bytes, GetRowAddress(yMin) + from * bytes, span);
  if (yMax < height) std::memcpy(GetRowAddress(yMax) + from * bytes, GetRowAddress(yMax - 1) + from * bytes, span);
}

void KAMOImage::ClearRect(KAMOIntRect rect) {
  if (!bitmap_) return;
  normalize(rect);
  ClipRect(GetRect(), rect);
  // Nibbles are cleared one at a time; other formats clear whole rows with memset. Zero means
  // palette index 0 in an indexed image.
  if (pixelFormat_ == PIXEL_FMT_INDEX_4) {
    for (int32_t y = rect.yMin; y < rect.yMax; ++y) {
      for (int32_t x = rect.xMin; x < rect.xMax; ++x) SetPixel(x, y, 0);
    }
    return;
  }
  const uint32_t bytes = bytesPerPixel(pixelFormat_, colorFormat_);
  for (int32_t y = rect.yMin; y < rect.yMax; ++y) {
    std::memset(GetRowAddress(y) + size_t(rect.xMin) * bytes, 0, size_t(rect.Width()) * bytes);
  }
}

void KAMOImage::FillRect(KAMOIntRect rect, uint32_t rgba) {
  // Only a colour of 0 works on indexed images, by clearing; any other colour needs truecolor.
  if (rgba == 0) {
    ClearRect(rect);
    return;
  }
  if (!bitmap_ || pixelFormat_ != PIXEL_FMT_TRUECOLOR) return;
  normalize(rect);
  ClipRect(GetRect(), rect);
  // The colour is converted once and written raw to every pixel.
  const uint32_t value = FromRGBA(rgba, colorFormat_);
  for (int32_t y = rect.yMin; y < rect.yMax; ++y) {
    for (int32_t x = rect.xMin; x < rect.xMax; ++x) SetPixel(x, y, value);
  }
}

void KAMOImage::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgba) {
  if (!bitmap_ || pixelFormat_ != PIXEL_FMT_TRUECOLOR) return;
  // Bresenham in 64 bits: end points may lie far outside the image.
  int64_t x = x0, y = y0;
  const int64_t dx = std::abs(int64_t(x1) - x0), dy = -std::abs(int64_t(y1) - y0);
  const int64_t stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
  // For (0,0) to (3,1): dx 3, dy -1, err 2; the loop plots (0,0), (1,0), (2,1), (3,1). Points off
  // the image are skipped, but the walk continues.
  int64_t err = dx + dy;
  for (;;) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) SetTrueColorPixel(int32_t(x), int32_t(y), rgba);
    if (x == x1 && y == y1) break;
    int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += stepX;
    }
    if (e2 <= dx) {
      err += dx;
      y += stepY;
    }
  }
}

void KAMOImage::FillCircle(float x, float y, float radius, uint32_t rgba) {
  // The cast truncates toward zero, so a centre of 2.7 becomes 2.
  const int32_t cx = toIntClamped(x), cy = toIntClamped(y);
  // A radius past the largest side draws what a radius of that side would.
  const int32_t r = std::min(toIntClamped(radius), int32_t(MAX_SIDE) * 2);
  // The two axis lines are drawn before the loop; a radius of 0 gives a single pixel.
  DrawLine(cx, cy - r, cx, cy + r, rgba);
  DrawLine(cx - r, cy, cx + r, cy, rgba);
  if (r < 1) return;
  // Midpoint circle: each step fills four horizontal spans mirrored across the octants. For r 2,
  // rows cy±2 are filled over cx±1 and rows cy±1 over cx±2, besides the axis lines.
  int32_t d = 1 - r, ddx = 1, ddy = -2 * r, px = 0, py = r;
  while (px < py) {
    if (d >= 0) {
      --py;
      ddy += 2;
      d += ddy;
    }
    ++px;
    ddx += 2;
    d += ddx;
    DrawLine(cx - px, cy + py, cx + px, cy + py, rgba);
    DrawLine(cx - px, cy - py, cx + px, cy - py, rgba);
    DrawLine(cx - py, cy + px, cx + py, cy + px, rgba);
    DrawLine(cx - py, cy - px, cx + py, cy - px, rgba);
  }
}

bool KAMOImage::ConvertColors(const KAMOImage& src, uint32_t colorFormat) {
  if (!src.bitmap_) return false;
  if (colorFormat == src.colorFormat_) {
    Copy(src);
    return true;
  }
  KAMOImage converted;
  // Indexed images keep their pixel indices and get their palette converted; truecolor converts
  // every pixel.
  if (!converted.Init(src.width_, src.height_, colorFormat, src.pixelFormat_)) return false;
  if (src.pixelFormat_ == PIXEL_FMT_TRUECOLOR) {
    // Row by row: one run of width x height pixels could pass 2^32.
    for (uint32_t y = 0; y < src.height_; ++y) {
      ConvertRow(converted.GetRowAddress(y), colorFormat, src.GetRowAddress(y), src.colorFormat_, src.width_);
    }
  } else {
    std::memcpy(converted.bitmap_, src.bitmap_, src.GetBitmapSize());
    ConvertRow(converted.palette_, colorFormat, src.palette_, src.colorFormat_, PaletteCount(src.pixelFormat_));
  }
  // The converted image is complete before Take, so src may be this image.
  Take(converted);
  return true;
}

void KAMOImage::ConvertToGrayScale() {
  if (!bitmap_ || pixelFormat_ != PIXEL_FMT_TRUECOLOR) return;
  for (uint32_t y = 0; y < height_; ++y) {
    for (uint32_t x = 0; x < width_; ++x) {
      float c[4];
      UnpackRGBAf(c, GetColor(x, y));
      // The three weights add to 0.99, so white turns to grey 0.99, which packs to 252.
      float grey = 0.71f * c[1] + 0.21f * c[0] + 0.07f * c[2];
      SetPixel(x, y, FromRGBA(PackRGBAf(grey, grey, grey, c[3]), colorFormat_));
    }
  }
}

bool KAMOImage::Compare(const KAMOImage& other) const {
  // Images of different sizes never match. Images of equal size are compared by their colour
  // histograms, not pixel by pixel.
  if (width_ != other.width_ || height_ != other.height_) return false;
  auto histogram = [](const KAMOImage& image, float bins[4][4]) {
    for (int c = 0; c < 4; ++c) std::fill(bins[c], bins[c] + 4, 0.0f);
    for (uint32_t y = 0; y < image.height_; ++y) {
      for (uint32_t x = 0; x < image.width_; ++x) {
        float channels[4];
        UnpackRGBAf(channels, image.GetColor(x, y));
        for (int c = 0; c < 4; ++c) {
          // Each channel falls into one of four bins: 0.6 gives v 1.4 and bin 1, anything at 0.25
          // or below gives bin 0, and 1.0 gives bin 3.
          float v = 4.0f * channels[c] - 1.0f;
          int bin = v <= 0.0f ? 0 : std::min(int(v), 3);
          bins[c][bin] += 1.0f;
        }
      }
    }
  };
  float mine[4][4], theirs[4][4];
  histogram(*this, mine);
  histogram(other, theirs);
  // Counts become fractions of the pixel count, and the 16 differences must add up to less than
  // 0.02. Two empty images match.
  const float pixels = float(uint64_t(width_) * height_);
  if (pixels == 0.0f) return true;
  float sum = 0.0f;
  for (int c = 0; c < 4; ++c) {
    for (int b = 0; b < 4; ++b) sum += std::fabs(mine[c][b] / pixels - theirs[c][b] / pixels);
  }
  return sum < 0.02f;
}

// ---------------------------------------------------------------------------
// Script interface

void KAMOImage::RegisterClassTable(KAMOLuaState& state) {
  state.SetFields({
      {"FILTER_LINEAR", FILTER_LINEAR},
      {"FILTER_NEAREST", FILTER_NEAREST},
      {"POW_TWO", POW_TWO},
      {"QUANTIZE", QUANTIZE},
      {"TRUECOLOR", TRUECOLOR},
      {"PREMULTIPLY_ALPHA", PREMULTIPLY_ALPHA},
      {"PIXEL_FMT_TRUECOLOR", PIXEL_FMT_TRUECOLOR},
      {"PIXEL_FMT_INDEX_4", PIXEL_FMT_INDEX_4},
      {"PIXEL_FMT_INDEX_8", PIXEL_FMT_INDEX_8},
      {"COLOR_FMT_A_8", COLOR_FMT_A_8},
      {"COLOR_FMT_RGB_888", COLOR_FMT_RGB_888},
      {"COLOR_FMT_RGB_565", COLOR_FMT_RGB_565},
      {"COLOR_FMT_RGBA_5551", COLOR_FMT_RGBA_5551},
      {"COLOR_FMT_RGBA_4444", COLOR_FMT_RGBA_4444},
      {"COLOR_FMT_RGBA_8888", COLOR_FMT_RGBA_8888},
  });
}

void KAMOImage::RegisterInstanceMethods(KAMOLuaState& state) {
  // The base methods are registered first, so these names are set after them.
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"bleedRect", &_bleedRect},
      {"compare", &_compare},
      {"convertColors", &_convertColors},
      {"copy", &_copy},
      {"copyBits", &_copyBits},
      {"copyRect", &_copyRect},
      {"fillCircle", &_fillCircle},
      {"fillRect", &_fillRect},
      {"getColor32", &_getColor32},
      {"getFormat", &_getFormat},
      {"getRGBA", &_getRGBA},
      {"getSize", &_getSize},
      {"init", &_init},
      {"load", &_load},
      {"loadFromBuffer", &_loadFromBuffer},
      {"padToPow2", &_padToPow2},
      {"resize", &_resize},
      {"resizeCanvas", &_resizeCanvas},
      {"setColor32", &_setColor32},
      {"setRGBA", &_setRGBA},
      {"writePNG", &_writePNG},
      {"convertToGrayScale", &_convertToGrayScale},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// bleedRect(xMin, yMin, xMax, yMax): repeats the rect's edge pixels one pixel outward
int KAMOImage::_bleedRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "U")
  self->BleedRect(state.GetInt(2, 0), state.GetInt(3, 0), state.GetInt(4, 0), state.GetInt(5, 0));
  return 0;
}

// compare(other) -> whether the two colour histograms nearly match
int KAMOImage::_compare(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "UU")
  KAMOImage* other = state.GetObject<KAMOImage>(2, true);
  // Nothing is returned when the argument is not an image.
  if (!other) return 0;
  state.PushBoolean(self->Compare(*other));
  return 1;
}

// convertColors(colorFormat) -> a new image in that colour format
int KAMOImage::_convertColors(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "UN")
  KAMOImage* image = new KAMOImage();
  uint32_t format = state.GetU32(2, COLOR_FMT_RGBA_8888);
  if (format < TOTAL_COLOR_FORMATS) {
    image->ConvertColors(*self, format);
  } else {
    kamo_log(&state, KAMOImage_BadFormat_DD, static_cast<int>(format), static_cast<int>(self->GetPixelFormat()));
  }
  image->PushUserdata(state);
  return 1;
}

// copy() -> a new image with the same pixels
int KAMOImage::_copy(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "U")
  KAMOImage* image = new KAMOImage();
  image->Copy(*self);
  image->PushUserdata(state);
  return 1;
}

// copyBits(source, srcX, srcY, destX, destY, width, height): a block copy between images of one format
int KAMOImage::_copyBits(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "UUNNNNNN")
  KAMOImage* source = state.GetObject<KAMOImage>(2, true);
  if (!source) return 0;
  self->CopyBits(*source, state.GetInt(3, 0), state.GetInt(4, 0), state.GetInt(5, 0), state.GetInt(6, 0),
                 state.GetInt(7, 0), state.GetInt(8, 0));
  return 0;
}

// copyRect(source, xMin, yMin, xMax, yMax, destXMin, destYMin[, destXMax, destYMax[, filter]]):
// scaled, flipped and clipped copy
int KAMOImage::_copyRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "UUNNNNNN")
  KAMOImage* source = state.GetObject<KAMOImage>(2, true);
  if (!source) return 0;
  KAMOIntRect srcRect, destRect;
  srcRect.Init(state.GetInt(3, 0), state.GetInt(4, 0), state.GetInt(5, 0), state.GetInt(6, 0));
  int32_t destX = state.GetInt(7, 0), destY = state.GetInt(8, 0);
  // A destination end that is not given is the start plus the source extent: source 10..40 with
  // destX 5 gives 35, clamped to ±2^29.
  auto plusExtent = [](int32_t from, int32_t a, int32_t b) {
    return int32_t(std::clamp<int64_t>(from + std::abs(int64_t(b) - a), -kFarCoordinate, kFarCoordinate));
  };
  destRect.Init(destX, destY, state.GetInt(9, plusExtent(destX, srcRect.xMin, srcRect.xMax)),
                state.GetInt(10, plusExtent(destY, srcRect.yMin, srcRect.yMax)));
  self->CopyRect(*source, srcRect, destRect, state.GetU32(11, FILTER_LINEAR));
  return 0;
}

// fillCircle(x, y, radius, r, g, b, a)
int KAMOImage::_fillCircle(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "UNNN")
  self->FillCircle(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f),
                   packedColorArgs(state, 5, 0.0f));
  return 0;
}

// fillRect(xMin, yMin, xMax, yMax, r, g, b, a): no colour clears
int KAMOImage::_fillRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "UNNNN")
  KAMOIntRect rect;
  rect.Init(state.GetInt(2, 0), state.GetInt(3, 0), state.GetInt(4, 0), state.GetInt(5, 0));
  self->FillRect(rect, packedColorArgs(state, 6, 0.0f));
  return 0;
}

// getColor32(x, y) -> the packed RGBA colour, red in the low byte
int KAMOImage::_getColor32(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "UNN")
  state.PushU32(self->GetColor(state.GetU32(2, 0), state.GetU32(3, 0)));
  return 1;
}

// getFormat() -> the colour format
int KAMOImage::_getFormat(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "U")
  state.PushU32(self->GetColorFormat());
  return 1;
}

// getRGBA(x, y) -> r, g, b, a from 0 to 1
int KAMOImage::_getRGBA(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "UNN")
  float c[4];
  UnpackRGBAf(c, self->GetColor(state.GetU32(2, 0), state.GetU32(3, 0)));
  for (float channel : c) state.PushFloat(channel);
  return 4;
}

// getSize() -> width, height
int KAMOImage::_getSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "U")
  state.PushU32(self->GetWidth());
  state.PushU32(self->GetHeight());
  return 2;
}

// init(width, height, colorFormat): a cleared truecolor image
int KAMOImage::_init(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "UNN")
  self->Init(state.GetU32(2, 0), state.GetU32(3, 0), state.GetU32(4, COLOR_FMT_RGBA_8888), PIXEL_FMT_TRUECOLOR);
  return 0;
}

// load(fileName, data buffer or stream, transform) -> whether the image was
// read
int KAMOImage::_load(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "U")
  const uint32_t transform = state.GetU32(3, 0);
  // A data buffer is tried first, then any other userdata is taken as a stream, and only then a
  // path.
  if (auto* buffer = state.GetObject<KAMODataBuffer>(2, false)) {
    KAMODataBufferLock bytes(*buffer);
    state.PushBoolean(self->Load(bytes.Bytes(), bytes.Size(), transform, "(data buffer)"));
    return 1;
  }
  if (state.HasType(2, LUA_TUSERDATA)) {
    // A stream is read from its cursor on; a closed one loads nothing.
    KAMOStream* stream = state.GetObject<KAMOStream>(2, true);
    RKStream* bytes = stream ? stream->GetStream() : nullptr;
    state.PushBoolean(bytes && self->Load(*bytes, transform, "(stream)"));
    return 1;
  }
  if (!state.CheckParams("US")) return 0;
  const char* path = state.GetPath(2, "");
  state.PushBoolean(path && self->Load(path, transform));
  return 1;
}

// loadFromBuffer(data buffer, transform = 0) -> whether the image was read;
// anything but a data buffer is reported as a bad cast
int KAMOImage::_loadFromBuffer(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "UU")
  auto* buffer = state.GetObject<KAMODataBuffer>(2, true);
  if (!buffer) return 0;
  KAMODataBufferLock bytes(*buffer);
  state.PushBoolean(self->Load(bytes.Bytes(), bytes.Size(), state.GetU32(3, 0), "(data buffer)"));
  return 1;
}

// padToPow2() -> a new image grown to powers of two, the new pixels clear
int KAMOImage::_padToPow2(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "U")
  KAMOImage* image = new KAMOImage();
  image->PadToPow2(*self);
  image->PushUserdata(state);
  return 1;
}

// resize(width, height, filter) -> a new image of that size, scaled from this one
int KAMOImage::_resize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "UNN")
  KAMOImage* image = new KAMOImage();
  uint32_t width = state.GetU32(2, 0), height = state.GetU32(3, 0);
  // Without a source bitmap, or when Init fails, the pushed image is empty; otherwise the whole
  // source is scaled over the whole new image.
  if (self->HasBitmap() && image->Init(width, height, self->GetColorFormat(), self->GetPixelFormat())) {
    image->CopyRect(*self, self->GetRect(), image->GetRect(), state.GetU32(4, FILTER_LINEAR));
  }
  image->PushUserdata(state);
  return 1;
}

// resizeCanvas(xMin, yMin, xMax, yMax) or resizeCanvas(width, height) -> a new image
int KAMOImage::_resizeCanvas(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "UNN")
  KAMOIntRect rect;
  // Four numbers give a rect; two give a width and a height from the origin.
  if (state.HasType(4, LUA_TNUMBER) && state.HasType(5, LUA_TNUMBER)) {
    rect.Init(state.GetInt(2, 0), state.GetInt(3, 0), state.GetInt(4, 0), state.GetInt(5, 0));
  } else {
    rect.Init(0, 0, state.GetInt(2, 0), state.GetInt(3, 0));
  }
  KAMOImage* image = new KAMOImage();
  image->ResizeCanvas(*self, rect);
  image->PushUserdata(state);
  return 1;
}

// setColor32(x, y, color): truecolor images only
int KAMOImage::_setColor32(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "UNNN")
  if (self->GetPixelFormat() != PIXEL_FMT_TRUECOLOR) return 0;
  self->SetPixel(state.GetU32(2, 0), state.GetU32(3, 0), FromRGBA(state.GetU32(4, 0), self->GetColorFormat()));
  return 0;
}

// setRGBA(x, y, r, g, b, a): truecolor images only
int KAMOImage::_setRGBA(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "UNNNNN")
  if (self->GetPixelFormat() != PIXEL_FMT_TRUECOLOR) return 0;
  // Alpha defaults to 1 here, unlike fillRect and fillCircle, where it defaults to 0.
  self->SetPixel(state.GetU32(2, 0), state.GetU32(3, 0),
                 FromRGBA(packedColorArgs(state, 4, 1.0f), self->GetColorFormat()));
  return 0;
}

// writePNG(fileName) -> whether the file was written whole
int KAMOImage::_writePNG(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "US")
  const char* path = state.GetPath(2, "");
  state.PushBoolean(path && self->WritePNG(path));
  return 1;
}

// convertToGrayScale(): every colour becomes its grey level, alpha kept
int KAMOImage::_convertToGrayScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImage, "U")
  self->ConvertToGrayScale();
  return 0;
}
