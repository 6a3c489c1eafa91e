#pragma once

#include <cstdint>
#include <map>

#include "util/RKLeanArray.h"
#include "util/RKMetaRect.h"

// One kerning entry of a glyph: the pen adjustment, in pixels of the glyph
// set's size, before the glyph whose code is mName.
struct KAMOKernVec {
  float mX = 0.0f;
  float mY = 0.0f;
  uint32_t mName = 0xFFFFFFFF;
};

// One character of one glyph set: metrics in pixels at the set's size, its
// cell in a glyph cache page and its kerning with the glyphs that follow.
class KAMOGlyph {
 public:
  static constexpr uint32_t NONE = 0xFFFFFFFF;

  void SetSrc(uint32_t x, uint32_t y) {
    mSrcX = x;
    mSrcY = y;
  }
  RKMetaRect<float> GetRect(float x, float y, float scale) const;
  // The entry for the glyph code follows; zero with mName NONE when absent.
  KAMOKernVec GetKernVec(uint32_t code) const;
  bool IsDefined() const { return mCode != NONE; }
  bool IsPlaced() const { return mPageID != NONE; }

  uint32_t mCode = NONE;
  uint32_t mPageID = NONE;
  float mWidth = 0.0f;
  float mHeight = 0.0f;
  float mAdvanceX = 0.0f;
  float mBearingX = 0.0f;
  float mBearingY = 0.0f;  // from the glyph's top edge down to the baseline
  uint32_t mSrcX = 0;
  uint32_t mSrcY = 0;
  RKLeanArray<KAMOKernVec> mKernTable;
  KAMOGlyph* next = nullptr;  // on the pending or the rendered list of its set
};

// All glyphs of one size. The map owns the glyphs; each is on at most one of
// the two lists (newest first).
class KAMOGlyphSet {
 public:
  KAMOGlyphSet() = default;
  KAMOGlyphSet(const KAMOGlyphSet&) = delete;
  KAMOGlyphSet& operator=(const KAMOGlyphSet&) = delete;

  // A new glyph of the code at the front of the pending list; an existing
  // glyph is left alone.
  KAMOGlyph& AffirmGlyph(uint32_t code);
  // The same onto the rendered list: glyphs that need no rendering.
  KAMOGlyph& AffirmLoadedGlyph(uint32_t code);
  // The glyph of the code; a missing code gets an undefined glyph on no list.
  KAMOGlyph& EditGlyph(uint32_t code);
  const KAMOGlyph* FindGlyph(uint32_t code) const;

  // Takes the pending list away (the caller moves its glyphs on).
  KAMOGlyph* TakePending();
  void PushPending(KAMOGlyph& glyph);
  void PushRendered(KAMOGlyph& glyph);
  KAMOGlyph* GetPending() const { return pending_; }
  KAMOGlyph* GetRendered() const { return rendered_; }
  // Empties both lists, then puts every glyph of the map back in ascending
  // code order: unplaced ones pending, the others rendered.
  void RebuildLists();

  std::map<uint32_t, KAMOGlyph>& GetGlyphMap() { return mGlyphMap; }
  const std::map<uint32_t, KAMOGlyph>& GetGlyphMap() const { return mGlyphMap; }

  float mSize = 0.0f;
  float mHeight = 0.0f;
  float mAscent = 0.0f;

 private:
  KAMOGlyph& Insert(uint32_t code, bool& inserted);

  std::map<uint32_t, KAMOGlyph> mGlyphMap;
  KAMOGlyph* pending_ = nullptr;
  KAMOGlyph* rendered_ = nullptr;
};
