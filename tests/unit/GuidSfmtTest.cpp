/*
 * Tests three utilities: the rk_sfmt random generator, the rk_guid text and stream writers, and
 * the platform random byte sources. The generator tests pin a seeded sequence and show how `index`
 * drives refilling of the state block. The GUID tests check layout, version and variant digits,
 * uniqueness and stream formatting. A failing source is installed through
 * platform_set_random_source to show rk_guid_generate reporting it. RandomSourceOverride must stay
 * alive across the calls it affects, and it reinstalls the default on destruction.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/PlatformRandom.h"
#include "util/RKGuid.h"
#include "util/RKSfmt.h"

namespace {

// The bytes run 0 to 0x0e and then 0xff, so kCountingText has a high digit, a letter digit and a
// leading zero, and each group of the 8-4-4-4-12 layout can be told apart.
const uint8_t kCounting[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0xff};
const char kCountingText[] = "00010203-0405-0607-0809-0a0b0c0d0eff";

// Returns the whole stream contents, so anything already in `out`, or padding from its width,
// shows up in the result.
std::string written(std::ostringstream& out, const uint8_t* guid) {
  rk_guid_write(out, guid);
  return out.str();
}

// Ignores the request and reports failure, so any caller of the platform source sees an
// unavailable generator.
bool failingSource(void*, size_t) { return false; }

// Restores the system generator even when a test fails.
struct RandomSourceOverride {
  explicit RandomSourceOverride(PlatformRandomSource source) { platform_set_random_source(source); }
  ~RandomSourceOverride() { platform_set_random_source(nullptr); }
};

}  // namespace

TEST(RKSfmt, MatchesTheReferenceGenerator) {
  RKSfmtState sfmt;
  // Seeding leaves `index` at RK_SFMT_N32 (block used up), so the first draw regenerates and
  // returns element 0; after five draws `index` is 5.
  rk_sfmt_init_gen_rand(sfmt, 1234);
  EXPECT_EQ(sfmt.index, RK_SFMT_N32);
  const uint32_t expected[] = {3440181298u, 1564997079u, 1510669302u, 2930277156u, 1452439940u};
  for (uint32_t value : expected) EXPECT_EQ(rk_sfmt_gen_rand32(sfmt), value);
  EXPECT_EQ(sfmt.index, 5);
}

TEST(RKSfmt, SameSeedSameSequenceAcrossBlocks) {
  RKSfmtState a, b, other;
  rk_sfmt_init_gen_rand(a, 42);
  rk_sfmt_init_gen_rand(b, 42);
  rk_sfmt_init_gen_rand(other, 43);
  // Seeds 42 and 43 draw three whole blocks; at most nine chance matches out of 3 * RK_SFMT_N32
  // are tolerated.
  int differing = 0;
  for (int i = 0; i < 3 * RK_SFMT_N32; ++i) {
    uint32_t va = rk_sfmt_gen_rand32(a);
    ASSERT_EQ(va, rk_sfmt_gen_rand32(b)) << i;
    if (va != rk_sfmt_gen_rand32(other)) ++differing;
  }
  EXPECT_GT(differing, 3 * RK_SFMT_N32 - 10);

  // The caller's draw regenerates exactly when the block is used up.
  rk_sfmt_init_gen_rand(a, 7);
  // rk_sfmt_gen_rand_all refills `state`; setting `index` by hand then reads chosen slots
  // directly.
  rk_sfmt_gen_rand_all(a);
  uint32_t first = a.state[0];
  a.index = 0;
  EXPECT_EQ(rk_sfmt_gen_rand32(a), first);
  a.index = RK_SFMT_N32 - 1;
  uint32_t last = a.state[RK_SFMT_N32 - 1];
  EXPECT_EQ(rk_sfmt_gen_rand32(a), last);
  // Index RK_SFMT_N32 is past the block, so this draw refills, returns the new element 0
  // (differing from `first`) and leaves `index` at 1.
  EXPECT_NE(rk_sfmt_gen_rand32(a), first);
  EXPECT_EQ(a.index, 1);

  a.index = -5;  // a corrupt index regenerates instead of reading outside the block
  rk_sfmt_gen_rand32(a);
  EXPECT_EQ(a.index, 1);
}

TEST(RKGuid, GeneratedTextsAreVersion4AndUnique) {
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    std::string text = rk_guid_generate();
    ASSERT_EQ(text.size(), 36u) << text;
    for (size_t p = 0; p < text.size(); ++p) {
      // Dashes at 8, 13, 18 and 23 split 32 hex digits as 8-4-4-4-12, 36 characters in all.
      if (p == 8 || p == 13 || p == 18 || p == 23) {
        EXPECT_EQ(text[p], '-') << text;
      } else {
        // strchr also matches the terminating NUL, so `&& text[p]` rejects an embedded '\0'.
        EXPECT_TRUE(std::strchr("0123456789abcdef", text[p]) && text[p]) << text;
      }
    }
    // Digit 14 carries the version and digit 19 the variant, whose top two bits 10 allow only 8,
    // 9, a or b.
    EXPECT_EQ(text[14], '4') << text;
    EXPECT_TRUE(std::strchr("89ab", text[19])) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 500u);
}

TEST(RKGuid, WriteFormatsSixteenBytes) {
  const uint8_t zeros[16] = {};
  std::ostringstream plain;
  EXPECT_EQ(written(plain, zeros), "00000000-0000-0000-0000-000000000000");

  // The caller's flags and fill do not leak into the digits, and come back.
  std::ostringstream styled;
  // Digits must stay lowercase with no 0x prefix despite uppercase and showbase; writing 255
  // afterwards must give decimal "255", so no hex basefield is left behind.
  styled << std::uppercase << std::showbase << std::left << std::setfill('*');
  std::ios_base::fmtflags before = styled.flags();
  EXPECT_EQ(written(styled, kCounting), kCountingText);
  EXPECT_EQ(styled.flags(), before);
  EXPECT_EQ(styled.fill(), '*');
  EXPECT_EQ(styled.width(), 0);
  styled << 255;
  EXPECT_EQ(styled.str(), std::string(kCountingText) + "255");
}

TEST(RKGuid, WriteHonoursTheFieldWidth) {
  std::ostringstream right;
  // Width 40 minus the 36 characters leaves four fill characters on the left.
  right << std::right << std::setfill('.') << std::setw(40);
  EXPECT_EQ(written(right, kCounting), std::string("....") + kCountingText);

  std::ostringstream left;
  left << std::left << std::setw(38);
  // Width 38 with left adjustment adds two spaces, the default fill, after the text.
  EXPECT_EQ(written(left, kCounting), std::string(kCountingText) + "  ");

  std::ostringstream unadjusted;  // no adjustment chosen: no padding
  unadjusted << std::setw(40);
  EXPECT_EQ(written(unadjusted, kCounting), kCountingText);

  std::ostringstream narrow;
  narrow << std::right << std::setw(10);
  // A width below 36 pads nothing and truncates nothing.
  EXPECT_EQ(written(narrow, kCounting), kCountingText);

  std::ostringstream failed;
  failed.setstate(std::ios_base::failbit);
  // A stream already in the fail state receives nothing.
  EXPECT_EQ(written(failed, kCounting), "");
}

TEST(RKGuid, GenerateReportsAFailingRandomSource) {
  RandomSourceOverride failing(&failingSource);
  try {
    rk_guid_generate();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "system failed to generate random data.");
  }
}

TEST(RKGuid, MacAddressIsAlwaysZeros) { EXPECT_EQ(rk_mac_address_string(), "000000000000"); }

TEST(PlatformRandom, BothPathsDeliverBytes) {
  uint8_t a[64] = {}, b[64] = {}, c[64] = {};
  ASSERT_TRUE(platform_random_bytes(a, sizeof(a)));
  ASSERT_TRUE(platform_random_bytes(b, sizeof(b)));
  // The urandom path must fill independently; 64 equal bytes by chance is not expected.
  ASSERT_TRUE(platform_random_bytes_urandom(c, sizeof(c)));
  EXPECT_NE(std::memcmp(a, b, sizeof(a)), 0);
  EXPECT_NE(std::memcmp(a, c, sizeof(a)), 0);
  // A zero-length request succeeds without touching the buffer.
  EXPECT_TRUE(platform_random_bytes(a, 0));
}
