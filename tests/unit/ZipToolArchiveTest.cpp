// Archives written by the system's zip tool, as shipped assets are made:
// stored and deflated entries, nested folders with their own entries,
// mixed-case names, extra fields that differ between the local and central
// headers, and data descriptors when zip writes to a pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ZipFixture.h"
#include "tests/unit/TempWorkingFolder.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"
#include "util/RKVfsZipArchive.h"

namespace {

// One file of the fixture tree: written to disk in SetUp, zipped by zipTree or zipTreeThroughPipe,
// then compared byte for byte with what the archive returns.
struct ToolEntry {
  std::string path;  // as written to disk and stored in the archive
  std::string data;
  bool stored;  // added with zip -0; the others must come out deflated
};

// Each line is "%05d ", the word and a line feed, so 7 bytes plus the word: "tile grass" gives 17
// bytes a line, 68000 bytes for 4000 lines, and "note" gives 1100 bytes for 100.
std::string numberedLines(const char* word, int count) {
  std::string out;
  char line[64];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, "%05d %s\n", i, word);
    out += line;
  }
  return out;
}

// A function-local static, so every test and helper walks the same entries in the same order.
const std::vector<ToolEntry>& toolEntries() {
  static const std::vector<ToolEntry> entries = {
      {"Readme.TXT", "Read me first.\n", true},
      {"Scripts/Main.lua", "return { start = 'Intro' }\n", true},
      {"Data/Levels/Level1.MAP", numberedLines("tile grass", 4000), false},  // 68 KB: the window
      {"Data/Levels/notes.txt", numberedLines("note", 100), false},          // loaded whole
      {"Data/Stored/Big.BIN", patternBytes(30000), true},                    // stored, windowed
      {"Data/Stored/Empty.dat", "", true},
  };
  return entries;
}

// Used with lower below to spell paths in other cases that must still resolve.
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

class ZipToolArchiveTest : public TempWorkingFolderTest {
 protected:
  // Each file's parent folders are made first; "Data/Empty Folder" holds no file and so reaches
  // the archive only through zip's own folder entry.
  void SetUp() override {
    TempWorkingFolderTest::SetUp();
    source_ = root_ + "/src";
    for (const ToolEntry& e : toolEntries()) {
      std::string path = source_ + "/" + e.path;
      run("mkdir -p \"$(dirname '" + path + "')\"");
      FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr) << path;
      std::fwrite(e.data.data(), 1, e.data.size(), f);
      std::fclose(f);
    }
    run("mkdir -p '" + source_ + "/Data/Empty Folder'");
  }

  // Any nonzero status from the shell fails the test and shows the command.
  void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

  // Everything deflated first, with the folders' own entries; then the
  // stored ones replaced by copies made with -0.
  void zipTree(const std::string& archive) {
    // Builds the quoted relative paths of the stored entries, e.g. " 'Readme.TXT'
    // 'Scripts/Main.lua' ...".
    std::string stored;
    for (const ToolEntry& e : toolEntries()) {
      if (e.stored) stored += " '" + e.path + "'";
    }
    // The second run replaces just those named entries with method 0; deflated files and folder
    // entries stay as the first run wrote them.
    run("cd '" + source_ + "' && zip -q -r '../" + archive + "' . && zip -q -0 '../" + archive + "'" + stored);
  }

  // zip writing to a pipe cannot seek back: every entry gets a data descriptor.
  void zipTreeThroughPipe(const std::string& archive) {
    // "-" sends zip's output to stdout, and cat writes that stream into the archive file.
    run("cd '" + source_ + "' && zip -q -r - . | cat > '../" + archive + "'");
  }

  static std::string readAll(const std::string& path) {
    RKVfsFile* f = rk_fopen(path.c_str(), "rb");
    // "<missing>" equals no entry's data, so a failed open can never pass for real content.
    if (!f) return "<missing>";
    std::string out;
    char piece[1000];
    while (size_t n = rk_fread(piece, 1, sizeof piece, f)) out.append(piece, n);
    rk_fclose(f);
    return out;
  }

  // Reads from the current position and shrinks to what was read: at offset size-1 it holds one
  // byte, matching data.substr(size-1, 50).
  static std::string readAt(RKVfsFile* f, size_t size) {
    std::string out(size, '\0');
    out.resize(rk_fread(&out[0], 1, size, f));
    return out;
  }

  std::string source_;
};

}  // namespace

