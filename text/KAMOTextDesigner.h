#pragma once

#include <cstdint>

#include "util/RKMetaRect.h"

class KAMOGlyph;
class KAMOGlyphSet;
class KAMOTextLayout;
class KAMOTextStyle;

// Lays out one page of a parsed text: walks its style spans, breaks the text
// into words and lines that fit the frame's width, writes a sprite per
// visible glyph and a record per line, stops before the first line that does
// not fit the frame's height (remembering where the next page starts), then
// aligns the lines, snapping offsets to whole units and bending lines along
// curves when asked. Coordinates grow right and down from the frame's x min
// and y min.
//
// Paging always moves on: the first line of a page stays even when it is
// taller than the frame, a word wider than the frame breaks at the glyph
// that crosses its edge, and a glyph wider than the frame is skipped. So a
// page shows something or lies past what cannot be shown, and stepping
// through pages until the text's end always ends.
class KAMOTextDesigner {
 public:
  KAMOTextDesigner() = default;
  virtual ~KAMOTextDesigner() = default;
  KAMOTextDesigner(const KAMOTextDesigner&) = delete;
  KAMOTextDesigner& operator=(const KAMOTextDesigner&) = delete;

  // Starts at the layout's current page; a layout without spans stays idle.
  void Init(KAMOTextLayout& layout);
  // Lays the page out into the layout (whose sprites and lines are expected
  // empty) and aligns it.
  void BuildLayout();

 private:
  // A run of placed glyphs: the word being built, or the current line.
  struct Run {
    uint32_t start = 0;  // byte index of its first character
    uint32_t firstSprite = 0;
    uint32_t spriteCount = 0;
    RKMetaRect<float> rect = {0.0f, 0.0f, 0.0f, 0.0f};
    float ascent = 0.0f;
  };

  // The next character of the spans; false at their end.
  bool NextChar(uint32_t& code);
  void EnterSpan(uint32_t index);
  float Scale() const;
  float LineHeight(float scale) const;
  void PlaceGlyph(const KAMOGlyph& glyph, float scale);
  void StartToken(float scale);
  void AcceptToken();
  void AcceptLine(float scale);
  void BreakPage();
  void Align(float textHeight);

  KAMOTextLayout* layout_ = nullptr;
  const uint8_t* text_ = nullptr;
  uint32_t position_ = 0;   // of the next character
  uint32_t charIndex_ = 0;  // of the character just read
  int64_t span_ = -1;
  KAMOTextStyle* style_ = nullptr;
  KAMOGlyphSet* glyphSet_ = nullptr;
  float sizeRatio_ = 1.0f;
  float width_ = 0.0f;
  float height_ = 0.0f;
  Run line_;
  Run token_;
  uint32_t firstLine_ = 0;  // the layout's line count when the page began
  float penX_ = 0.0f;
  float penY_ = 0.0f;
  const KAMOGlyph* previous_ = nullptr;  // for kerning
};
