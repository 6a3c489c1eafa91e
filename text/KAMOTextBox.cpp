/*
 * Lays out styled text in a frame and draws it as glyph quads, as a prop that is also an action
 * revealing it over time. Setters only flag a relayout; Layout parses the markup when no spans
 * exist, builds lines and sprites, then reapplies the highlights, and runs from OnRecompute or
 * from any query that needs current sprites. The reveal count, advanced by OnUpdate while
 * spooling, bounds how many sprites Draw shows. Highlights are kept as ordered, non-overlapping
 * character ranges with a colour, copied onto sprites after each build. Script bindings take
 * 1-based character indices and pass them on 0-based.
 */
#include "text/KAMOTextBox.h"

#include <algorithm>
#include <cmath>

#include "deck/KAMODraw.h"
#include "gfx/KAMODebugLines.h"
#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOShaderMgr.h"
#include "gfx/RGL.h"
#include "sim/KAMOAnimCurve.h"
#include "text/KAMOFont.h"
#include "text/KAMOGlyphDrawer.h"
#include "text/KAMOTextDesigner.h"
#include "text/KAMOTextStyleParser.h"
#include "util/RKColorConv.h"
#include "util/RKColorVec.h"

namespace {

// The partitions' query mask of text boxes: the first two query kinds.
constexpr uint32_t kTextQueryMask = 3;

// Clamps a colour channel to 0..1, so 1.5 gives 1 and -0.2 gives 0; NaN fails both tests and
// becomes 0.
float unitChannel(float value) { return value > 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f); }

}  // namespace

KAMOTextBox::KAMOTextBox() : styles_(*this) {
  SetQueryMask(kTextQueryMask);
  KAMOBlendMode blend;
  // Default blending is straight alpha: the glyph's colour times its alpha over the destination
  // times one minus that alpha.
  blend.SetBlend(RGL_SRC_ALPHA, RGL_ONE_MINUS_SRC_ALPHA);
  SetBlendMode(blend);
}

KAMOTextBox::~KAMOTextBox() {
  // Curves go first, then highlights and layout, and styles last, since sprites keep pointers to
  // their styles.
  ReleaseCurves();
  highlights_.clear();
  layout_.mSpans.Reset();
  layout_.ResetLayout();
  styles_.Clear();
}

// --- Layout ---

void KAMOTextBox::Relayout() {
  // Only flags the work, so several setters in a row cost one layout, run later from OnRecompute
  // or from a query that needs it.
  needsLayout_ = true;
  MarkDirty();
}

// Styles whose font or size changed request their glyphs again first, so a
// layout that runs before the node update (bounds, paging, the reveal) sees
// the same glyphs as the update would.
void KAMOTextBox::Layout() {
  if (styles_.CheckStylesChanged()) {
    needsLayout_ = true;
    styles_.RequestGlyphs(layout_);
  }
  if (!needsLayout_) return;
  // Markup is parsed only while no spans exist; SetStyle empties them to force a new parse, other
  // relayouts reuse the parsed spans.
  if (layout_.mSpans.Top() == 0) KAMOTextStyleParser::Parse(layout_, styles_);
  layout_.ResetLayout();
  KAMOTextDesigner designer;
  designer.Init(layout_);
  designer.BuildLayout();
  // Highlights go on after the build, since the sprites they mark are made anew by it.
  ApplyHighlights();
  needsLayout_ = false;
}

void KAMOTextBox::OnRecompute() {
  // The base recompute rebuilds mLocalToWorldMtx, so the flip must come after it or it would be
  // overwritten.
  KAMOProp::OnRecompute();
  Layout();
  if (yFlip_) ApplyYFlip();
}

