#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/RKLeanStack.h"
#include "util/RKMetaRect.h"

class KAMOAnimCurve;
class KAMOGlyph;
class KAMOTextStyle;
class KAMOTextureBase;

// One run of the text in one style: bytes [mBase, mTop). The style is held
// by whoever owns the layout, not by the span.
struct KAMOTextStyleSpan {
  uint32_t mBase = 0;
  uint32_t mTop = 0;
  KAMOTextStyle* mStyle = nullptr;
};

// One placed glyph. x and y are in the frame's coordinates, y on the line's
// baseline once the page is aligned.
struct KAMOTextSprite {
  static constexpr uint32_t FLAG_HIGHLIGHT = 1;  // mColor is a highlight's

  const KAMOGlyph* mGlyph = nullptr;
  KAMOTextStyle* mStyle = nullptr;
  KAMOTextureBase* mTexture = nullptr;
  uint32_t mStringIndex = 0;  // byte index of the character
  float mX = 0.0f;
  float mY = 0.0f;
  float mScale = 1.0f;
  uint32_t mColor = 0xFFFFFFFF;
  uint32_t mFlags = 0;
};

// One laid-out line: its sprites and its rectangle (y grows downward).
struct KAMOTextLine {
  uint32_t mFirstSprite = 0;
  uint32_t mSpriteCount = 0;
  RKMetaRect<float> mRect = {0.0f, 0.0f, 0.0f, 0.0f};
  float mAscent = 0.0f;
};

// One page of styled text as the markup parser and the text designer see
// it: the string and the settings it is laid out with, and what parsing and
// layout produce. A text prop keeps one; the parser fills the spans, the
// designer the sprites, lines and paging fields.
class KAMOTextLayout {
 public:
  enum Alignment : uint32_t { LEFT_JUSTIFY = 0, CENTER_JUSTIFY = 1, RIGHT_JUSTIFY = 2 };
  enum WordBreak : uint32_t { WORD_BREAK_NONE = 0, WORD_BREAK_CHAR = 1 };

  KAMOTextLayout() = default;
  KAMOTextLayout(const KAMOTextLayout&) = delete;
  KAMOTextLayout& operator=(const KAMOTextLayout&) = delete;

  void PushSpan(uint32_t base, uint32_t top, KAMOTextStyle* style) { mSpans.Push({base, top, style}); }
  // The sprite takes the texture of its glyph from the style's font and the
  // style's colour, with no flags.
  void PushSprite(uint32_t stringIndex, const KAMOGlyph& glyph, KAMOTextStyle* style, float x, float y, float scale);
  void PushLine(uint32_t firstSprite, uint32_t spriteCount, const RKMetaRect<float>& rect, float ascent) {
    mLines.Push({firstSprite, spriteCount, rect, ascent});
  }
  // Before a layout: no sprites, no lines, not more.
  void ResetLayout() {
    mSprites.Reset();
    mLines.Reset();
    mMore = false;
  }
  // A new string starts on its first page and is parsed again.
  void SetText(const char* text, size_t length) {
    mText.assign(text, length);
    mCurrentPage = mNextPage = 0;
    mSpans.Reset();
  }
  // The page after this one, or the first after the last.
  void NextPage() {
    mCurrentPage = mMore ? mNextPage : 0;
    if (!mMore) mNextPage = 0;
  }

  // What the layout reads.
  std::string mText;
  RKMetaRect<float> mFrame = {0.0f, 0.0f, 0.0f, 0.0f};
  uint32_t mCurrentPage = 0;  // byte index where the page starts
  uint32_t mHAlign = LEFT_JUSTIFY;
  uint32_t mVAlign = LEFT_JUSTIFY;  // 0 top, 1 centre, 2 bottom
  float mLineSpacing = 0.0f;
  float mGlyphScale = 1.0f;
  uint32_t mWordBreak = WORD_BREAK_NONE;
  bool mSnap = true;
  // Line i bends along curve i modulo the count; a null slot leaves its
  // lines straight. The owner keeps the curves alive.
  std::vector<const KAMOAnimCurve*> mCurves;

  // What parsing and layout produce.
  RKLeanStack<KAMOTextStyleSpan, 64> mSpans;
  RKLeanStack<KAMOTextSprite, 64> mSprites;
  RKLeanStack<KAMOTextLine, 8> mLines;
  bool mMore = false;      // the last layout did not reach the end
  uint32_t mNextPage = 0;  // where the following page starts
};
