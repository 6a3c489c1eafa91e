// The BMFont description tokenizer and the span allocator behind glyph
// cache pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/KAMOBMFontParser.h"
#include "text/KAMOSpanList.h"

namespace {

// Each line as "tag:key=value,key=value".
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  KAMOBMFontParser parser(text);
  KAMOBMFontParser::Line line;
  while (parser.Next(line)) {
    // The number is the source line of the tag. A bare word before a tag starts its own entry with
    // that line's number, as the junk case shows.
    std::string s = line.tag + "@" + std::to_string(line.number) + ":";
    for (size_t i = 0; i < line.pairs.size(); ++i) {
      // Pairs are joined by commas with no trailing separator, and values appear as the parser
      // returns them, with the surrounding quotes removed.
      s += (i ? "," : "") + line.pairs[i].first + "=" + line.pairs[i].second;
    }
    out.push_back(s);
  }
  return out;
}

TEST(BMFontParser, SplitsLinesIntoTagsAndPairs) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"info size=32 face=\"Two Words\"\ncommon base=20\n", {"info@1:size=32,face=Two Words", "common@2:base=20"}},
      {"info size=10\r\nchar id=65\r\n", {"info@1:size=10", "char@2:id=65"}},
      {"page id=0 file=\"a \\\"b\\\".png\"\n", {"page@1:id=0,file=a \\\"b\\\".png"}},
      {"info face=\"\"\" size=3\n", {"info@1:face=\",size=3"}},
      {"info face=\"open\nchar id=1\n", {"info@1:face=open", "char@2:id=1"}},
      {"info\nchar id=2", {"info@1:", "char@2:id=2"}},
      {"junk info size=4\n", {"junk@1:", "info@1:size=4"}},
      {"chars count=2\nkernings count=0\n", {"chars@1:count=2", "kernings@2:count=0"}},
      {"", {}},
      {"== \"\"\n\0", {}},
  };
  // Each text reaches the parser as a C string, so it ends at the first 0 byte. The \0 in the last
  // case is never seen.
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.text), c.lines) << c.text;
}

TEST(BMFontParser, ReadsNumbersLikeTheCLibrary) {
  KAMOBMFontParser::Line line;
  line.pairs = {{"ID", "12abc"}, {"big", "99999999999"}, {"neg", "-7"}, {"x", "2.5e1"}};
  // Key lookup ignores case unless the second argument asks for exact case. Leading digits are
  // read and the rest of the value ignored, so 12abc gives 12.
  EXPECT_EQ(line.GetInt("id"), 12);
  EXPECT_EQ(line.GetInt("id", true), 0) << "exact case";
  // A value beyond int range saturates to 2147483647 instead of wrapping, and a missing key gives
  // 0.
  EXPECT_EQ(line.GetInt("big"), 2147483647) << "saturated";
  EXPECT_EQ(line.GetInt("neg"), -7);
  EXPECT_DOUBLE_EQ(line.GetReal("x"), 25.0);
  EXPECT_EQ(line.GetInt("missing"), 0);
}

TEST(SpanList, AllocSplitsAndExpandGrows) {
  KAMOSpanList list;
  EXPECT_EQ(list.Alloc(4), nullptr) << "empty";
  list.Expand(8);
  // Alloc fills from base 0, first fit: 3 takes [0,3), and then 5 takes [3,8), which leaves no
  // free room.
  KAMOSpan* a = list.Alloc(3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->base, 0u);
  EXPECT_EQ(a->size, 3u);
  KAMOSpan* b = list.Alloc(5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->base, 3u);
  EXPECT_EQ(list.Alloc(1), nullptr) << "full";
  list.Expand(4);
  EXPECT_EQ(list.GetTotal(), 8u) << "never shrinks";
  list.Expand(16);
  KAMOSpan* c = list.Alloc(8);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->base, 8u);
  EXPECT_EQ(list.GetLargestFree(), 0u);
  // Growing 16 to 20 to 24 extends the free last span each time rather than adding spans of 4, so
  // the largest free run is 8.
  list.Expand(20);
  list.Expand(24);
  EXPECT_EQ(list.GetLargestFree(), 8u) << "a free last span grows";
}

}  // namespace