// The frame's y range mirrored onto itself before the prop's transform, so
// the first line sits at the frame's y max in a world whose y grows upward.
void KAMOTextBox::ApplyYFlip() {
  RKAffine3x4 flip;
  flip.Ident();
  flip.m[4] = -1.0f;
  // Example: a frame from y 10 to 50 gives a shift of 60, so local y 10 maps to 50 and 50 to 10,
  // and the frame stays where it was.
  flip.m[10] = layout_.mFrame.yMin + layout_.mFrame.yMax;
  mLocalToWorldMtx.Multiply(flip, mLocalToWorldMtx);
  // The cached inverse no longer matches the changed matrix.
  InvalidateWorldToLocal();
}

void KAMOTextBox::SetString(const char* text, size_t length) {
  // A new string starts fully shown with the spool at 0, and drops the old markup's anonymous
  // styles and the highlights, whose indices belonged to the old text.
  spool_ = 0.0f;
  reveal_ = REVEAL_ALL;
  styles_.ReleaseAnonymousStyles();
  layout_.SetText(text, length);
  highlights_.clear();
  Relayout();
  // Empty text has no further page; any other text starts flagged as having more.
  layout_.mMore = length > 0;
}

void KAMOTextBox::SetStyle(const std::string& name, KAMOTextStyle* style) {
  styles_.SetStyle(name, style);
  styles_.ReleaseAnonymousStyles();
  // Emptying the spans makes the next layout parse the markup again with the new style.
  layout_.mSpans.Reset();
  Relayout();
}

void KAMOTextBox::SetRect(float x0, float y0, float x1, float y1) {
  layout_.mFrame.Init(x0, y0, x1, y1);
  Relayout();
}

void KAMOTextBox::SetAlignment(uint32_t horizontal, uint32_t vertical) {
  layout_.mHAlign = horizontal;
  layout_.mVAlign = vertical;
  Relayout();
}

void KAMOTextBox::SetLineSpacing(float spacing) {
  // Negative and NaN spacing both become 0.
  layout_.mLineSpacing = spacing > 0.0f ? spacing : 0.0f;
  Relayout();
}

void KAMOTextBox::SetYFlip(bool flip) {
  yFlip_ = flip;
  // No relayout: the flip changes only the transform that OnRecompute builds, not the sprites.
  MarkDirty();
}

void KAMOTextBox::NextPage(bool reveal) {
  layout_.NextPage();
  spool_ = 0.0f;
  // Without reveal the new page starts hidden, for a spool to show it.
  reveal_ = reveal ? REVEAL_ALL : 0;
  Relayout();
}

// --- Reveal ---

void KAMOTextBox::SetReveal(uint32_t reveal) {
  reveal_ = reveal;
  // The spool follows the count, so OnUpdate goes on from it: reveal 5 at speed 10 with a step of
  // 0.1 becomes 6.
  spool_ = static_cast<float>(reveal);
}

void KAMOTextBox::Spool(uint32_t reveal) {
  SetReveal(reveal);
  // Start runs the box as an action, so OnUpdate advances the reveal each step.
  Start();
}

void KAMOTextBox::OnUpdate(float step) {
  spool_ += speed_ * step;
  // A float past the range of the count (or NaN) must not be converted.
  if (!(spool_ > 0.0f)) {
    // Zero, negative and NaN spools all show nothing.
    reveal_ = 0;
  } else if (spool_ >= 4294967295.0f) {
    reveal_ = REVEAL_ALL;
  } else {
    // Truncates: a spool of 3.7 shows 3 sprites.
    reveal_ = static_cast<uint32_t>(spool_);
  }
}

bool KAMOTextBox::IsDone() {
  // A box not running as an action counts as done.
  if (!KAMOAction::GetParent()) return true;
  // Laying out first makes the sprite count match the current text and page.
  Layout();
  return reveal_ >= layout_.mSprites.Top();
}

// --- Highlights ---

