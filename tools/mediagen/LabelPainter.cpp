/*
 * Wraps one FreeType library and face to measure and draw text onto a Canvas. Open must succeed
 * first: Measure returns 0, and Draw and DrawCentered draw nothing, while the face is null or a
 * pixel size cannot be set. DrawCentered shrinks the size through Measure until the text fits,
 * draws with Draw into a scratch canvas the size of the box, then blends that scratch onto the
 * target, so ink outside the box is dropped.
 */
#include "tools/mediagen/LabelPainter.h"

#include <algorithm>

namespace mediagen {

LabelPainter::~LabelPainter() {
  // The face is released before the library that created it.
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

bool LabelPainter::Open(const std::string& fontPath, std::string* error) {
  if (!library_ && FT_Init_FreeType(&library_) != 0) {
    *error = "FreeType could not start";
    return false;
  }
  if (FT_New_Face(library_, fontPath.c_str(), 0, &face_) != 0) {
    // Reset so that the destructor and later calls see no face.
    face_ = nullptr;
    *error = "cannot open the label font " + fontPath;
    return false;
  }
  return true;
}

int LabelPainter::Measure(std::string_view text, int pixels) {
  if (!face_ || FT_Set_Pixel_Sizes(face_, 0, pixels) != 0) return 0;
  long width = 0;
  ForEachCodePoint(text, [&](uint32_t code) {
    if (FT_Load_Char(face_, code, FT_LOAD_DEFAULT) == 0) width += face_->glyph->advance.x;
  });
  // FreeType advances are 26.6 fixed point, so shifting by 6 drops the fraction: a total of 1280
  // gives 20 pixels.
  return static_cast<int>(width >> 6);
}

void LabelPainter::Draw(Canvas& canvas, std::string_view text, int x, int baseline, int pixels, Rgba color) {
  if (!face_ || FT_Set_Pixel_Sizes(face_, 0, pixels) != 0) return;
  // The pen stays in 26.6 units, so fractional advances add up across glyphs instead of being
  // rounded one glyph at a time.
  long pen = long(x) << 6;
  ForEachCodePoint(text, [&](uint32_t code) {
    if (FT_Load_Char(face_, code, FT_LOAD_RENDER) != 0) return;
    FT_GlyphSlot glyph = face_->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    int left = static_cast<int>(pen >> 6) + glyph->bitmap_left;
    int top = baseline - glyph->bitmap_top;
    // Only 8-bit grey bitmaps are copied; a glyph in any other pixel mode still moves the pen but
    // leaves no ink.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* line = bitmap.buffer + row * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
          if (line[col]) canvas.Blend(left + int(col), top + int(row), color, line[col] / 255.0f);
        }
      }
    }
    pen += glyph->advance.x;
  });
}

void LabelPainter::DrawCentered(Canvas& canvas, std::string_view text, int left, int top, int width, int height,
                                Rgba color, int maxPixels, int minPixels) {
  if (!face_ || text.empty()) return;
  // Start size, e.g. maxPixels 14 in an 18-pixel box gives min(14, 13) = 13.
  int pixels = std::min(maxPixels, height * 3 / 4);
  int measured = Measure(text, pixels);
  // Each pass shrinks by an eighth until the text fits within the width less 4 pixels or the size
  // reaches minPixels: 13, 11, 9, 7.
  while (pixels > minPixels && measured > width - 4) {
    pixels = std::max(minPixels, pixels * 7 / 8);
    measured = Measure(text, pixels);
  }
  // The loop never goes below minPixels, so this holds only when the start size was already
  // smaller.
  if (pixels < minPixels) return;
  // The clip keeps a cut label inside its box.
  Canvas line(width, height);
  // At least 2, so text wider than the box starts at the left and is cut on the right.
  int x = std::max(2, (width - measured) / 2);
  // For height 18 and size 13 the baseline is (18 + 9) / 2 = 13.
  int baseline = (height + pixels * 7 / 10) / 2;
  Draw(line, text, x, baseline, pixels, color);
  for (int y = 0; y < height; ++y) {
    for (int px = 0; px < width; ++px) {
      Rgba c = line.At(px, y);
      // The scratch alpha becomes the blend factor for the opaque colour.
      if (c.a) canvas.Blend(left + px, top + y, {c.r, c.g, c.b, 255}, c.a / 255.0f);
    }
  }
}

}  // namespace mediagen
