/*
 * Lays one page out in a single pass over the characters of the style spans, building a word
 * (token_) and a line (line_) together. Glyphs join the word through PlaceGlyph; spaces, newlines,
 * width overflow and the spans' end move the word into the line with AcceptToken and the line into
 * the layout with AcceptLine, which also carries an unfinished word down. When a word's bottom
 * passes the frame's height after at least one line of the page, BreakPage drops the partial line
 * and records where the next page starts. Both endings finish with Align, which moves every line
 * and sprite into the frame.
 */
#include "text/KAMOTextDesigner.h"

#include <algorithm>
#include <cmath>

#include "sim/KAMOAnimCurve.h"
#include "text/KAMOFont.h"
#include "text/KAMOTextLayout.h"
#include "text/KAMOTextStyle.h"
#include "util/RKUtf8.h"

void KAMOTextDesigner::Init(KAMOTextLayout& layout) {
  layout_ = nullptr;
  // Without spans the null layout_ makes BuildLayout return at once.
  if (layout.mSpans.Top() == 0) return;
  layout_ = &layout;
  text_ = reinterpret_cast<const uint8_t*>(layout.mText.c_str());
  // mCurrentPage is the byte index where this page begins.
  position_ = charIndex_ = layout.mCurrentPage;
  // -1 makes the first NextChar enter a span and load its style and glyph set.
  span_ = -1;
  style_ = nullptr;
  glyphSet_ = nullptr;
  sizeRatio_ = 1.0f;
  width_ = std::fabs(layout.mFrame.xMax - layout.mFrame.xMin);
  height_ = std::fabs(layout.mFrame.yMax - layout.mFrame.yMin);
  line_ = Run();
  token_ = Run();
  line_.start = token_.start = position_;
  line_.firstSprite = token_.firstSprite = layout.mSprites.Top();
  // Lines pushed before this count do not satisfy the page-break test in BuildLayout.
  firstLine_ = layout.mLines.Top();
  penX_ = penY_ = 0.0f;
  previous_ = nullptr;
  // Stays true unless BuildLayout reaches the spans' end; a page break leaves it set.
  layout.mMore = true;
}

bool KAMOTextDesigner::NextChar(uint32_t& code) {
  const auto& spans = layout_->mSpans;
  const int64_t count = spans.Top();
  bool changed = false;
  if (span_ < 0) {
    span_ = 0;
    changed = true;
  }
  // Moves to the first later span whose top is past the position; e.g. with spans [0, 5) and [8,
  // 12) and the position at 5, span 1 is entered and EnterSpan lifts the position to 8, so bytes
  // between spans are never read.
  while (position_ >= spans[static_cast<uint32_t>(span_)].mTop) {
    int64_t next = span_ + 1;
    while (next < count && spans[static_cast<uint32_t>(next)].mTop <= position_) ++next;
    if (next >= count) return false;
    span_ = next;
    changed = true;
  }
  if (changed) EnterSpan(static_cast<uint32_t>(span_));
  charIndex_ = position_;
  // Bounded by the string itself, whatever the spans say.
  code = rk_utf8_next_char(text_, static_cast<uint32_t>(layout_->mText.size()), position_);
  // False when decoding did not advance the position, which ends the page as if the spans had
  // ended.
  return position_ > charIndex_;
}

void KAMOTextDesigner::EnterSpan(uint32_t index) {
  const KAMOTextStyleSpan& span = layout_->mSpans[index];
  position_ = std::max(position_, span.mBase);
  style_ = span.mStyle;
  KAMOFont* font = style_ ? style_->GetFont() : nullptr;
  glyphSet_ = font ? font->GetGlyphSet(style_->GetSize()) : nullptr;
  const float size = style_ ? style_->GetSize() : 0.0f;
  // E.g. a style of size 18 drawn from a glyph set of size 24 scales glyphs by 0.75; with no glyph
  // set or a non-positive size the ratio is 1.
  sizeRatio_ = glyphSet_ && size > 0.0f && glyphSet_->mSize > 0.0f ? size / glyphSet_->mSize : 1.0f;
}

float KAMOTextDesigner::Scale() const {
  return layout_->mGlyphScale * (style_ ? style_->GetScale() : 1.0f) * sizeRatio_;
}

float KAMOTextDesigner::LineHeight(float scale) const { return glyphSet_ ? glyphSet_->mHeight * scale : 0.0f; }

