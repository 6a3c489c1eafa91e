#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <string_view>

#include "tools/mediagen/Canvas.h"

namespace mediagen {

// Draws one line of text with FreeType. A face is not safe to share between
// threads: every worker owns its painter.
class LabelPainter {
 public:
  LabelPainter() = default;
  ~LabelPainter();
  LabelPainter(const LabelPainter&) = delete;
  LabelPainter& operator=(const LabelPainter&) = delete;

  // Returns false with a message when the font file cannot be used.
  bool Open(const std::string& fontPath, std::string* error);

  // Centres the text in the box at the largest pixel size up to maxPixels
  // that fits its width; text that does not fit at minPixels is cut at the
  // box. Nothing is drawn below minPixels.
  void DrawCentered(Canvas& canvas, std::string_view text, int left, int top, int width, int height, Rgba color,
                    int maxPixels, int minPixels = 7);
  // Draws with the pen's baseline starting at (x, baseline).
  void Draw(Canvas& canvas, std::string_view text, int x, int baseline, int pixels, Rgba color);
  int Measure(std::string_view text, int pixels);

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// Code points of UTF-8 text; a broken sequence gives U+FFFD and resumes.
template <typename F>
void ForEachCodePoint(std::string_view text, F&& visit) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
    uint32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1f) : extra == 2 ? (c & 0x0f) : (c & 0x07);
    bool ok = extra >= 0;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) {
        ok = false;
      } else {
        code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
      }
    }
    if (!ok) {
      visit(0xfffdu);
      ++i;
      continue;
    }
    visit(code);
    i += extra + 1;
  }
}

}  // namespace mediagen
