/*
 * Tests rk_fscanf, the formatted reader of the virtual file layer, by giving it the same bytes
 * twice: once as a plain file and once as an entry inside a mounted zip archive. Both kinds must
 * give the same results. The fixture writes both files into the temporary working folder and
 * mounts the archive under the case name. It then opens each path and hands it to the test's check
 * lambda. The checks cover where a numeric token stops, which character is read next, how many
 * values are stored, width limits, literal text in the format, and end of file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "tests/support/ZipFixture.h"
#include "tests/unit/TempWorkingFolder.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"

namespace {

// Runs every check twice: on a real file and on an archive entry holding the
// same bytes (the entry is big enough for window mode when asked).
class FormattedInputTest : public TempWorkingFolderTest {
 protected:
  // A static counter gives each call a fresh name, so the files and mount point never clash with
  // earlier calls in the same process. For example, the first call writes case1.txt and case1.zip
  // and mounts them as "case1". The check then runs on "case1.txt" first and "case1/entry.txt"
  // second, each on its own freshly opened file.
  void onBothKinds(const std::string& content, const std::function<void(RKVfsFile*, const char*)>& check) {
    static int serial = 0;
    std::string name = "case" + std::to_string(++serial);
    FILE* f = std::fopen((root_ + "/" + name + ".txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    // The entry's third field is true only when the content is longer than 100 bytes, so only long
    // content asks for the window-mode entry the class comment describes.
    std::string zip = buildZip({{"entry.txt", content, content.size() > 100}});
    f = std::fopen((root_ + "/" + name + ".zip").c_str(), "wb");
    std::fwrite(zip.data(), 1, zip.size(), f);
    std::fclose(f);
    // The mount must succeed before the loop, because "caseN/entry.txt" only resolves through this
    // mount.
    ASSERT_EQ(RKVfsFileSystem::Get().MountVirtualDirectory(name.c_str(), (name + ".zip").c_str()), 0);

    for (const std::string& path : {name + ".txt", name + "/entry.txt"}) {
      RKVfsFile* file = rk_fopen(path.c_str(), "rb");
      ASSERT_NE(file, nullptr) << path;
      // The path goes along only for failure messages, so a failing case names the kind of file it
      // broke on.
      check(file, path.c_str());
      rk_fclose(file);
    }
  }
};

}  // namespace

TEST_F(FormattedInputTest, NumbersStopWhereTheirTokensEnd) {
  struct Case {
    const char* text;
    const char* format;
    int result;
    double value;
    // -1 marks end of file, as in the "1e5" case where the whole input is used.
    int next;  // the character read after the scan
  } cases[] = {
      {"3.25x", "%lf", 1, 3.25, 'x'}, {"-.5", "%lf", 0, 0, '-'},  {"1e5", "%lf", 1, 100000, -1},
      {"2E5", "%lf", 1, 2, 'E'},      {"7e+x", "%lf", 1, 7, 'e'}, {"+12.5e-1;", "%lf", 1, 1.25, ';'},
      {"4.z", "%lf", 1, 4, '.'},      {" 5", "%lf", 0, 0, ' '},  // no conversion skips whitespace
  };
  // Traced from the table: "2E5" stores 2 and leaves 'E' next, so a capital E does not start an
  // exponent. In "7e+x" the exponent has no digits, so 7 is stored and "e" is given back. "4.z"
  // stops before a dot that has no digit after it. "-.5" stores nothing and leaves '-' unread.
  for (const Case& c : cases) {
    onBothKinds(c.text, [&](RKVfsFile* f, const char* path) {
      double value = 0;
      EXPECT_EQ(rk_fscanf(f, c.format, &value), c.result) << c.text << " in " << path;
      EXPECT_EQ(value, c.value) << c.text << " in " << path;
      EXPECT_EQ(rk_fgetc(f), c.next) << c.text << " in " << path;
    });
  }
}

TEST_F(FormattedInputTest, IntegersHexCharactersAndLiterals) {
  onBothKinds("42", [](RKVfsFile* f, const char* path) {
    int value = 0;
    EXPECT_EQ(rk_fscanf(f, "%d", &value), 1) << path;
    EXPECT_EQ(value, 42);
    // "42" has no byte after it, so the reader meets end of file while looking for the token's
    // end, and the end-of-file flag must be set.
    EXPECT_NE(rk_feof(f), 0) << path;  // nothing was given back
  });
  onBothKinds("0x1F;", [](RKVfsFile* f, const char* path) {
    unsigned value = 0;
    // %x takes the 0x prefix: "0x1F" gives 31, and ';' stays unread.
    EXPECT_EQ(rk_fscanf(f, "%x", &value), 1) << path;
    EXPECT_EQ(value, 31u);
    EXPECT_EQ(rk_fgetc(f), ';') << path;
  });
  onBothKinds("1,2", [](RKVfsFile* f, const char* path) {
    int a = 0, b = 0;
    EXPECT_EQ(rk_fscanf(f, "%d,%d", &a, &b), 2) << path;
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
  });
  onBothKinds("1,2", [](RKVfsFile* f, const char* path) {
    int a = 0, b = 0;
    EXPECT_EQ(rk_fscanf(f, "%d, %d", &a, &b), 1) << path;  // the blank must match exactly
    EXPECT_EQ(b, 0);
  });
  onBothKinds("5,6 Qr", [](RKVfsFile* f, const char* path) {
    long b = 0;
    char c = 0;
    // %*d reads 5 without storing it and is not counted, so the 2 counts b and c. The blank in the
    // format lets %c pass over the space and get 'Q'.
    EXPECT_EQ(rk_fscanf(f, "%*d,%ld %c", &b, &c), 2) << path;
    EXPECT_EQ(b, 6);
    EXPECT_EQ(c, 'Q');
  });
  onBothKinds("%d", [](RKVfsFile* f, const char* path) {
    int a = -1;
    // "%%" matches the literal '%' and "d" matches 'd'. There is no conversion, so the result is 0
    // and a is never written.
    EXPECT_EQ(rk_fscanf(f, "%%d", &a), 0) << path;
    EXPECT_EQ(a, -1);
  });
}

TEST_F(FormattedInputTest, StringsStopAtBlanksAndHonourTheirWidth) {
  onBothKinds("ab cd", [](RKVfsFile* f, const char* path) {
    char word[8];
    // The next character read is 'c', not the blank that ended the word.
    EXPECT_EQ(rk_fscanf(f, "%s", word), 1) << path;
    EXPECT_STREQ(word, "ab");
    EXPECT_EQ(rk_fgetc(f), 'c') << path;
  });
  onBothKinds("abcdefgh", [](RKVfsFile* f, const char* path) {
    // Guard bytes after the destination would show an overrun (as would
    // AddressSanitizer on its own).
    char block[8];
    std::memset(block, '#', sizeof block);
    // %3s writes "abc" and its terminator into block[0..3]. block[4..7] must still hold the '#'
    // guards.
    EXPECT_EQ(rk_fscanf(f, "%3s", block), 1) << path;
    EXPECT_STREQ(block, "abc");
    EXPECT_EQ(std::string(block + 4, 4), "####");
    EXPECT_EQ(rk_fgetc(f), 'd') << path;  // the width left it unread
  });
  // The content begins with a NUL byte, so %s finds no word, returns 0, and leaves the destination
  // as it was.
  onBothKinds(std::string("\0x", 2), [](RKVfsFile* f, const char* path) {
    char word[4] = "old";
    EXPECT_EQ(rk_fscanf(f, "%s", word), 0) << path;
    EXPECT_STREQ(word, "old");
  });
}

TEST_F(FormattedInputTest, EachConversionSeesOnlyItsOwnFormatPiece) {
  // The decimal token takes "1-2": with the rest of the format attached,
  // sscanf would store -2 through a destination that was never passed.
  onBothKinds("1-2 x", [](RKVfsFile* f, const char* path) {
    int a = 0, b = 99;
    // "1-2" is read as one token, so the second %d finds only " x", and b keeps its 99.
    EXPECT_EQ(rk_fscanf(f, "%d%d", &a, &b), 1) << path;
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 99);
  });
  onBothKinds("12 34", [](RKVfsFile* f, const char* path) {
    int a = 0;
    char rest[8] = {};
    // a gets 1, not 12, and only one stored value is reported.
    EXPECT_EQ(rk_fscanf(f, "%1d%s", &a, rest), 1) << path;  // the width goes to sscanf
    EXPECT_EQ(a, 1);
  });
}

TEST_F(FormattedInputTest, WindowModeEntriesAndEndOfFile) {
  std::string numbers;
  // 3000 values 0, 3, …, 8997, each followed by a comma. This is far over 100 bytes, so the
  // archive copy uses the window-mode entry.
  for (int i = 0; i < 3000; ++i) numbers += std::to_string(i * 3) + ",";
  onBothKinds(numbers, [](RKVfsFile* f, const char* path) {
    long sum = 0;
    int count = 0;
    int value = 0;
    // The loop ends on the first call that does not store exactly one value, which is at end of
    // file.
    while (rk_fscanf(f, "%d,", &value) == 1) {
      sum += value;
      ++count;
    }
    EXPECT_EQ(count, 3000) << path;
    // 3 × (0 + 1 + … + 2999) = 3 × 2999 × 3000 / 2 = 13,495,500.
    EXPECT_EQ(sum, 3L * 2999 * 3000 / 2) << path;
  });
  // An empty file stores nothing, returns 0, and leaves value at 5.
  onBothKinds("", [](RKVfsFile* f, const char* path) {
    int value = 5;
    EXPECT_EQ(rk_fscanf(f, "%d", &value), 0) << path;
    EXPECT_EQ(value, 5);
  });
  // A null file gives 0 instead of a count.
  EXPECT_EQ(rk_fscanf(nullptr, "%d", nullptr), 0);
}