void KAMOTextDesigner::BuildLayout() {
  if (!layout_) return;
  for (;;) {
    uint32_t code = 0;
    const bool more = NextChar(code);
    // Taken after NextChar so a span change applies to the character just read.
    const float scale = Scale();
    if (!more) {
      AcceptToken();
      AcceptLine(scale);
      layout_->mMore = false;
      // penY_ here is the rounded top of the line after the last, spacing included.
      Align(penY_);
      return;
    }
    // Tabs and carriage returns take no room and do not end a word.
    if (code == '\t' || code == '\r') continue;
    if (code == '\n') {
      AcceptToken();
      // An empty line is one line high.
      if (line_.rect.Height() == 0.0f) line_.rect.yMax += LineHeight(scale);
      AcceptLine(scale);
    } else {
      // A 0 here is a malformed sequence, not the end: it is skipped with
      // the characters the font does not have.
      const KAMOGlyph* glyph = glyphSet_ && code != 0 ? glyphSet_->FindGlyph(code) : nullptr;
      if (!glyph || !glyph->IsDefined()) continue;
      const bool space = code == ' ';
      // A glyph wider than the frame never shows on any line.
      if (!space && (glyph->mBearingX + glyph->mWidth) * scale > width_) continue;
      // AcceptLine clears previous_, so kerning never reaches across a line break.
      if (previous_) penX_ += previous_->GetKernVec(code).mX * scale;
      // A space ends the word and moves the pen but draws no sprite; its width is not checked
      // against the frame.
      if (space) {
        AcceptToken();
        previous_ = glyph;
        penX_ += glyph->mAdvanceX * scale;
      } else {
        PlaceGlyph(*glyph, scale);
      }
    }
    // The first line of a page stays even when it is taller than the frame,
    // so every page moves on.
    if (token_.rect.yMax > height_ && layout_->mLines.Top() > firstLine_) {
      BreakPage();
      return;
    }
  }
}

void KAMOTextDesigner::PlaceGlyph(const KAMOGlyph& glyph, float scale) {
  // The glyph's right ink edge from the pen; wrapping is decided on ink, not on advance.
  const float extent = (glyph.mBearingX + glyph.mWidth) * scale;
  if (token_.spriteCount == 0) StartToken(scale);
  if (penX_ + extent > width_) {
    if (line_.spriteCount > 0) {
      AcceptLine(scale);  // the word moves down whole
      if (penX_ + extent > width_) {
        // ... and is wider than the frame: it breaks before this glyph.
        AcceptToken();
        AcceptLine(scale);
        StartToken(scale);
      }
    } else if (token_.spriteCount > 0) {
      // A word wider than the frame on a line of its own breaks here.
      AcceptToken();
      AcceptLine(scale);
      StartToken(scale);
    } else {
      // Only blanks went before on this line: the glyph starts it.
      penX_ = 0.0f;
      StartToken(scale);
    }
  }
  layout_->PushSprite(charIndex_, glyph, style_, penX_, penY_, scale);
  ++token_.spriteCount;
  token_.rect.xMax = penX_ + extent;
  // A word that changes size on the way is as high as its tallest glyph.
  token_.rect.yMax = std::max(token_.rect.yMax, penY_ + LineHeight(scale));
  // glyphSet_ is not null here: PlaceGlyph is only reached with a glyph FindGlyph returned.
  token_.ascent = std::max(token_.ascent, glyphSet_->mAscent * scale);
  // In per-character mode each glyph is its own word, so a line can break before any glyph.
  if (layout_->mWordBreak == KAMOTextLayout::WORD_BREAK_CHAR) AcceptToken();
  previous_ = &glyph;
  penX_ += glyph.mAdvanceX * scale;
}

void KAMOTextDesigner::StartToken(float scale) {
  // The word's box starts at the pen, one line of the current style high, before its first sprite
  // is pushed.
  token_.start = charIndex_;
  token_.firstSprite = layout_->mSprites.Top();
  token_.rect = {penX_, penX_, penY_, penY_ + LineHeight(scale)};
  token_.ascent = glyphSet_ ? glyphSet_->mAscent * scale : 0.0f;
}