TEST_F(ZipToolArchiveTest, EntriesReadBackInAnyCase) {
  zipTree("game.zip");
  RKVfsZipArchive archive;
  ASSERT_EQ(archive.Open((root_ + "/game.zip").c_str()), 0);
  for (const ToolEntry& e : toolEntries()) {
    const RKVfsZipFileEntry* entry = archive.FindFile(e.path.c_str());
    ASSERT_NE(entry, nullptr) << e.path;
    // Empty.dat has no data, so its method is not checked.
    if (!e.data.empty()) {
      EXPECT_EQ(entry->compressionMethod, e.stored ? RKVfsZipArchive::METHOD_STORED : RKVfsZipArchive::METHOD_DEFLATED)
          << e.path;
    }
  }

  // The mount name is given relative to the working folder.
  ASSERT_EQ(RKVfsFileSystem::Get().MountVirtualDirectory("assets", "game.zip"), 0);
  for (const ToolEntry& e : toolEntries()) {
    for (const std::string& path :
         {"assets/" + e.path, upper("assets/" + e.path), root_ + "/Assets/" + lower(e.path)}) {
      EXPECT_EQ(readAll(path), e.data) << path;
      RKVfsStat st;
      ASSERT_EQ(rk_stat(path.c_str(), &st), 0) << path;
      EXPECT_EQ(st.exists, 1u) << path;
      EXPECT_EQ(st.isDirectory, 0u) << path;
      EXPECT_EQ(st.size, e.data.size()) << path;
    }
  }
  // Unknown names and folders read as missing, and opening for writing under the mount is refused.
  EXPECT_EQ(readAll("assets/Data/Levels/Level2.MAP"), "<missing>");
  EXPECT_EQ(readAll("assets/Data/Levels"), "<missing>");
  EXPECT_EQ(rk_fopen("assets/Data/Levels/new.txt", "wb"), nullptr);
}

TEST_F(ZipToolArchiveTest, NestedFoldersListAndStat) {
  zipTree("game.zip");
  ASSERT_EQ(RKVfsFileSystem::Get().MountVirtualDirectory("assets", "game.zip"), 0);
  // Mixed case and a trailing slash must still stat as folders, including the one that holds no
  // files.
  for (const char* dir : {"assets/data", "ASSETS/Data/Levels/", "assets/data/empty folder", "assets/SCRIPTS"}) {
    RKVfsStat st;
    ASSERT_EQ(rk_stat(dir, &st), 0) << dir;
    EXPECT_EQ(st.exists, 1u) << dir;
    EXPECT_EQ(st.isDirectory, 1u) << dir;
  }

  // Sorted so the iterator's order does not matter; folder names come back with a trailing slash.
  auto list = []() {
    std::vector<std::pair<std::string, bool>> entries;
    RKVfsDirIterator* it = rk_dir_open();
    while (rk_dir_read_entry(it)) entries.emplace_back(rk_dir_entry_name(it), rk_dir_entry_is_subdir(it));
    rk_dir_close(it);
    std::sort(entries.begin(), entries.end());
    return entries;
  };
  using Listing = std::vector<std::pair<std::string, bool>>;
  ASSERT_EQ(rk_chdir("assets/DATA"), 0);
  EXPECT_EQ(list(), (Listing{{"Empty Folder/", true}, {"Levels/", true}, {"Stored/", true}}));
  // Relative moves: assets/DATA, then Data/Levels, then Data/Empty Folder; "../../readme.txt" from
  // there resolves to assets/Readme.TXT.
  ASSERT_EQ(rk_chdir("levels"), 0);
  EXPECT_EQ(list(), (Listing{{"Level1.MAP", false}, {"notes.txt", false}}));
  ASSERT_EQ(rk_chdir("../Empty Folder"), 0);
  EXPECT_EQ(list(), Listing{});
  EXPECT_EQ(readAll("../../readme.txt"), "Read me first.\n");
}

