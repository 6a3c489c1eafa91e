// Fuzzes the style markup parser and the text designer on outside text:
// whatever the string and the frame, parsing ends with spans inside the
// text in order, every sprite lies inside a span, and paging from the first
// page reaches the end, each page starting past the one before. The first
// bytes choose the frame, line spacing, word break and alignment; the rest
// is the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzRequire.h"
#include "script/KAMOContextGlobals.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaRuntime.h"
#include "sim/KAMONode.h"
#include "text/KAMOFont.h"
#include "text/KAMOTextDesigner.h"
#include "text/KAMOTextLayout.h"
#include "text/KAMOTextStyle.h"
#include "text/KAMOTextStyleParser.h"
#include "text/KAMOTextStyleSet.h"

namespace {

// A font whose sets at 16 and 32 hold the printable ASCII glyphs, one in
// five of them wide, with kerning on a few pairs; no reader, no cache.
KAMOFont* makeFont() {
  auto* font = new KAMOFont;
  for (float size : {16.0f, 32.0f}) {
    KAMOGlyphSet& set = font->AffirmGlyphSet(size);
    set.mHeight = size * 1.25f;
    set.mAscent = size;
    for (uint32_t code = 32; code < 127; ++code) {
      KAMOGlyph& glyph = set.AffirmLoadedGlyph(code);
      glyph.mWidth = code % 5 == 0 ? size * 4 : size / 2;
      glyph.mHeight = set.mHeight;
      glyph.mAdvanceX = glyph.mWidth + 1;
      glyph.mBearingX = code % 7 == 0 ? -1.0f : 0.0f;
      if (code % 11 == 0) glyph.mKernTable.Init(1);
      if (code % 11 == 0) glyph.mKernTable[0] = KAMOKernVec{-2.0f, 0.0f, code + 1};
    }
  }
  return font;
}

struct Fixture {
  KAMONode* owner;
  KAMOTextStyleSet* styles;
};

Fixture openContext() {
  KAMOContextGlobals::SetCurrent(KAMOContextGlobals::Create());
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Affirm();
  KAMOLogMgr* log = KAMOLogMgr::Affirm();
  runtime->OpenState();
  runtime->OpenStandardLibraries();
  log->RegisterDefaultMessages();
  log->SetLogLevel(KAMOLogMgr::LOG_NONE);
  kamo_register_factory_class<KAMONode>();
  kamo_register_factory_class<KAMOFont>();
  kamo_register_factory_class<KAMOTextStyle>();
  // Held for the whole run: the owner (pinned as a global, so its members
  // stay reachable), its styles and their font.
  auto* owner = new KAMONode;
  owner->RetainObject();
  KAMOLuaState state(runtime->GetMainState().Get());
  owner->PushUserdata(state);
  lua_setglobal(state, "owner");
  auto* styles = new KAMOTextStyleSet(*owner);
  KAMOFont* font = makeFont();
  const char* names[] = {"", "b", "big", "c"};
  float sizes[] = {16.0f, 16.0f, 32.0f, 24.0f};
  for (int i = 0; i < 4; ++i) {
    auto* style = new KAMOTextStyle;
    style->SetFont(font);
    style->SetSize(sizes[i]);
    style->SetScale(i == 3 ? 1.5f : 1.0f);
    styles->SetStyle(names[i], style);
  }
  return {owner, styles};
}

float frameSide(uint8_t byte) { return byte < 8 ? static_cast<float>(byte) : static_cast<float>(byte) * 3.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture = openContext();
  if (size < 4 || size > (1u << 14)) return 0;
  KAMOTextLayout layout;
  layout.mFrame.Init(0.0f, 0.0f, frameSide(data[0]), frameSide(data[1]));
  layout.mLineSpacing = static_cast<float>(data[2] & 0x0F);
  layout.mWordBreak = (data[2] >> 4) & 1;
  layout.mSnap = (data[2] >> 5) & 1;
  layout.mHAlign = data[3] % 3;
  layout.mVAlign = (data[3] / 3) % 3;
  layout.SetText(reinterpret_cast<const char*>(data + 4), size - 4);

  KAMOTextStyleParser::Parse(layout, *fixture.styles);
  const uint32_t length = static_cast<uint32_t>(layout.mText.size());
  uint32_t last = 0;
  for (uint32_t i = 0; i < layout.mSpans.Top(); ++i) {
    const KAMOTextStyleSpan& span = layout.mSpans[i];
    REQUIRE(span.mStyle != nullptr);
    REQUIRE(span.mBase >= last && span.mBase < span.mTop && span.mTop <= length);
    last = span.mTop;
  }

  // Each page starts past the one before; the text has fewer pages than bytes.
  uint32_t pages = 0;
  for (;;) {
    REQUIRE(++pages <= length + 2);
    layout.ResetLayout();
    KAMOTextDesigner designer;
    designer.Init(layout);
    designer.BuildLayout();
    for (uint32_t i = 0; i < layout.mSprites.Top(); ++i) {
      const KAMOTextSprite& sprite = layout.mSprites[i];
      REQUIRE(sprite.mStringIndex >= layout.mCurrentPage && sprite.mStringIndex < length);
    }
    for (uint32_t i = 0; i < layout.mLines.Top(); ++i) {
      const KAMOTextLine& line = layout.mLines[i];
      REQUIRE(line.mFirstSprite + line.mSpriteCount <= layout.mSprites.Top());
    }
    if (!layout.mMore) break;
    REQUIRE(layout.mNextPage > layout.mCurrentPage);
    layout.NextPage();
  }
  fixture.styles->ReleaseAnonymousStyles();
  lua_gc(KAMOLuaRuntime::Get()->GetMainState().Get(), LUA_GCCOLLECT, 0);
  return 0;
}
