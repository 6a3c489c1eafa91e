#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

class KAMOTextLayout;
class KAMOTextStyle;

// Where the markup parser finds styles: the holder of a text's named styles.
class KAMOTextStyleSource {
 public:
  virtual ~KAMOTextStyleSource() = default;
  // The style of that name; for an unknown name the default style (the
  // empty name); none when there is no default style.
  virtual KAMOTextStyle* GetStyle(const std::string& name) = 0;
  // A new style owned by the source with the given style's font, size,
  // scale and colour.
  virtual KAMOTextStyle* AddAnonymousStyle(const KAMOTextStyle& like) = 0;
};

// Splits a text into style spans by its markup, requests every character's
// glyph from the font of its style and renders them in one batch per font.
//
//   <name>     switches to the named style (an unknown name: the default)
//   <c:hex>    switches to a copy of the current style in that colour:
//              1, 2, 3, 4, 6, 7 or 8 hex digits (grey, grey, RGB, RGBA,
//              RRGGBB, RRGGBB with A, RRGGBBAA); 0 or 5 digits give white
//   </...> <>  return to the previous style (never past the default)
//   <<         a "<" that starts no tag
//
// A tag that does not complete (no ">", blanks in a name, a bad or ninth hex
// digit) is plain text. Any string parses; the parser only ever reads up to
// the string's first NUL.
class KAMOTextStyleParser {
 public:
  static void Parse(KAMOTextLayout& layout, KAMOTextStyleSource& styles);
  // Packed RGBA (red in the low byte) from the digit values of a colour tag.
  static uint32_t ParseColor(const uint8_t* digits, uint32_t count);

 private:
  KAMOTextStyleParser(KAMOTextLayout& layout, KAMOTextStyleSource& styles);

  void ParseText();
  bool ParseTag();
  // Scans to the ">" of a name; false at a NUL or a blank first.
  bool ScanName();
  bool ParseColorTag(uint32_t start);
  void Pop();
  void PushStyle(KAMOTextStyle* style);
  void Flush();
  void StartSpan() { spanBase_ = spanTop_ = index_; }

  KAMOTextLayout& layout_;
  KAMOTextStyleSource& styles_;
  const uint8_t* text_;
  uint32_t index_ = 0;
  uint32_t spanBase_ = 0;
  uint32_t spanTop_ = 0;
  std::vector<KAMOTextStyle*> stack_;
  std::vector<KAMOTextStyle*> active_;  // distinct styles, in first use order
  std::unordered_set<KAMOTextStyle*> activeSet_;
  KAMOTextStyle* current_ = nullptr;
};