void KAMOTextBox::ClearHighlight(uint32_t base, uint32_t top) {
  // Stored ranges are half-open [base, top) in string index and never overlap, since SetHighlight
  // clears its range before inserting.
  for (auto it = highlights_.begin(); it != highlights_.end(); ++it) {
    Highlight& h = *it;
    if (!(h.top > base && h.base < top)) continue;
    // A range reaching past both ends is split around the cleared span, so [2,10) cleared by [4,6)
    // leaves [2,4) and [6,10); no other range can overlap it, so the loop ends.
    if (h.base < base && h.top > top) {
      highlights_.insert(std::next(it), Highlight{top, h.top, h.color});
      h.top = base;
      return;
    }
    if (h.base < base) {
      h.top = base;
    } else if (h.top > top) {
      h.base = top;
    } else {
      // A fully covered range is left empty rather than erased, keeping the iterator valid;
      // CompactHighlights removes it.
      h.base = h.top;
    }
  }
}

void KAMOTextBox::SetHighlight(uint32_t base, uint32_t top, uint32_t color) {
  ClearHighlight(base, top);
  // Inserting before the first range starting at or after base keeps the list ordered by base.
  auto at = std::find_if(highlights_.begin(), highlights_.end(), [base](const Highlight& h) { return h.base >= base; });
  highlights_.insert(at, Highlight{base, top, color});
}

void KAMOTextBox::ClearHighlights() {
  highlights_.clear();
  // Sprites keep the highlight flags of the last ApplyHighlights, so only a rebuild takes them
  // off.
  Relayout();
}

void KAMOTextBox::CompactHighlights() {
  for (auto it = highlights_.begin(); it != highlights_.end();) {
    // Empty ranges, left by ClearHighlight, are dropped.
    if (it->base >= it->top) {
      it = highlights_.erase(it);
      continue;
    }
    Highlight& h = *it;
    auto next = std::next(it);
    // Following ranges of the same colour that touch or overlap are merged in, and empties among
    // them dropped: red [0,4) then red [4,7) become red [0,7).
    while (next != highlights_.end() && (next->base >= next->top || (next->color == h.color && next->base <= h.top))) {
      if (next->base < next->top) h.top = std::max(h.top, next->top);
      next = highlights_.erase(next);
    }
    it = next;
  }
}

void KAMOTextBox::ApplyHighlights() {
  auto h = highlights_.begin();
  // Sprites and ranges are walked together; the walk assumes both ascend in string index.
  for (uint32_t i = 0; i < layout_.mSprites.Top() && h != highlights_.end();) {
    KAMOTextSprite& sprite = layout_.mSprites[i];
    if (sprite.mStringIndex >= h->top) {
      // A sprite past this range moves on to the next range without advancing the sprite.
      ++h;
      continue;
    }
    if (sprite.mStringIndex >= h->base) {
      sprite.mFlags |= KAMOTextSprite::FLAG_HIGHLIGHT;
      sprite.mColor = h->color;
    }
    ++i;
  }
}

// --- Curves ---

void KAMOTextBox::ReleaseCurves() {
  std::vector<KAMOAnimCurve*> released;
  // Both lists hold the same curve pointers; both are emptied and the box's references released.
  released.swap(curves_);
  layout_.mCurves.clear();
  for (KAMOAnimCurve* curve : released) {
    if (curve) ReleaseMember(curve);
  }
}

void KAMOTextBox::ReserveCurves(uint32_t count) {
  ReleaseCurves();
  // The two lists stay the same length, which SetCurve relies on when it checks only curves_.
  curves_.assign(count, nullptr);
  layout_.mCurves.assign(count, nullptr);
  Relayout();
}

void KAMOTextBox::SetCurve(uint32_t index, KAMOAnimCurve* curve) {
  if (curve && index < curves_.size()) {
    // The new curve is acquired before the old is released, so setting the same curve again cannot
    // drop its last reference.
    AcquireMember(curve);
    if (curves_[index]) ReleaseMember(curves_[index]);
    curves_[index] = curve;
    layout_.mCurves[index] = curve;
  }
  // The layout is redone even when the curve or index was refused.
  Relayout();
}

// --- Bounds and drawing ---

uint32_t KAMOTextBox::GetModelBounds(RKBox& box) {
  const RKMetaRect<float>& frame = layout_.mFrame;
  // The frame has no depth; Normalize orders corners given in reverse to SetRect.
  box.Init(frame.xMin, frame.yMin, frame.xMax, frame.yMax, 0.0f, 0.0f);
  box.Normalize();
  return BOUNDS_OK;
}

