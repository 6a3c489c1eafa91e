/*
 * Turns the markup in a layout's text into style spans and glyph requests in one left-to-right
 * pass over the bytes up to the first NUL. Parse seeds the style stack with the default style.
 * ParseText then alternates between ParseTag, which may consume a tag and switch styles, and
 * reading one UTF-8 character into the open span. Every style change first flushes the open span
 * [spanBase_, spanTop_) under the outgoing style and restarts it at index_. Styles are recorded in
 * first-use order so each font's glyph batch can be rendered once at the end.
 */
#include "text/KAMOTextStyleParser.h"

#include <algorithm>

#include "text/KAMOFont.h"
#include "text/KAMOTextLayout.h"
#include "text/KAMOTextStyle.h"
#include "util/RKColorConv.h"
#include "util/RKHexStream.h"
#include "util/RKUtf8.h"

namespace {

// Eight digits (RRGGBBAA) is the longest form; a ninth makes the whole tag plain text.
constexpr uint32_t kMaxColorDigits = 8;

// What ends a tag name without ending the tag: the tag then is text.
bool breaksName(uint8_t c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

}  // namespace

void KAMOTextStyleParser::Parse(KAMOTextLayout& layout, KAMOTextStyleSource& styles) {
  layout.mSpans.Reset();
  // Without a default style nothing is parsed: the spans stay empty and no glyph is requested.
  KAMOTextStyle* fallback = styles.GetStyle("");
  if (!fallback) return;
  KAMOTextStyleParser parser(layout, styles);
  parser.PushStyle(fallback);
  parser.ParseText();
}

// text_ points into mText's buffer, so the layout's string must not change while the parser runs.
KAMOTextStyleParser::KAMOTextStyleParser(KAMOTextLayout& layout, KAMOTextStyleSource& styles)
    : layout_(layout), styles_(styles), text_(reinterpret_cast<const uint8_t*>(layout.mText.c_str())) {}

void KAMOTextStyleParser::PushStyle(KAMOTextStyle* style) {
  // A style enters active_ only on its first push, so repeated tags of one style add it once.
  if (activeSet_.insert(style).second) active_.push_back(style);
  stack_.push_back(style);
  current_ = style;
}

void KAMOTextStyleParser::Flush() {
  // Empty spans, such as the one between two adjacent tags, are not pushed.
  if (current_ && spanBase_ < spanTop_) layout_.PushSpan(spanBase_, spanTop_, current_);
}

void KAMOTextStyleParser::ParseText() {
  for (;;) {
    if (ParseTag()) continue;
    // index_ steps past the NUL, but spanTop_ stays at the end of the last character, so the final
    // span excludes the terminator.
    if (text_[index_] == 0) {
      ++index_;
      break;
    }
    uint32_t code = rk_utf8_next_char(text_, index_);
    current_->AffirmGlyph(code);
    // The span grows to the end of each character read; a tag leaves spanTop_ before its "<" for
    // the next Flush.
    spanTop_ = index_;
  }
  Flush();
  StartSpan();
  // Every glyph requested above is rendered once, a batch per font (colour
  // tags make many styles of one font).
  std::unordered_set<KAMOFont*> processed;
  for (KAMOTextStyle* style : active_) {
    KAMOFont* font = style->GetFont();
    if (font && processed.insert(font).second) font->ProcessGlyphs();
  }
}

bool KAMOTextStyleParser::ParseTag() {
  if (text_[index_] != '<') return false;
  const uint32_t start = index_++;
  bool done = false;
  switch (text_[index_]) {
    // A "<" right before the NUL is no tag: index_ rewinds and the "<" is read as text.
    case 0:
      break;
    case '<':
      // The first "<" is dropped; the second is read again, as text or as
      // the start of a tag.
      Flush();
      index_ = start + 1;
      StartSpan();
      return true;
    case '/':
      // The name after "/" is not checked: any closing tag pops once, just like "<>".
      done = ScanName();
      if (done) Pop();
      break;
    case '>':
      ++index_;
      Pop();
      done = true;
      break;
    case 'c':
      // Only "<c:" starts a colour tag; "<c>" or "<cx>" is an ordinary style name.
      if (text_[index_ + 1] == ':') {
        done = ParseColorTag(start);
        break;
      }
      [[fallthrough]];
    default:
      done = ScanName();
      if (done) {
        Flush();
        StartSpan();
        // The name excludes "<" and ">": for "<bold>" at start 0, index_ ends at 6 and the length
        // is 6 - 0 - 2 = 4.
        std::string name(reinterpret_cast<const char*>(text_ + start + 1), index_ - start - 2);
        KAMOTextStyle* style = styles_.GetStyle(name);
        // stack_.front() is the default pushed by Parse; it covers a source that returns no style.
        PushStyle(style ? style : stack_.front());
      }
      break;
  }
  // A failed tag rewinds so that ParseText reads its "<" as an ordinary character.
  if (!done) index_ = start;
  return done;
}

// From index_ to just past the next ">".
bool KAMOTextStyleParser::ScanName() {
  for (;; ++index_) {
    uint8_t c = text_[index_];
    if (c == '>') {
      ++index_;
      return true;
    }
    if (breaksName(c)) return false;
  }
}

bool KAMOTextStyleParser::ParseColorTag(uint32_t start) {
  index_ = start + 3;  // past "<c:"
  uint8_t digits[kMaxColorDigits];
  uint32_t count = 0;
  for (;; ++index_) {
    uint8_t c = text_[index_];
    if (c == '>') break;
    int value = rk_hex_digit_value(c);
    // The loop ends only at ">", so every other byte that is not a hex digit, a NUL included, has
    // to fail here through a value above 15; the count check keeps the digits within their eight
    // slots.
    if (value > 15 || count == kMaxColorDigits) return false;
    digits[count++] = static_cast<uint8_t>(value);
  }
  ++index_;
  Flush();
  StartSpan();
  // The copy keeps the current style's font, size and scale, so a colour tag inside a named style
  // changes only the colour.
  KAMOTextStyle* style = styles_.AddAnonymousStyle(*current_);
  if (!style)
    style = current_;  // the holder could not make one: the colour is lost, not the text
  else
    style->SetColor(ParseColor(digits, count));
  PushStyle(style);
  return true;
}

void KAMOTextStyleParser::Pop() {
  Flush();
  StartSpan();
  // An unmatched closing tag still flushes and restarts the span, so it only splits the text at
  // that point.
  if (stack_.size() < 2) return;  // the default style stays
  stack_.pop_back();
  current_ = stack_.back();
}

uint32_t KAMOTextStyleParser::ParseColor(const uint8_t* d, uint32_t count) {
  auto byte = [](uint32_t high, uint32_t low) { return static_cast<uint8_t>(high * 16 + low); };
  // Multiplying by 17 repeats a digit in both nibbles: 0xA gives 170 (0xAA).
  auto nibble = [](uint32_t digit) { return static_cast<uint8_t>(digit * 17); };
  switch (count) {
    case 1:
      return RKColorConv::PackRGBA(nibble(d[0]), nibble(d[0]), nibble(d[0]), 255);
    case 2:
      // Two digits make one grey byte: "3a" gives 58 in red, green and blue.
      return RKColorConv::PackRGBA(byte(d[0], d[1]), byte(d[0], d[1]), byte(d[0], d[1]), 255);
    case 3:
      return RKColorConv::PackRGBA(nibble(d[0]), nibble(d[1]), nibble(d[2]), 255);
    case 4:
      return RKColorConv::PackRGBA(nibble(d[0]), nibble(d[1]), nibble(d[2]), nibble(d[3]));
    case 6:
      return RKColorConv::PackRGBA(byte(d[0], d[1]), byte(d[2], d[3]), byte(d[4], d[5]), 255);
    case 7:
      // The lone alpha digit becomes the high nibble: "8" gives 0x80, that is 128.
      return RKColorConv::PackRGBA(byte(d[0], d[1]), byte(d[2], d[3]), byte(d[4], d[5]), byte(d[6], 0));
    case 8:
      return RKColorConv::PackRGBA(byte(d[0], d[1]), byte(d[2], d[3]), byte(d[4], d[5]), byte(d[6], d[7]));
    default:
      // Counts of 0 and 5 land here: opaque white.
      return 0xFFFFFFFF;
  }
}
