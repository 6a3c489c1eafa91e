/*
 * Keeps one size's glyphs in a code-keyed map and threads them through next onto two singly linked
 * lists: pending for glyphs awaiting rendering, rendered for placed or preloaded ones. The Affirm
 * methods link a glyph only when its code is new, so a repeated request never links it twice.
 */
#include "text/KAMOGlyph.h"

// The box runs from (x, y) over bearing plus extent, scaled: bearing 2, width 10 and scale 2 at x
// 5 give xMax 29.
RKMetaRect<float> KAMOGlyph::GetRect(float x, float y, float scale) const {
  RKMetaRect<float> rect;
  rect.xMin = x;
  rect.xMax = x + (mBearingX + mWidth) * scale;
  rect.yMin = y;
  rect.yMax = y + (mBearingY + mHeight) * scale;
  return rect;
}

KAMOKernVec KAMOGlyph::GetKernVec(uint32_t code) const {
  // The scan is linear; the first entry for the code wins.
  for (const KAMOKernVec& entry : mKernTable) {
    if (entry.mName == code) return entry;
  }
  return KAMOKernVec();
}

KAMOGlyph& KAMOGlyphSet::Insert(uint32_t code, bool& inserted) {
  // try_emplace leaves an existing glyph untouched. Map nodes never move, so list pointers survive
  // later inserts.
  auto found = mGlyphMap.try_emplace(code);
  inserted = found.second;
  return found.first->second;
}

KAMOGlyph& KAMOGlyphSet::AffirmGlyph(uint32_t code) {
  bool inserted = false;
  KAMOGlyph& glyph = Insert(code, inserted);
  if (inserted) {
    glyph.mCode = code;
    PushPending(glyph);
  }
  return glyph;
}

KAMOGlyph& KAMOGlyphSet::AffirmLoadedGlyph(uint32_t code) {
  bool inserted = false;
  KAMOGlyph& glyph = Insert(code, inserted);
  if (inserted) {
    glyph.mCode = code;
    PushRendered(glyph);
  }
  return glyph;
}

KAMOGlyph& KAMOGlyphSet::EditGlyph(uint32_t code) {
  bool inserted = false;
  return Insert(code, inserted);
}

const KAMOGlyph* KAMOGlyphSet::FindGlyph(uint32_t code) const {
  auto found = mGlyphMap.find(code);
  return found == mGlyphMap.end() ? nullptr : &found->second;
}

KAMOGlyph* KAMOGlyphSet::TakePending() {
  KAMOGlyph* list = pending_;
  pending_ = nullptr;
  return list;
}

void KAMOGlyphSet::PushPending(KAMOGlyph& glyph) {
  glyph.next = pending_;
  pending_ = &glyph;
}

void KAMOGlyphSet::PushRendered(KAMOGlyph& glyph) {
  glyph.next = rendered_;
  rendered_ = &glyph;
}

// Pushing at the front while walking codes upward leaves the highest code at the head of each
// list.
void KAMOGlyphSet::RebuildLists() {
  pending_ = nullptr;
  rendered_ = nullptr;
  for (auto& entry : mGlyphMap) {
    KAMOGlyph& glyph = entry.second;
    if (glyph.IsPlaced()) {
      PushRendered(glyph);
    } else {
      PushPending(glyph);
    }
  }
}