bool KAMOTextBox::GetStringBounds(uint32_t base, uint32_t size, RKMetaRect<float>& rect) {
  if (size == 0) return false;
  Layout();
  const auto& sprites = layout_.mSprites;
  // The end is summed in 64 bits so base plus size cannot wrap.
  const uint64_t top = static_cast<uint64_t>(base) + size;
  // Ranges wholly before the first sprite or after the last return at once.
  if (sprites.Top() == 0 || sprites[0].mStringIndex >= top || sprites[sprites.Top() - 1].mStringIndex < base) {
    return false;
  }
  bool found = false;
  for (uint32_t i = 0; i < sprites.Top(); ++i) {
    const KAMOTextSprite& sprite = sprites[i];
    if (sprite.mStringIndex < base) continue;
    if (sprite.mStringIndex >= top) break;
    // Glyphs without width add nothing to the bounds.
    if (!(sprite.mGlyph->mWidth > 0.0f)) continue;
    RKMetaRect<float> glyph = sprite.mGlyph->GetRect(sprite.mX, sprite.mY, sprite.mScale);
    KAMOFont* font = sprite.mStyle ? sprite.mStyle->GetFont() : nullptr;
    KAMOGlyphSet* set = font ? font->GetGlyphSet(sprite.mStyle->GetSize()) : nullptr;
    // The line box of the glyph's set: from the ascent above the baseline,
    // one line high.
    if (set) {
      // Example: baseline y 40, ascent 12, height 16 and scale 1 give a box from 28 to 44.
      glyph.yMin = sprite.mY - set->mAscent * sprite.mScale;
      glyph.yMax = glyph.yMin + set->mHeight * sprite.mScale;
    }
    glyph.Normalize();
    if (found) {
      rect.GrowRect(glyph);
    } else {
      rect = glyph;
      found = true;
    }
  }
  return found;
}

void KAMOTextBox::Draw(int32_t) {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  // A reveal of 0 draws nothing and sets no state.
  if (!device || !IsVisible() || reveal_ == 0) return;
  if (KAMOTransformBase* uv = GetUVTransform()) {
    device->SetUVTransform(uv->GetLocalToWorldMtx());
  } else {
    device->SetUVTransform();
  }
  ApplyGfxState();
  // The font shader is the fallback only when the prop has none.
  if (!GetShader()) KAMOShaderMgr::Bind(KAMOShaderMgr::FONT_SHADER);
  device->SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM, mLocalToWorldMtx);
  device->SetVertexMtxMode(KAMOGfxDevice::MODEL, KAMOGfxDevice::CLIP);
  device->SetUVMtxMode(KAMOGfxDevice::UV_MODEL, KAMOGfxDevice::UV_TEXTURE);
  // The pen colour before the loop tints every glyph, so each glyph's pen is its own colour
  // modulated by it.
  const RKColorVec base = device->GetPenColor();

  KAMOGlyphDrawer drawer(*device);
  drawer.Begin();
  // Only the first reveal_ sprites show, capped at the sprite count.
  const uint32_t count = std::min(layout_.mSprites.Top(), reveal_);
  uint32_t penColor = 0;
  bool penSet = false;
  for (uint32_t i = 0; i < count; ++i) {
    const KAMOTextSprite& sprite = layout_.mSprites[i];
    KAMOFont* font = sprite.mStyle ? sprite.mStyle->GetFont() : nullptr;
    if (!font || !sprite.mGlyph) continue;
    const bool highlighted = sprite.mFlags & KAMOTextSprite::FLAG_HIGHLIGHT;
    const uint32_t color = highlighted ? sprite.mColor : sprite.mStyle->GetColor();
    // The pen changes only when the colour does, the first glyph included.
    if (!penSet || color != penColor) {
      RKColorVec pen;
      pen.SetRGBA(color);
      pen.Modulate(base);
      device->SetPenColor(pen);
      penColor = color;
      penSet = true;
    }
    drawer.DrawGlyph(*font, *sprite.mGlyph, sprite.mX, sprite.mY, sprite.mScale);
  }
  drawer.End();
}