// Random access on the large entries, deflated and stored, against the bytes
// the archive was made from.
TEST_F(ZipToolArchiveTest, SeekUngetAndLinesMatchTheSource) {
  zipTree("game.zip");
  ASSERT_EQ(RKVfsFileSystem::Get().MountVirtualDirectory("assets", "game.zip"), 0);
  for (const char* name : {"Data/Levels/Level1.MAP", "Data/Stored/Big.BIN"}) {
    const std::string& data = std::find_if(toolEntries().begin(), toolEntries().end(), [&](const ToolEntry& e) {
                                return e.path == name;
                              })->data;
    const long size = static_cast<long>(data.size());
    RKVfsFile* f = rk_fopen((std::string("assets/") + name).c_str(), "rb");
    ASSERT_NE(f, nullptr) << name;
    // Traced: reading 50 after size-100 and after 10 leaves 60; +4000 gives 4060, read to 4110;
    // -2049 lands at 2061; SEEK_END -5000 gives size-5000.
    struct Step {
      long offset;
      int whence;
      long expectedAt;
    } steps[] = {
        {size - 100, SEEK_SET, size - 100}, {10, SEEK_SET, 10}, {4000, SEEK_CUR, 4060}, {-2049, SEEK_CUR, 2061},
        {-5000, SEEK_END, size - 5000},     {0, SEEK_SET, 0},   {2047, SEEK_SET, 2047}, {size - 1, SEEK_SET, size - 1},
    };
    for (const Step& s : steps) {
      ASSERT_EQ(rk_fseek(f, s.offset, s.whence), 0) << name << " to " << s.expectedAt;
      EXPECT_EQ(rk_ftell(f), s.expectedAt) << name;
      EXPECT_EQ(readAt(f, 50), data.substr(static_cast<size_t>(s.expectedAt), 50)) << name << " at " << s.expectedAt;
    }
    // The last step, at size-1, reads only one byte and runs into the end.
    EXPECT_NE(rk_feof(f), 0) << name;
    EXPECT_NE(rk_fseek(f, size + 1, SEEK_SET), 0) << name;

    // Pushed-back bytes come first, the last one pushed first; then the data goes on.
    ASSERT_EQ(rk_fseek(f, 3000, SEEK_SET), 0);
    // Two bytes pushed back at 3000 put the position at 2998; reading four gives B, A, then the
    // bytes at 3000 and 3001.
    EXPECT_EQ(rk_ungetc('A', f), 0);
    EXPECT_EQ(rk_ungetc('B', f), 0);
    EXPECT_EQ(rk_ftell(f), 2998);
    EXPECT_EQ(readAt(f, 4), std::string("BA") + data.substr(3000, 2)) << name;
    rk_fclose(f);
  }

  // Opened in "r" mode by a lower-case path; the 128-byte buffer exceeds each 17-byte line, so
  // each fgets call returns one whole line.
  RKVfsFile* f = rk_fopen("assets/data/levels/level1.map", "r");
  ASSERT_NE(f, nullptr);
  std::string lines;
  char line[128];
  while (rk_fgets(line, sizeof line, f)) lines += line;
  EXPECT_EQ(lines, numberedLines("tile grass", 4000));
  rk_fclose(f);
}

TEST_F(ZipToolArchiveTest, ArchiveWrittenToAPipeHasDataDescriptors) {
  zipTreeThroughPipe("piped.zip");
  RKVfsZipArchive archive;
  ASSERT_EQ(archive.Open((root_ + "/piped.zip").c_str()), 0);
  const RKVfsZipFileEntry* big = archive.FindFile("data/levels/level1.map");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->compressionMethod, RKVfsZipArchive::METHOD_DEFLATED);
  // Bit 3 (value 8) of the general purpose flags marks a data descriptor in the zip format.
  EXPECT_NE(big->flags & 8, 0) << "sizes follow the data instead of the local header";

  ASSERT_EQ(RKVfsFileSystem::Get().MountVirtualDirectory("piped", "piped.zip"), 0);
  // There is no -0 pass here, so only the contents are compared, not the methods.
  for (const ToolEntry& e : toolEntries()) EXPECT_EQ(readAll("piped/" + e.path), e.data) << e.path;
}
