#pragma once

#include <cstdint>

#include "script/KAMOLuaClass.h"
#include "util/RKColorConv.h"
#include "util/RKMetaRect.h"

class RKStream;

// Integer rectangles of the image operations: pixels xMin <= x < xMax,
// yMin <= y < yMax.
using KAMOIntRect = RKMetaRect<int32_t>;

// The engine's in-memory bitmap: width, height, pixel format, colour format,
// the bitmap (owned or borrowed) and, for index formats, a palette. Rows are
// stored top first without padding; pixels little-endian; INDEX_4 keeps the
// even column in the low nibble. Colours cross every interface as packed
// RGBA 8888 (red in the low byte).
class KAMOImage : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOImage)

 public:
  // Transform flags for loading.
  enum Transform : uint32_t { POW_TWO = 1, QUANTIZE = 2, TRUECOLOR = 4, PREMULTIPLY_ALPHA = 8 };
  enum Filter : uint32_t { FILTER_LINEAR = 0, FILTER_NEAREST = 1 };
  // The formats of an image that holds nothing.
  static constexpr uint32_t PIXEL_FMT_NONE = 3;
  static constexpr uint32_t COLOR_FMT_NONE = 6;
  // Every size is checked against these before anything is allocated, so no
  // header, script or operation can ask for more (a 16384-pixel side, and at
  // most 64 megapixels, 256 MB in RGBA 8888).
  static constexpr uint32_t MAX_SIDE = 16384;
  static constexpr uint64_t MAX_PIXELS = uint64_t(1) << 26;

  KAMOImage() = default;
  KAMOImage(const KAMOImage&) = delete;
  KAMOImage& operator=(const KAMOImage&) = delete;
  ~KAMOImage() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // True when a width x height image fits the limits (0 x 0 does).
  static bool IsSizeAllowed(uint64_t width, uint64_t height);
  static uint32_t NextPow2(uint32_t n);
  // Clamps each coordinate of rect into the bounds' range of its axis.
  static void ClipRect(const KAMOIntRect& bounds, KAMOIntRect& rect);
  // False when the ranges do not meet on an axis (touching ranges meet).
  static bool Intersect(const KAMOIntRect& a, const KAMOIntRect& b, KAMOIntRect& out);

  // Model. A size beyond the limits is logged and leaves the image as it was
  // (the result is then false).
  void Clear();
  bool Init(uint32_t width, uint32_t height, uint32_t colorFormat, uint32_t pixelFormat);
  // A truecolor image over bits: copied, or borrowed when copy is false.
  bool Init(const void* bits, uint32_t width, uint32_t height, uint32_t colorFormat, bool copy = true);
  void ClearBitmap();
  void Take(KAMOImage& other);
  void Copy(const KAMOImage& other);

  uint32_t GetWidth() const { return width_; }
  uint32_t GetHeight() const { return height_; }
  uint32_t GetPixelFormat() const { return pixelFormat_; }
  uint32_t GetColorFormat() const { return colorFormat_; }
  bool HasBitmap() const { return bitmap_ != nullptr; }
  const uint8_t* GetBitmap() const { return bitmap_; }
  uint8_t* GetBitmap() { return bitmap_; }
  const uint8_t* GetPalette() const { return palette_; }
  uint32_t GetRowSize() const;
  uint64_t GetBitmapSize() const { return uint64_t(GetRowSize()) * height_; }
  uint32_t GetPaletteSize() const { return RKColorConv::PaletteSize(pixelFormat_, colorFormat_); }
  uint8_t* GetRowAddress(uint32_t y) { return bitmap_ + uint64_t(y) * GetRowSize(); }
  const uint8_t* GetRowAddress(uint32_t y) const { return bitmap_ + uint64_t(y) * GetRowSize(); }
  KAMOIntRect GetRect() const;
  bool IsPow2() const;
  uint32_t GetSubImageSize(const KAMOIntRect& rect) const;

  // Raw pixel values; reads outside give 0, writes outside do nothing.
  uint32_t GetPixel(uint32_t x, uint32_t y) const;
  void SetPixel(uint32_t x, uint32_t y, uint32_t value);
  // Packed RGBA of a pixel (through the palette for index images).
  uint32_t GetColor(uint32_t x, uint32_t y) const;
  uint32_t GetPaletteColor(uint32_t index) const;
  void SetPaletteColor(uint32_t index, uint32_t rgba);

  // Image files (PNG or JPEG, recognised by their first bytes). A file that
  // is not an image, is damaged or cut short, or is too large leaves the
  // image empty and logs a message naming the source; the result is false.
  bool Load(const char* filename, uint32_t transform);
  bool Load(RKStream& stream, uint32_t transform, const char* sourceName = "(stream)");
  bool Load(const void* bytes, uint32_t size, uint32_t transform, const char* sourceName = "(buffer)");
  // PNG of the image's pixels; false (and logged) when it cannot be written.
  bool WritePNG(RKStream& stream, const char* targetName = "(stream)") const;
  bool WritePNG(const char* filename) const;

  // Operations.
  void CopyBits(const KAMOImage& src, int32_t srcX, int32_t srcY, int32_t destX, int32_t destY, int32_t width,
                int32_t height);
  void CopyRect(const KAMOImage& src, KAMOIntRect srcRect, KAMOIntRect destRect, uint32_t filter);
  bool ResizeCanvas(const KAMOImage& src, KAMOIntRect rect);
  bool PadToPow2(const KAMOImage& src);
  bool Bisect();
  void BleedRect(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax);
  void ClearRect(KAMOIntRect rect);
  void FillRect(KAMOIntRect rect, uint32_t rgba);
  void FillCircle(float x, float y, float radius, uint32_t rgba);
  void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgba);
  bool ConvertColors(const KAMOImage& src, uint32_t colorFormat);
  void ConvertToGrayScale();
  bool Compare(const KAMOImage& other) const;

  // For the readers: sets formats and size with nothing allocated (a file
  // whose pixels cannot be read still reports its size).
  void SetHeader(uint32_t width, uint32_t height, uint32_t colorFormat, uint32_t pixelFormat);
  // Allocates the bitmap (contents undefined) and a zeroed palette for the
  // size and formats set; false when they are beyond the limits.
  bool Alloc();

 private:
  void FreeBlocks();
  void SetTrueColorPixel(int32_t x, int32_t y, uint32_t rgba);
  static bool ReportRefusedSize(uint64_t width, uint64_t height, const char* what);

  static int _bleedRect(lua_State* L);
  static int _compare(lua_State* L);
  static int _convertColors(lua_State* L);
  static int _copy(lua_State* L);
  static int _copyBits(lua_State* L);
  static int _copyRect(lua_State* L);
  static int _fillCircle(lua_State* L);
  static int _fillRect(lua_State* L);
  static int _getColor32(lua_State* L);
  static int _getFormat(lua_State* L);
  static int _getRGBA(lua_State* L);
  static int _getSize(lua_State* L);
  static int _init(lua_State* L);
  static int _load(lua_State* L);
  static int _loadFromBuffer(lua_State* L);
  static int _padToPow2(lua_State* L);
  static int _resize(lua_State* L);
  static int _resizeCanvas(lua_State* L);
  static int _setColor32(lua_State* L);
  static int _setRGBA(lua_State* L);
  static int _writePNG(lua_State* L);
  static int _convertToGrayScale(lua_State* L);

  uint32_t pixelFormat_ = PIXEL_FMT_NONE;
  uint32_t colorFormat_ = COLOR_FMT_NONE;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint8_t* data_ = nullptr;     // owned bitmap block; null when borrowed or absent
  uint8_t* palette_ = nullptr;  // owned
  uint8_t* bitmap_ = nullptr;   // row 0
};