void KAMOTextBox::DrawDebug(int32_t) {
  // Lays out first so the lines drawn are current.
  Layout();
  KAMODebugLines* lines = KAMODebugLines::Get();
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!lines || !device) return;
  KAMODraw::Bind();
  device->SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM, mLocalToWorldMtx);
  device->SetVertexMtxMode(KAMOGfxDevice::MODEL, KAMOGfxDevice::CLIP);
  // Each layer draws only when its debug style is bound.
  if (lines->BindStyle(KAMODebugLines::TEXT_BOX)) KAMODraw::DrawRectOutline(layout_.mFrame);
  if (lines->BindStyle(KAMODebugLines::TEXT_BOX_BASELINES)) {
    for (uint32_t i = 0; i < layout_.mLines.Top(); ++i) {
      const KAMOTextLine& line = layout_.mLines[i];
      // The baseline lies at the line's ascent past its y min.
      const float y = line.mRect.yMin + line.mAscent;
      KAMODraw::DrawLine(line.mRect.xMin, y, line.mRect.xMax, y);
    }
  }
  if (lines->BindStyle(KAMODebugLines::TEXT_BOX_LAYOUT)) {
    for (uint32_t i = 0; i < layout_.mLines.Top(); ++i) KAMODraw::DrawRectOutline(layout_.mLines[i].mRect);
  }
}

// --- Script functions ---

void KAMOTextBox::RegisterClassTable(KAMOLuaState& state) {
  // The box is both a prop and an action, so both class tables and both method sets are
  // registered.
  KAMOProp::RegisterClassTable(state);
  KAMOAction::RegisterClassTable(state);
  state.SetFields({
      {"LEFT_JUSTIFY", KAMOTextLayout::LEFT_JUSTIFY},
      {"CENTER_JUSTIFY", KAMOTextLayout::CENTER_JUSTIFY},
      {"RIGHT_JUSTIFY", KAMOTextLayout::RIGHT_JUSTIFY},
      {"WORD_BREAK_NONE", KAMOTextLayout::WORD_BREAK_NONE},
      {"WORD_BREAK_CHAR", KAMOTextLayout::WORD_BREAK_CHAR},
  });
}

void KAMOTextBox::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOProp::RegisterInstanceMethods(state);
  KAMOAction::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"clearHighlights", &_clearHighlights},
      {"getAlignment", &_getAlignment},
      {"getAnonymousStyleCount", &_getAnonymousStyleCount},
      {"getGlyphScale", &_getGlyphScale},
      {"getLineSpacing", &_getLineSpacing},
      {"getRect", &_getRect},
      {"getStringBounds", &_getStringBounds},
      {"getStyle", &_getStyle},
      {"more", &_more},
      {"nextPage", &_nextPage},
      {"reserveCurves", &_reserveCurves},
      {"revealAll", &_revealAll},
      {"setAlignment", &_setAlignment},
      {"setCurve", &_setCurve},
      {"setGlyphScale", &_setGlyphScale},
      {"setHighlight", &_setHighlight},
      {"setLineSpacing", &_setLineSpacing},
      {"setRect", &_setRect},
      {"setReveal", &_setReveal},
      {"setSnapToViewportScale", &_setSnapToViewportScale},
      {"setSpeed", &_setSpeed},
      {"setString", &_setString},
      {"setStyle", &_setStyle},
      {"setWordBreak", &_setWordBreak},
      {"setYFlip", &_setYFlip},
      {"spool", &_spool},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// clearHighlights()
int KAMOTextBox::_clearHighlights(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "U")
  self->ClearHighlights();
  return 0;
}