void KAMOTextDesigner::AcceptToken() {
  if (token_.spriteCount == 0) return;
  // The first word of a line fixes where the line starts in the text and in the sprites.
  if (line_.spriteCount == 0) {
    line_.start = token_.start;
    line_.firstSprite = token_.firstSprite;
  }
  line_.rect.GrowRect(token_.rect);
  line_.spriteCount += token_.spriteCount;
  line_.ascent = std::max(line_.ascent, token_.ascent);
  token_.spriteCount = 0;
  // The next word is taken to start at the current character until StartToken places its first
  // glyph.
  token_.start = charIndex_;
  token_.firstSprite = layout_->mSprites.Top();
}

void KAMOTextDesigner::AcceptLine(float scale) {
  layout_->PushLine(line_.firstSprite, line_.spriteCount, line_.rect, line_.ascent);
  penY_ = std::floor(penY_ + std::fabs(line_.rect.Height()) + layout_->mLineSpacing + 0.5f);
  line_.rect = {0.0f, 0.0f, penY_, penY_};
  line_.start = token_.start;
  line_.ascent = 0.0f;
  line_.spriteCount = 0;
  line_.firstSprite = token_.firstSprite;
  previous_ = nullptr;
  if (token_.spriteCount == 0) {
    penX_ = 0.0f;
    token_.rect = {0.0f, 0.0f, penY_, penY_ + LineHeight(scale)};
    return;
  }
  // The unfinished word moves to the start of the new line.
  const float shift = token_.rect.xMin;
  auto& sprites = layout_->mSprites;
  for (uint32_t i = token_.firstSprite; i < token_.firstSprite + token_.spriteCount && i < sprites.Top(); ++i) {
    sprites[i].mX -= shift;
    sprites[i].mY = penY_;
  }
  penX_ -= shift;
  token_.rect = {0.0f, token_.rect.Width(), penY_, penY_ + token_.rect.Height()};
}

void KAMOTextDesigner::BreakPage() {
  // The unfinished line goes to the next page.
  layout_->mSprites.SetTop(line_.firstSprite);
  if (line_.spriteCount > 0) {
    // The next page begins with the dropped line, else the dropped word, else the next unread
    // character.
    layout_->mNextPage = line_.start;
  } else if (token_.spriteCount > 0) {
    layout_->mNextPage = token_.start;
  } else {
    layout_->mNextPage = position_;
  }
  // The kept lines end where the dropped one began.
  Align(penY_);
}

void KAMOTextDesigner::Align(float textHeight) {
  const KAMOTextLayout& layout = *layout_;
  const RKMetaRect<float>& frame = layout.mFrame;
  // Vertical alignment uses the same constants, RIGHT_JUSTIFY putting the text at y max; e.g.
  // centring a 150-wide line in a frame from x 10 to 210 gives 10 + 25 = 35.
  auto offset = [&layout](uint32_t alignment, float low, float high, float room, float size) {
    float value = low;
    if (alignment == KAMOTextLayout::CENTER_JUSTIFY) value = low + (room - size) / 2.0f;
    if (alignment == KAMOTextLayout::RIGHT_JUSTIFY) value = high - size;
    return layout.mSnap ? std::floor(value + 0.5f) : value;
  };
  const float y = offset(layout.mVAlign, frame.yMin, frame.yMax, height_, textHeight);
  auto& sprites = layout_->mSprites;
  const size_t curveCount = layout.mCurves.size();
  for (uint32_t i = 0; i < layout_->mLines.Top(); ++i) {
    KAMOTextLine& line = layout_->mLines[i];
    const float x = offset(layout.mHAlign, frame.xMin, frame.xMax, width_, std::fabs(line.mRect.Width()));
    line.mRect.xMin += x;
    line.mRect.xMax += x;
    line.mRect.yMin += y;
    line.mRect.yMax += y;
    if (sprites.Top() == 0) continue;
    const KAMOAnimCurve* curve = curveCount ? layout.mCurves[i % curveCount] : nullptr;
    const float baseline = y + line.mAscent;
    for (uint32_t j = line.mFirstSprite; j < line.mFirstSprite + line.mSpriteCount && j < sprites.Top(); ++j) {
      KAMOTextSprite& sprite = sprites[j];
      sprite.mX += x;
      // Sprites were placed at their line's top; the frame offset plus the line's ascent puts them
      // on its baseline.
      sprite.mY += baseline;
      // The curve is sampled at the sprite's fraction of the frame width, 0 at the left edge, and
      // its value bends the line vertically.
      if (curve) sprite.mY += curve->GetValue(width_ > 0.0f ? (sprite.mX - frame.xMin) / width_ : 0.0f);
    }
  }
}
