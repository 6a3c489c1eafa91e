/*
 * Checks the UTF-8 decoder on 0-terminated and length-bounded input, the string hash against a
 * local reimplementation, and the interned-string table's one record per text. Decoder inputs are
 * copied into exact-size heap blocks, so any read past the last byte lands outside the allocation
 * where a sanitizer can see it. The hash test pins results, and comparing with unsignedHashOf
 * shows how bytes of 0x80 and above are treated. The interning tests check that equal text shares
 * a record, that texts with one hash keep separate records, and that threads interning the same
 * names agree.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "util/RKInternedString.h"
#include "util/RKStringHash.h"
#include "util/RKUtf8.h"

namespace {

// The bytes in a heap block of exactly their size, so that the sanitizer
// catches any read past them.
std::unique_ptr<uint8_t[]> exactCopy(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  return copy;
}

// Hashes the text without its terminator, from the same seed unsignedHashOf starts with, so the
// two results can be compared directly.
uint32_t hashOf(const char* text) {
  return rk_fnv1a_hash(RK_FNV1A_SEED, text, static_cast<uint32_t>(std::strlen(text)));
}

// The same FNV-1a and mixing over unsigned bytes, for comparison.
uint32_t unsignedHashOf(const char* text) {
  uint32_t h = RK_FNV1A_SEED;
  // Each byte is widened as unsigned before the XOR, so this agrees with hashOf only while every
  // byte is below 0x80.
  for (const char* p = text; *p; ++p) h = (h ^ static_cast<uint8_t>(*p)) * 16777619u;
  // These steps must repeat rk_fnv1a_hash's final mixing exactly, or even plain ASCII text would
  // compare unequal.
  h *= 8193u;
  h ^= h >> 7;
  h *= 9u;
  h ^= h >> 17;
  return h * 33u;
}

}  // namespace

TEST(RKUtf8, DecodesTerminatedText) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // the terminating 0 included
    uint32_t codePoint;
    uint32_t advance;
  } cases[] = {
      {"ascii", {0x41, 0}, 65, 1},
      {"two bytes", {0xC3, 0xA9, 0}, 233, 2},
      {"three bytes", {0xE2, 0x82, 0xAC, 0}, 8364, 3},
      {"four bytes", {0xF0, 0x9F, 0x98, 0x80, 0}, 128512, 4},
      {"six bytes", {0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0}, 0x7FFFFFFF, 6},
      {"terminator", {0}, 0, 1},
      {"stray continuation", {0xA9, 0xA9, 0x41, 0}, 0xFFFFFA69u, 2},
      {"lead without continuation", {0xC3, 0x41, 0}, 0xC3, 1},
      {"cut short by the terminator", {0xE2, 0x82, 0}, 0x882, 2},
      {"overlong run stops after six", {0xFC, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0}, 0, 6},
  };
  for (const Case& c : cases) {
    auto text = exactCopy(c.bytes);
    uint32_t index = 0;
    // Index starts at 0 and advances by the bytes consumed; reaching the terminator returns 0 and
    // still consumes one byte.
    EXPECT_EQ(rk_utf8_next_char(text.get(), index), c.codePoint) << c.name;
    EXPECT_EQ(index, c.advance) << c.name;
  }
}

TEST(RKUtf8, LongRunsOfContinuationBytesStayInBounds) {
  std::vector<uint8_t> bytes(40, 0xBF);
  bytes[0] = 0xC3;
  bytes.push_back(0);
  auto text = exactCopy(bytes);
  // One lead byte and 39 continuation bytes make 40 bytes. At most six are taken per call, so 6 ×
  // 6 + 4 = 40 bytes take seven nonzero calls. The terminator call then returns 0 and leaves index
  // at 41, which is bytes.size().
  uint32_t index = 0;
  int calls = 0;
  while (rk_utf8_next_char(text.get(), index) != 0) ++calls;
  EXPECT_EQ(index, bytes.size());
  EXPECT_EQ(calls, 7);  // six bytes at a time, the last call four
}

TEST(RKUtf8, DecodesAWholeString) {
  const char* text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  std::vector<uint32_t> codePoints;
  uint32_t index = 0;
  while (uint32_t c = rk_utf8_next_char(bytes, index)) codePoints.push_back(c);
  EXPECT_EQ(codePoints, (std::vector<uint32_t>{65, 233, 8364, 128512}));
  // The loop ends on the 0 returned for the terminator, which still moves index past it, hence
  // strlen + 1.
  EXPECT_EQ(index, std::strlen(text) + 1);
}

TEST(RKUtf8, BoundedBuffersAreNeverReadPastTheirLength) {
  struct Case {
    std::vector<uint8_t> bytes;  // no terminator
    std::vector<uint32_t> codePoints;
    uint32_t end;
  } cases[] = {
      {{0xE2, 0x82, 0xAC}, {8364}, 3},    {{0xE2, 0x82}, {0x882}, 2}, {{0x41}, {65}, 1},
      {{0xC3, 0xA9, 0x41}, {233, 65}, 3}, {{0x00, 0x41}, {0, 65}, 2},  // an embedded 0 is a character here
  };
  for (const Case& c : cases) {
    auto text = exactCopy(c.bytes);
    const uint32_t length = static_cast<uint32_t>(c.bytes.size());
    // With an explicit length the decoder stops at that length, not at a 0 byte. So 0x00 decodes
    // as a character, and a sequence cut short by the end yields the same partial value as in the
    // terminated form.
    uint32_t index = 0;
    std::vector<uint32_t> decoded;
    while (index < length) decoded.push_back(rk_utf8_next_char(text.get(), length, index));
    EXPECT_EQ(decoded, c.codePoints);
    EXPECT_EQ(index, c.end);
    EXPECT_EQ(rk_utf8_next_char(text.get(), length, index), 0u);  // at the end: 0, index kept
    EXPECT_EQ(index, c.end);
  }
}

TEST(RKStringHash, SignedBytesAndMixing) {
  struct Case {
    const char* text;
    uint32_t hash;
  } cases[] = {
      {"", 0x5902879e},
      {"a", 0xd94aa0cf},
      {"hello", 0xeb22d089},
      {"caf\xC3\xA9", 0xb1230ec5},
  };
  // The pinned values catch any change to the seed, the byte loop or the mixing; even the empty
  // text gets a nonzero hash from the seed and mixing alone.
  for (const Case& c : cases) EXPECT_EQ(hashOf(c.text), c.hash) << c.text;
  EXPECT_EQ(hashOf("hello"), unsignedHashOf("hello"));
  // ASCII reads the same signed or unsigned, so only text with high bytes can tell the two apart.
  EXPECT_NE(hashOf("caf\xC3\xA9"), unsignedHashOf("caf\xC3\xA9"));
}

TEST(RKInternedString, SameTextSameRecord) {
  const RKInternedString::Record* empty = RKInternedString::Intern(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(RKInternedString::Intern(""), empty);
  // The empty record's hash is 0, although hashOf("") is not, so null and "" map to one record
  // whose hash is not computed from its text.
  EXPECT_EQ(empty->hash, 0u);
  EXPECT_STREQ(empty->text, "");
  EXPECT_EQ(RKInternedString().GetRecord(), empty);

  std::string source = "worker thread";
  RKInternedString a(source.c_str());
  source[0] = 'W';  // the table keeps its own copy
  RKInternedString b("worker thread");
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a.Text(), "worker thread");
  EXPECT_EQ(a.Hash(), hashOf("worker thread"));
  RKInternedString copy(a);
  // A copy shares the record pointer rather than interning the text again.
  EXPECT_EQ(copy.GetRecord(), a.GetRecord());
  EXPECT_NE(a, RKInternedString("Worker thread"));
}

TEST(RKInternedString, CollidingHashesKeepTheirOwnText) {
  // This only checks that the two names really share a hash; if the hash changes, the test would
  // no longer cover two texts with one hash.
  ASSERT_EQ(hashOf("name139599"), hashOf("name322382"));
  RKInternedString first("name139599");
  RKInternedString second("name322382");
  EXPECT_NE(first, second);
  EXPECT_STREQ(first.Text(), "name139599");
  EXPECT_STREQ(second.Text(), "name322382");
  EXPECT_EQ(first.Hash(), second.Hash());
  // Interning either text again finds its own record, so lookup compares the text and not just the
  // hash.
  EXPECT_EQ(RKInternedString("name322382"), second);
  EXPECT_EQ(RKInternedString("name139599"), first);
}

TEST(RKInternedString, ConcurrentInterningAgrees) {
  const int kNames = 200;
  std::vector<const RKInternedString::Record*> seen[4];
  std::vector<std::thread> threads;
  for (auto& records : seen) {
    // Each thread appends only to its own vector, captured by reference, so the threads share
    // nothing but the intern table.
    threads.emplace_back([&records] {
      for (int i = 0; i < kNames; ++i)
        records.push_back(RKInternedString::Intern(("task" + std::to_string(i)).c_str()));
    });
  }
  // All threads are joined before the lists are read. Four equal lists mean each name got one
  // record, whichever thread created it.
  for (std::thread& t : threads) t.join();
  for (const auto& records : seen) EXPECT_EQ(records, seen[0]);
}