// getAlignment() -> horizontal, vertical
int KAMOTextBox::_getAlignment(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "U")
  state.PushU32(self->GetLayout().mHAlign);
  state.PushU32(self->GetLayout().mVAlign);
  return 2;
}

// getGlyphScale() -> scale
int KAMOTextBox::_getGlyphScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "U")
  state.PushFloat(self->GetLayout().mGlyphScale);
  return 1;
}

// getLineSpacing() -> spacing
int KAMOTextBox::_getLineSpacing(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "U")
  state.PushFloat(self->GetLayout().mLineSpacing);
  return 1;
}

// getRect() -> x min, y min, x max, y max
int KAMOTextBox::_getRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "U")
  RKMetaRect<float> rect = self->GetRect();
  // A copy is normalized, so scripts get min before max even for a rect set in reverse.
  rect.Normalize();
  state.PushFloat(rect.xMin);
  state.PushFloat(rect.yMin);
  state.PushFloat(rect.xMax);
  state.PushFloat(rect.yMax);
  return 4;
}

// getStringBounds(index = 1, size = 0) -> x min, y min, x max, y max of the
// glyphs of the characters from index on, or nothing
int KAMOTextBox::_getStringBounds(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "Unn")
  const uint32_t index = state.GetU32(2, 1);
  RKMetaRect<float> rect;
  // Index 0 has no 0-based counterpart and returns nothing.
  if (index == 0 || !self->GetStringBounds(index - 1, state.GetU32(3, 0), rect)) return 0;
  state.PushFloat(rect.xMin);
  state.PushFloat(rect.yMin);
  state.PushFloat(rect.xMax);
  state.PushFloat(rect.yMax);
  return 4;
}

// getAnonymousStyleCount() -> the styles the markup made (laid out first,
// which parses the text)
int KAMOTextBox::_getAnonymousStyleCount(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "U")
  self->Layout();
  state.PushU32(static_cast<uint32_t>(self->GetAnonymousStyleCount()));
  return 1;
}

// getStyle([name]) -> the named style, else the default, or nothing
int KAMOTextBox::_getStyle(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "U")
  KAMOTextStyle* style = self->GetStyle(state.GetCString(2, ""));
  if (!style) return 0;
  style->PushUserdata(state);
  return 1;
}

// more() -> whether the page stops before the text's end (laid out first,
// so stepping through the pages needs no frames in between)
int KAMOTextBox::_more(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "U")
  self->Layout();
  state.PushBoolean(self->More());
  return 1;
}

// nextPage(reveal = true)
int KAMOTextBox::_nextPage(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "Ub")
  self->NextPage(state.GetBoolean(2, true));
  return 0;
}

// reserveCurves(count = 0)
int KAMOTextBox::_reserveCurves(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "Un")
  self->ReserveCurves(state.GetU32(2, 0));
  return 0;
}

// revealAll()
int KAMOTextBox::_revealAll(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "U")
  self->SetReveal(REVEAL_ALL);
  return 0;
}

// setAlignment(horizontal = LEFT_JUSTIFY, vertical = 0)
int KAMOTextBox::_setAlignment(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "Unn")
  self->SetAlignment(state.GetU32(2, KAMOTextLayout::LEFT_JUSTIFY), state.GetU32(3, 0));
  return 0;
}

// setCurve() releases every curve; setCurve(index, curve) fills a slot
int KAMOTextBox::_setCurve(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "U")
  if (state.StackTop() < 2) {
    self->ClearCurves();
    return 0;
  }
  const uint32_t index = state.GetU32(2, 1);
  KAMOAnimCurve* curve = state.GetObject<KAMOAnimCurve>(3, true);
  // Index 0 maps to UINT32_MAX, outside any slot, so SetCurve ignores the curve but still relays
  // out.
  self->SetCurve(index == 0 ? UINT32_MAX : index - 1, curve);
  return 0;
}

// setGlyphScale(scale = 1)
int KAMOTextBox::_setGlyphScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "Un")
  self->SetGlyphScale(state.GetFloat(2, 1.0f));
  return 0;
}

// setHighlight(index = 1, size = 0 [, r, g, b, a]): with a colour the
// characters take it, without they lose their highlight
int KAMOTextBox::_setHighlight(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "Unnnnnn")
  const uint32_t index = state.GetU32(2, 1);
  const uint32_t size = state.GetU32(3, 0);
  // A zero size or index changes no range, but the highlights are still reapplied.
  if (size != 0 && index != 0) {
    const uint32_t base = index - 1;
    // The end is clamped instead of wrapping: index 10 with size UINT32_MAX ends at UINT32_MAX.
    const uint32_t top = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{base} + size, UINT32_MAX));
    // Any fourth argument makes this a colour highlight; missing channels default to 1 and all are
    // clamped to 0..1.
    if (state.StackTop() >= 4) {
      const uint32_t color =
          RKColorConv::PackRGBAf(unitChannel(state.GetFloat(4, 1.0f)), unitChannel(state.GetFloat(5, 1.0f)),
                                 unitChannel(state.GetFloat(6, 1.0f)), unitChannel(state.GetFloat(7, 1.0f)));
      self->SetHighlight(base, top, color);
    } else {
      self->ClearHighlight(base, top);
    }
    // Compacting after each change drops emptied ranges and merges touching ones of one colour.
    self->CompactHighlights();
  }
  // Applied at once onto the current sprites, without waiting for a layout.
  self->ApplyHighlights();
  return 0;
}

// setLineSpacing(spacing = 0): negative spacing counts as 0
int KAMOTextBox::_setLineSpacing(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "Un")
  self->SetLineSpacing(state.GetFloat(2, 0.0f));
  return 0;
}

// setRect(x0 = 0, y0 = 0, x1 = 0, y1 = 0)
int KAMOTextBox::_setRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "Unnnn")
  self->SetRect(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f));
  return 0;
}

// setReveal(count = current): the first count sprites show
int KAMOTextBox::_setReveal(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "Un")
  self->SetReveal(state.GetU32(2, self->GetReveal()));
  return 0;
}

// setSnapToViewportScale(flag = current)
int KAMOTextBox::_setSnapToViewportScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "Ub")
  self->SetSnap(state.GetBoolean(2, self->GetLayout().mSnap));
  return 0;
}

// setSpeed(speed = current): sprites revealed per second while spooling
int KAMOTextBox::_setSpeed(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "Un")
  self->SetSpeed(state.GetFloat(2, self->GetSpeed()));
  return 0;
}

// setString(text = ""): a number is taken as its text
int KAMOTextBox::_setString(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "U")
  size_t length = 0;
  // lua_isstring accepts numbers too, and lua_tolstring turns them into their text; anything else
  // becomes empty text of length 0.
  const char* text = lua_isstring(state, 2) ? lua_tolstring(state, 2, &length) : "";
  self->SetString(text, length);
  return 0;
}

// setStyle([name,] style or nil)
int KAMOTextBox::_setStyle(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "U")
  const bool named = state.HasType(2, LUA_TSTRING) && lua_objlen(state, 2) > 0;
  const int styleIndex = named ? 3 : 2;
  self->SetStyle(named ? state.GetCString(2, "") : "", state.GetObject<KAMOTextStyle>(styleIndex, true));
  return 0;
}

// setWordBreak(mode = WORD_BREAK_NONE)
int KAMOTextBox::_setWordBreak(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "Un")
  self->SetWordBreak(state.GetU32(2, KAMOTextLayout::WORD_BREAK_NONE));
  return 0;
}

// setYFlip(flag = current)
int KAMOTextBox::_setYFlip(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "Ub")
  self->SetYFlip(state.GetBoolean(2, self->IsYFlip()));
  return 0;
}

// spool(reveal = 0) -> the text box, revealing from there while it runs
int KAMOTextBox::_spool(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBox, "Un")
  self->Spool(state.GetU32(2, 0));
  // Returns the box itself, so calls can chain.
  lua_pushvalue(state, 1);
  return 1;
}
