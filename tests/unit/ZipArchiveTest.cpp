/*
 * Exercises the layer's zip support both through mounts, which map a directory name in the working
 * folder onto an archive's entries, and directly through RKVfsZipArchive and RKVfsZipStream.
 * Archives are built in memory by buildZip and written into the test's temporary folder, then
 * either mounted with MountVirtualDirectory or opened by path. The cases cover case-insensitive
 * lookup, read-only rules under a mount, stat and listings, nested and replaced mounts, handles
 * and listings that outlive an unmount, mounting while other threads read, seek limits, whole and
 * windowed decoding, and archives that are damaged or use features the reader refuses.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ZipFixture.h"
#include "tests/unit/TempWorkingFolder.h"
#include "util/RKFileStream.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"
#include "util/RKVfsZipArchive.h"

namespace {

// A fresh real folder as the working directory, with archives written into it.
class ZipArchiveTest : public TempWorkingFolderTest {
 protected:
  // Writes with the C library straight to disk beneath root_, bypassing the layer, so the archive
  // bytes reach the file untouched.
  void writeFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen((root_ + "/" + path).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  // Returns MountVirtualDirectory's result, which the tests expect as 0 on success and -1 on
  // failure.
  int mount(const char* dir, const std::string& archiveName, const std::string& bytes) {
    writeFile(archiveName, bytes);
    return RKVfsFileSystem::Get().MountVirtualDirectory(dir, archiveName.c_str());
  }

  // Opens the archive without mounting it, for tests that inspect the entry tree or build streams.
  // Each call rewrites direct.zip.
  std::shared_ptr<RKVfsZipArchive> openArchive(const std::string& bytes) {
    writeFile("direct.zip", bytes);
    auto archive = std::make_shared<RKVfsZipArchive>();
    if (archive->Open((root_ + "/direct.zip").c_str()) != 0) return nullptr;
    return archive;
  }

  // Reads through the layer in 777-byte pieces until fread returns 0; 777 does not divide the
  // 2048-byte blocks seen below, so pieces straddle them. A failed open gives "<missing>", which
  // no fixture content equals.
  static std::string readFile(const char* path) {
    RKVfsFile* f = rk_fopen(path, "rb");
    if (!f) return "<missing>";
    std::string out;
    char piece[777];
    while (size_t n = rk_fread(piece, 1, sizeof piece, f)) out.append(piece, n);
    rk_fclose(f);
    return out;
  }

  // The string is shrunk to what Read returned, so a short read at the end shows as a shorter
  // string.
  static std::string readSome(RKVfsZipStream& stream, uint32_t size) {
    std::string out(size, '\0');
    out.resize(stream.Read(&out[0], size));
    return out;
  }
};

const std::string kLogo = "\x89PNG fake logo";

// Holds an explicit "Images/" folder entry and files under "images/", differing only in case.
// Entries marked true are stored deflated, method 8 as checked below.
std::string gameArchive() {
  return buildZip({{"Images/", ""},
                   {"images/Logo.PNG", kLogo, true},
                   {"images/icons/a.txt", "icon a"},
                   {"readme.txt", "hello from the archive\nsecond line\n"},
                   {"big.bin", patternBytes(20000), true}});
}

}  // namespace

TEST_F(ZipArchiveTest, MountedEntriesOpenCaseInsensitively) {
  ASSERT_EQ(mount("assets", "assets.bin", gameArchive()), 0);
  // Case is ignored in both the mount name and entry names, and the path is normalised before the
  // archive is searched, so "./" and ".." resolve first. Directories, the mount point among them,
  // cannot be opened as files.
  EXPECT_EQ(readFile("ASSETS/Images/Logo.png"), kLogo);
  EXPECT_EQ(readFile("assets/IMAGES/logo.png"), kLogo);
  EXPECT_EQ(readFile((root_ + "/assets/./images/../readme.txt").c_str()), "hello from the archive\nsecond line\n");
  EXPECT_EQ(readFile("assets/big.bin"), patternBytes(20000));
  EXPECT_EQ(readFile("assets/images/missing.png"), "<missing>");
  EXPECT_EQ(readFile("assets/nodir/logo.png"), "<missing>");
  EXPECT_EQ(readFile("assets/images/"), "<missing>");
  EXPECT_EQ(readFile("assets"), "<missing>");

  // Writing below a mount is refused.
  EXPECT_EQ(rk_fopen("ASSETS/Images/Logo.png", "wb"), nullptr);
  EXPECT_EQ(rk_fopen("assets/new.txt", "a"), nullptr);
  RKFileStream stream;
  // "rb+" starts with 'r' and opens, but nothing can be written.
  ASSERT_TRUE(stream.Open("assets/readme.txt", RKFileStream::READ_WRITE));
  EXPECT_EQ(stream.WriteBytes("x", 1), 0u);
  // READ_WRITE_NEW, which would create a file, fails outright.
  EXPECT_FALSE(stream.Open("assets/sub/new.txt", RKFileStream::READ_WRITE_NEW));
  ASSERT_TRUE(stream.Open("assets/readme.txt", RKFileStream::READ));
  EXPECT_EQ(stream.GetLength(), 35u);
  EXPECT_EQ(stream.ReadString(5), "hello");
}

TEST_F(ZipArchiveTest, DirectoryTreeMergesNamesCaseInsensitively) {
  auto archive = openArchive(gameArchive());
  ASSERT_NE(archive, nullptr);
  RKVfsZipDirEntry* root = archive->Root();
  ASSERT_NE(root->firstChild, nullptr);
  // Names that differ only in case share one directory node, which keeps the spelling seen first.
  EXPECT_EQ(root->firstChild->name, "Images/");  // one node for Images/ and images/
  EXPECT_EQ(root->firstChild->nextSibling, nullptr);
  // FindDir returns the directory holding a path's last component, so "/IMAGES/logo.png" gives the
  // images node, and "" gives the root. FindFile on a directory name or on null returns null.
  EXPECT_EQ(archive->FindDir("/IMAGES/logo.png"), root->firstChild);
  EXPECT_EQ(archive->FindDir(""), root);
  ASSERT_NE(archive->FindFile("IMAGES/logo.png"), nullptr);
  EXPECT_EQ(archive->FindFile("IMAGES/logo.png")->compressionMethod, 8);
  EXPECT_EQ(archive->FindFile("images/"), nullptr);
  EXPECT_EQ(archive->FindFile(nullptr), nullptr);

  // Files run in the reverse order of their first appearance; a duplicate
  // name finds the later entry.
  auto dupes = openArchive(buildZip({{"a.txt", "first"}, {"b.txt", "b"}, {"A.TXT", "second"}}));
  ASSERT_NE(dupes, nullptr);
  std::vector<std::string> names;
  for (RKVfsZipFileEntry* f = dupes->Root()->firstFile; f; f = f->next) names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "b.txt", "a.txt"}));
  // A size of 6 is the length of "second", so the lookup hit the later A.TXT entry, not "first"
  // (5).
  EXPECT_EQ(dupes->FindFile("a.txt")->uncompressedSize, 6u);
}

TEST_F(ZipArchiveTest, ReadOnlyRulesInsideAMount) {
  ASSERT_EQ(mount("assets", "assets.bin", gameArchive()), 0);
  ASSERT_EQ(rk_mkdir("outside"), 0);
  // Each change that would touch a path inside the mount fails with -1: remove, rename out of it
  // or into it, rmdir of an archive folder or of the mount itself, and mkdir under it.
  EXPECT_EQ(rk_remove("assets/readme.txt"), -1);
  EXPECT_EQ(rk_rename("assets/readme.txt", "outside/r.txt"), -1);
  EXPECT_EQ(rk_rename("assets.bin", "assets/moved.bin"), -1);
  EXPECT_EQ(rk_rmdir("assets/images"), -1);
  EXPECT_EQ(rk_rmdir("assets"), -1);
  EXPECT_EQ(rk_mkdir("assets/newdir"), -1);
  EXPECT_EQ(rk_chdir("assets/nowhere"), -1);
}

TEST_F(ZipArchiveTest, StatInsideAndOutsideMounts) {
  ASSERT_EQ(mount("assets", "assets.bin", gameArchive()), 0);
  // Inside a mount a missing entry still returns 0 with exists cleared, whereas a missing real
  // file returns -1. Directories report size 0.
  struct Case {
    const char* path;
    int result;
    uint32_t exists;
    uint32_t isDirectory;
    uint32_t size;
  } cases[] = {
      {"assets", 0, 1, 1, 0},
      {"assets/", 0, 1, 1, 0},
      {"assets/images", 0, 1, 1, 0},
      {"assets/IMAGES/icons/", 0, 1, 1, 0},
      {"assets/images/logo.png", 0, 1, 0, static_cast<uint32_t>(kLogo.size())},
      {"assets/big.bin", 0, 1, 0, 20000},
      {"assets/missing.txt", 0, 0, 0, 0},
      {"assets/nodir/missing.txt", 0, 0, 0, 0},
      {"missing-real.txt", -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // st is not preset, so each case relies on rk_stat filling every field, even for a missing
    // path.
    RKVfsStat st;
    EXPECT_EQ(rk_stat(c.path, &st), c.result) << c.path;
    EXPECT_EQ(st.exists, c.exists) << c.path;
    EXPECT_EQ(st.isDirectory, c.isDirectory) << c.path;
    EXPECT_EQ(st.size, c.size) << c.path;
  }
  RKVfsStat st;
  ASSERT_EQ(rk_stat("assets/readme.txt", &st), 0);
  EXPECT_GT(st.modificationTime, 0);  // the archive file's times
}

TEST_F(ZipArchiveTest, ListingsInsideAndBesideMounts) {
  ASSERT_EQ(rk_mkdir("real"), 0);
  ASSERT_EQ(mount("assets", "assets.bin", gameArchive()), 0);

  auto list = []() {
    std::vector<std::pair<std::string, bool>> entries;
    RKVfsDirIterator* it = rk_dir_open();
    while (rk_dir_read_entry(it)) entries.emplace_back(rk_dir_entry_name(it), rk_dir_entry_is_subdir(it));
    rk_dir_close(it);
    return entries;
  };

  auto real = list();
  ASSERT_FALSE(real.empty());
  // Mount points are listed before the disk entries and are flagged as directories.
  EXPECT_EQ(real.front(), std::make_pair(std::string("assets"), true));  // mounts come first
  std::set<std::string> names;
  for (auto& e : real) names.insert(e.first);
  EXPECT_TRUE(names.count("real"));
  EXPECT_TRUE(names.count("assets.bin"));

  ASSERT_EQ(rk_chdir("assets"), 0);
  auto top = list();
  // Inside the mount, folders come before files and keep the archive's spelling with a trailing
  // slash; files follow in the reverse of their order in the archive.
  EXPECT_EQ(top,
            (std::vector<std::pair<std::string, bool>>{{"Images/", true}, {"big.bin", false}, {"readme.txt", false}}));
  ASSERT_EQ(rk_chdir("images"), 0);
  auto images = list();
  EXPECT_EQ(images, (std::vector<std::pair<std::string, bool>>{{"icons/", true}, {"Logo.PNG", false}}));
  EXPECT_EQ(readFile("logo.png"), kLogo);  // relative to a working directory inside the mount
}

TEST_F(ZipArchiveTest, NestedMountsRemountsAndUnmounts) {
  RKVfsFileSystem& fs = RKVfsFileSystem::Get();
  ASSERT_EQ(mount("assets", "outer.bin", buildZip({{"music/a.ogg", "outer a"}, {"b.txt", "outer b"}})), 0);
  ASSERT_EQ(mount("assets/music", "inner.bin", buildZip({{"a.ogg", "inner a"}})), 0);
  // A path resolves against the longest matching mount point.
  EXPECT_EQ(readFile("assets/music/a.ogg"), "inner a");  // the longer mount wins
  EXPECT_EQ(readFile("assets/b.txt"), "outer b");

  // The same point written in another case with a trailing slash replaces the inner mount instead
  // of adding one, and unmounting it uncovers the outer archive again.
  ASSERT_EQ(mount("ASSETS/music/", "other.bin", buildZip({{"a.ogg", "replaced"}})), 0);
  EXPECT_EQ(readFile("assets/music/a.ogg"), "replaced");

  EXPECT_EQ(fs.MountVirtualDirectory("assets/music", nullptr), 0);
  EXPECT_EQ(readFile("assets/music/a.ogg"), "outer a");
  EXPECT_EQ(fs.MountVirtualDirectory("assets", nullptr), 0);
  EXPECT_FALSE(fs.IsVirtualPath("assets/b.txt"));

  // A failed remount leaves the directory unmounted.
  ASSERT_EQ(mount("assets", "outer2.bin", buildZip({{"b.txt", "b"}})), 0);
  EXPECT_EQ(fs.MountVirtualDirectory("assets", "no-such.bin"), -1);
  EXPECT_FALSE(fs.IsVirtualPath("assets/b.txt"));
}

TEST_F(ZipArchiveTest, OpenFilesKeepTheirArchiveAfterUnmount) {
  ASSERT_EQ(mount("assets", "assets.bin", gameArchive()), 0);
  RKVfsFile* small = rk_fopen("assets/readme.txt", "rb");
  RKVfsFile* big = rk_fopen("assets/big.bin", "rb");
  ASSERT_NE(small, nullptr);
  ASSERT_NE(big, nullptr);

  // A streamed sound reads on its own thread while the script unmounts.
  std::string expected = patternBytes(20000);
  std::string streamed;
  // Nothing orders the reader against the unmount, so the archive can leave the mount before,
  // during or after the reads.
  std::thread reader([&]() {
    char piece[100];
    while (size_t n = rk_fread(piece, 1, sizeof piece, big)) streamed.append(piece, n);
  });
  ASSERT_EQ(RKVfsFileSystem::Get().MountVirtualDirectory("assets", nullptr), 0);
  reader.join();
  EXPECT_EQ(streamed, expected);

  // The unmount applies to new opens only.
  EXPECT_EQ(rk_fopen("assets/readme.txt", "rb"), nullptr);
  char line[64];
  ASSERT_NE(rk_fgets(line, sizeof line, small), nullptr);
  EXPECT_STREQ(line, "hello from the archive\n");
  EXPECT_EQ(rk_fseek(big, 100, SEEK_SET), 0);  // seeking back re-reads the archive file
  EXPECT_EQ(rk_fgetc(big), static_cast<unsigned char>(expected[100]));
  rk_fclose(small);
  rk_fclose(big);
}

// Task and sound threads open, read and list files while the script mounts
// and unmounts; each sees the archive either whole or not at all.
TEST_F(ZipArchiveTest, MountsChangeWhileOtherThreadsUseFiles) {
  ASSERT_EQ(mount("assets", "assets.bin", gameArchive()), 0);
  RKVfsDirIterator* listing = rk_dir_open_path("assets/images");
  ASSERT_NE(listing, nullptr);
  ASSERT_EQ(RKVfsFileSystem::Get().MountVirtualDirectory("assets", nullptr), 0);
  // A listing opened before the unmount goes on over the archive it opened.
  std::vector<std::string> names;
  while (rk_dir_read_entry(listing)) names.push_back(rk_dir_entry_name(listing));
  rk_dir_close(listing);
  EXPECT_EQ(names, (std::vector<std::string>{"icons/", "Logo.PNG"}));

  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  // A read must give either the whole readme or the missing marker; any other text counts as torn.
  auto use = [&]() {
    while (!done) {
      std::string text = readFile("assets/readme.txt");
      if (text != "<missing>" && text != "hello from the archive\nsecond line\n") ++torn;
      if (RKVfsDirIterator* it = rk_dir_open_path("assets")) {
        while (rk_dir_read_entry(it)) {
        }
        rk_dir_close(it);
      }
      RKVfsStat st;
      rk_stat("assets/big.bin", &st);
    }
  };
  std::thread first(use), second(use);
  // Even i mounts assets.bin and odd i unmounts, so after 200 rounds the directory ends unmounted.
  for (int i = 0; i < 200; ++i) {
    RKVfsFileSystem::Get().MountVirtualDirectory("assets", (i % 2) ? nullptr : "assets.bin");
  }
  done = true;
  first.join();
  second.join();
  EXPECT_EQ(torn, 0);
}

// A name of 65535 bytes nests 32767 folders. The last file closed after the
// unmount frees the tree, here on a thread with a small stack.
TEST_F(ZipArchiveTest, DeeplyNestedArchiveFreesOnASmallStack) {
  std::string name;
  while (name.size() < 65533) name += "a/";
  name += "x";
  ASSERT_EQ(mount("deep", "deep.bin", buildZip({{name, "deep"}})), 0);
  RKVfsFile* f = rk_fopen(("deep/" + name).c_str(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(RKVfsFileSystem::Get().MountVirtualDirectory("deep", nullptr), 0);

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // 256 KiB over 32767 levels leaves about 8 bytes per level, so freeing the tree from this thread
  // cannot spend a stack frame per folder.
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t closer;
  ASSERT_EQ(pthread_create(
                &closer, &attributes,
                [](void* file) -> void* {
                  char text[8] = {};
                  rk_fread(text, 1, sizeof text, static_cast<RKVfsFile*>(file));
                  rk_fclose(static_cast<RKVfsFile*>(file));
                  // The handle is returned only when the read gave "deep", so a matching join
                  // result confirms both the read and the close.
                  return std::string(text) == "deep" ? file : nullptr;
                },
                f),
            0);
  void* result = nullptr;
  pthread_join(closer, &result);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(result, f);
}

// Deflated entries whose inflater still holds output when the last input
// byte has been read, at a block boundary: loaded whole and through the window.
TEST_F(ZipArchiveTest, OutputHeldBackAfterTheLastInputIsRead) {
  std::vector<ZipFixtureEntry> entries;
  for (size_t prefix : {0u, 8192u, 32768u}) {
    // Each prefix length gives a raw deflate stream; the expected data is that stream inflated,
    // and the packed stream goes in as the last field.
    std::string packed = heldBackOutputStream(prefix);
    entries.push_back({"held" + std::to_string(prefix) + ".txt", zipRawInflate(packed), false, -1, 0, packed});
  }
  ASSERT_EQ(mount("assets", "assets.bin", buildZip(entries)), 0);
  for (const ZipFixtureEntry& e : entries) {
    EXPECT_EQ(readFile(("assets/" + e.name).c_str()), e.data) << e.name;
    RKVfsFile* f = rk_fopen(("assets/" + e.name).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Seeking 30 back from the end and asking for 40 must give just the final 30 bytes, in
    // whichever mode the entry opened.
    ASSERT_EQ(rk_fseek(f, -30, SEEK_END), 0);
    char tail[40];
    EXPECT_EQ(std::string(tail, rk_fread(tail, 1, sizeof tail, f)), e.data.substr(e.data.size() - 30)) << e.name;
    rk_fclose(f);
  }
}

TEST_F(ZipArchiveTest, WholeAndWindowModes) {
  std::string exact = patternBytes(8192, 4);
  std::string over = patternBytes(8193, 5);
  std::string stored = patternBytes(30000, 6);
  auto archive = openArchive(buildZip({{"exact.bin", exact, true},
                                       {"over.bin", over, true},
                                       {"stored.bin", stored},
                                       {"big.bin", patternBytes(20000), true}}));
  ASSERT_NE(archive, nullptr);

  // 8192 is the boundary: a deflated entry of exactly 8192 bytes is decoded whole into memory,
  // while one byte more, or a stored entry of 30000, is read through a window.
  std::unique_ptr<RKVfsZipStream> whole(RKVfsZipStream::Open(archive, "exact.bin"));
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(whole->IsLoadedWhole());
  EXPECT_EQ(readSome(*whole, 9000), exact);
  std::unique_ptr<RKVfsZipStream> window(RKVfsZipStream::Open(archive, "over.bin"));
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->IsLoadedWhole());
  EXPECT_EQ(readSome(*window, 9000), over);

  // A 20000-byte deflated entry: ten blocks, the last one 1568 bytes long.
  std::string big = patternBytes(20000);
  std::unique_ptr<RKVfsZipStream> stream(RKVfsZipStream::Open(archive, "big.bin"));
  ASSERT_NE(stream, nullptr);
  std::string sequential;
  // Nine reads of 2048 reach 18432, and asking for 4000 then gets only the remaining 1568. Reading
  // forward never restarts the decoder.
  for (int i = 0; i < 9; ++i) sequential += readSome(*stream, 2048);
  std::string last = readSome(*stream, 4000);
  EXPECT_EQ(last.size(), 1568u);
  EXPECT_EQ(sequential + last, big);
  EXPECT_TRUE(stream->IsAtEnd());
  EXPECT_EQ(stream->GetRestartCount(), 0u);

  struct Move {
    long offset;
    int whence;
    uint32_t size;
    uint32_t expectedAt;
  } moves[] = {
      {0, SEEK_SET, 100, 0},        {4090, SEEK_SET, 20, 4090},     {-30, SEEK_CUR, 30, 4080},
      {-100, SEEK_END, 200, 19900}, {12345, SEEK_SET, 3000, 12345}, {2047, SEEK_SET, 2, 2047},
  };
  // The moves jump backwards twice, from the end to 12345 and from 15345 to 2047, so at least one
  // restart must be counted. The read at 19900 asks for 200 and gets the last 100.
  for (const Move& m : moves) {
    ASSERT_EQ(stream->Seek(m.offset, m.whence), 0) << m.offset;
    EXPECT_EQ(stream->Tell(), m.expectedAt);
    std::string want = big.substr(m.expectedAt, m.size);
    EXPECT_EQ(readSome(*stream, m.size), want) << m.offset;
  }
  EXPECT_GE(stream->GetRestartCount(), 1u);

  std::unique_ptr<RKVfsZipStream> plain(RKVfsZipStream::Open(archive, "stored.bin"));
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->IsLoadedWhole());
  // A stored entry seeks forward and back directly; asking for 10000 bytes at 25000 yields the
  // last 5000.
  ASSERT_EQ(plain->Seek(25000, SEEK_SET), 0);
  EXPECT_EQ(readSome(*plain, 10000), stored.substr(25000));
  ASSERT_EQ(plain->Seek(3, SEEK_SET), 0);
  EXPECT_EQ(readSome(*plain, 5000), stored.substr(3, 5000));
}

TEST_F(ZipArchiveTest, SeekLimitsAndUnget) {
  auto archive = openArchive(buildZip(
      {{"small.txt", "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ"}, {"big.bin", patternBytes(20000), true}}));
  ASSERT_NE(archive, nullptr);
  for (const char* name : {"small.txt", "big.bin"}) {
    std::unique_ptr<RKVfsZipStream> stream(RKVfsZipStream::Open(archive, name));
    ASSERT_NE(stream, nullptr);
    uint32_t size = archive->FindFile(name)->uncompressedSize;
    EXPECT_EQ(stream->UngetChar('x'), -1);  // nothing before the start
    ASSERT_EQ(stream->Seek(10, SEEK_SET), 0);
    std::string at10 = std::string(1, static_cast<char>(0));
    {
      // A second stream reads the byte at 10, so the expected value comes from the entry itself.
      std::unique_ptr<RKVfsZipStream> peek(RKVfsZipStream::Open(archive, name));
      peek->Seek(10, SEEK_SET);
      at10 = readSome(*peek, 1);
    }
    // Each unget puts a byte before the cursor and moves it back: two at 10 leave Tell at 8, and
    // the next read gives "BA" and then the real byte at 10.
    EXPECT_EQ(stream->UngetChar('A'), 0);
    EXPECT_EQ(stream->UngetChar('B'), 0);
    EXPECT_EQ(stream->Tell(), 8u);
    EXPECT_EQ(readSome(*stream, 3), "BA" + at10);

    ASSERT_EQ(stream->Seek(0, SEEK_END), 0);
    EXPECT_TRUE(stream->IsAtEnd());
    EXPECT_EQ(stream->Seek(1, SEEK_END), -1);
    EXPECT_EQ(stream->Tell(), size);
    // Up to 32 bytes can be pushed back even at the end; the 33rd is refused, and pushing back
    // clears the at-end state.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(stream->UngetChar('u'), 0) << name;
    EXPECT_EQ(stream->UngetChar('u'), -1);  // the 33rd
    EXPECT_FALSE(stream->IsAtEnd());
    EXPECT_EQ(stream->Seek(0, SEEK_SET), 0);  // seeking drops pushed-back bytes
    // The names differ at their first letter: "01" for the text entry, the pattern's first two
    // bytes for big.bin.
    EXPECT_EQ(readSome(*stream, 2), name[0] == 's' ? "01" : patternBytes(2));
  }
}

// Offsets are whole 64-bit numbers: one that only fits modulo 2^32 into the
// entry is beyond its end, not somewhere inside it.
TEST_F(ZipArchiveTest, SeekOffsetsNeverWrapInto32Bits) {
  ASSERT_EQ(mount("assets", "assets.bin", buildZip({{"ten.txt", "0123456789"}})), 0);
  RKVfsFile* f = rk_fopen("assets/ten.txt", "rb");
  ASSERT_NE(f, nullptr);
  const int64_t k4G = int64_t{1} << 32;
  struct Case {
    int64_t offset;
    int whence;
    long landsAt;  // -1: refused, the cursor stays at 3
  } cases[] = {
      {k4G + 5, SEEK_SET, -1},   {k4G + 2, SEEK_CUR, -1}, {k4G - 5, SEEK_END, -1}, {-k4G + 5, SEEK_SET, -1},
      {-k4G + 5, SEEK_END, -1},  {-1, SEEK_SET, -1},      {-4, SEEK_CUR, -1},      {INT64_MIN, SEEK_CUR, -1},
      {INT64_MAX, SEEK_END, -1}, {5, SEEK_SET, 5},        {-3, SEEK_CUR, 0},       {-10, SEEK_END, 0},
  };
  // Every refused seek leaves the cursor at 3. Offsets such as 2^32+5 would land at 5 if cut to 32
  // bits, and -4 from 3 would go below zero. -3 from 3 gives 0, and -10 from the end of 10 gives
  // 0.
  for (const Case& c : cases) {
    ASSERT_EQ(rk_fseek(f, 3, SEEK_SET), 0);
    EXPECT_EQ(rk_fseek(f, static_cast<long>(c.offset), c.whence), c.landsAt < 0 ? -1 : 0) << c.offset;
    EXPECT_EQ(rk_ftell(f), c.landsAt < 0 ? 3 : c.landsAt) << c.offset;
  }
  // The 64-bit form takes both words.
  ASSERT_EQ(rk_fseek(f, 3, SEEK_SET), 0);
  // The low word comes first, then the high word: 5 and 1 make 2^32+5, past the 10-byte entry.
  EXPECT_EQ(rk_fseek64(f, 5, 1, SEEK_SET), -1);
  EXPECT_EQ(rk_ftell(f), 3);
  EXPECT_EQ(rk_fseek64(f, 0xFFFFFFFEu, 0xFFFFFFFFu, SEEK_END), 0);  // -2
  EXPECT_EQ(rk_ftell(f), 8);
  rk_fclose(f);
}

// Folders side by side are found through an index, not by scanning their
// siblings: an archive of 65535 folders mounts at once.
TEST_F(ZipArchiveTest, ManySiblingFoldersMountAndResolve) {
  std::vector<ZipFixtureEntry> entries;
  char name[32];
  // 65534 folders, Folder00000/ to Folder65533/, then one file under folder00042 in another case,
  // so the file reuses the existing folder node.
  for (int i = 0; i < 65534; ++i) {
    std::snprintf(name, sizeof name, "Folder%05d/", i);
    entries.push_back({name, ""});
  }
  entries.push_back({"folder00042/Inner/file.txt", "found"});
  const std::string bytes = buildZip(entries);
  ASSERT_EQ(mount("many", "many.bin", bytes), 0);
  EXPECT_EQ(readFile("many/FOLDER00042/inner/FILE.TXT"), "found");
  RKVfsStat stat;
  // Folder65533 is the last folder that exists, and folder65534 is absent, yet its stat still
  // returns 0.
  ASSERT_EQ(rk_stat("many/folder65533", &stat), 0);
  EXPECT_TRUE(stat.exists && stat.isDirectory);
  ASSERT_EQ(rk_stat("many/folder65534", &stat), 0);
  EXPECT_FALSE(stat.exists);

  auto archive = openArchive(bytes);
  ASSERT_NE(archive, nullptr);
  size_t folders = 0;
  for (RKVfsZipDirEntry* child = archive->Root()->firstChild; child; child = child->nextSibling) ++folders;
  EXPECT_EQ(folders, 65534u);  // the file's path reused its folder
  RKVfsZipDirEntry* inner = archive->FindDir("Folder00042/INNER/");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->name, "Inner/");
  EXPECT_EQ(archive->FindDir("Folder00042/Inner/x"), inner);
  // FindDir walks from the root, so "Inner/", which exists only below Folder00042, is not found.
  EXPECT_EQ(archive->FindDir("Inner/"), nullptr);
}

TEST_F(ZipArchiveTest, CharacterAndLineReadsOnEntries) {
  ASSERT_EQ(mount("assets", "assets.bin",
                  buildZip({{"bytes.bin", "\xff\x41"}, {"long.txt", "abcdefghijklmnopqrst\nnext\n"}})),
            0);
  RKVfsFile* f = rk_fopen("assets/bytes.bin", "rb");
  ASSERT_NE(f, nullptr);
  // fgetc returns bytes as unsigned values, so 0xff reads as 255 and stays distinct from the -1
  // end marker.
  EXPECT_EQ(rk_fgetc(f), 255);
  EXPECT_EQ(rk_fgetc(f), 65);
  EXPECT_EQ(rk_fgetc(f), -1);
  EXPECT_NE(rk_feof(f), 0);
  // On an entry, unget at the end returns 0 and clears the end flag.
  EXPECT_EQ(rk_ungetc('Z', f), 0);
  EXPECT_EQ(rk_feof(f), 0);
  EXPECT_EQ(rk_fgetc(f), 'Z');
  rk_fclose(f);

  f = rk_fopen("assets/long.txt", "rb");
  ASSERT_NE(f, nullptr);
  char buffer[8];
  ASSERT_NE(rk_fgets(buffer, sizeof buffer, f), nullptr);
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_EQ(rk_ftell(f), 7);
  // A size of 1 returns null and does not move the cursor; the next line read still starts at 'h'.
  EXPECT_EQ(rk_fgets(buffer, 1, f), nullptr);
  char line[64];
  ASSERT_NE(rk_fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "hijklmnopqrst\n");
  ASSERT_NE(rk_fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "next\n");
  EXPECT_EQ(rk_fgets(line, sizeof line, f), nullptr);
  // Writing to an entry handle stores no items.
  EXPECT_EQ(rk_fwrite("x", 1, 1, f), 0u);
  rk_fclose(f);
}

TEST_F(ZipArchiveTest, SmallArchivesOpenAndDamagedOnesAreRefused) {
  RKVfsFileSystem& fs = RKVfsFileSystem::Get();
  // With no entries, buildZip writes only the 22-byte end record.
  std::string empty = buildZip({});
  EXPECT_EQ(empty.size(), 22u);
  EXPECT_EQ(mount("a", "empty.bin", empty), 0);  // smaller than 256 bytes is fine
  std::string tiny = buildZip({{"t.txt", "tiny"}});
  ASSERT_LT(tiny.size(), 256u);
  ASSERT_EQ(mount("b", "tiny.bin", tiny), 0);
  EXPECT_EQ(readFile("b/t.txt"), "tiny");

  // A 300-byte comment follows the end record; the mount succeeds and the root has no files.
  std::string withComment = buildZip({}, {std::string(300, 'c')});
  ASSERT_EQ(mount("c", "comment.bin", withComment), 0);
  EXPECT_EQ(fs.FindVirtualDirectory(fs.GetAbsoluteFilePath("c"))->archive->Root()->firstFile, nullptr);

  // A signature inside the comment is not taken over the real record.
  std::string tricky = buildZip({{"t.txt", "real"}}, {std::string("PK\x05\x06") + std::string(40, 'z')});
  ASSERT_EQ(mount("d", "tricky.bin", tricky), 0);
  EXPECT_EQ(readFile("d/t.txt"), "real");

  std::string badCentral = buildZip({{"t.txt", "x"}});
  // Changing the first byte of the central header signature breaks it, and the truncated copy
  // loses its last 10 bytes, which lie inside the end record.
  badCentral[badCentral.find("PK\x01\x02")] = 'Q';
  std::string truncated = tiny.substr(0, tiny.size() - 10);
  struct Case {
    const char* name;
    std::string bytes;
  } refused[] = {
      {"multi-disk", buildZip({{"t.txt", "x"}}, {"", 1})},
      {"bad central header", badCentral},
      {"no end record", std::string(1000, 'z')},
      {"truncated", truncated},
      {"empty file", ""},
  };
  // Each case rewrites refused.bin, must fail to mount, and must leave "e" unmounted.
  for (const Case& c : refused) {
    EXPECT_EQ(mount("e", "refused.bin", c.bytes), -1) << c.name;
    EXPECT_FALSE(fs.IsVirtualPath("e/t.txt")) << c.name;
  }
}

TEST_F(ZipArchiveTest, UnknownMethodsAndEncryptedEntriesFailToOpen) {
  ASSERT_EQ(mount("assets", "assets.bin",
                  buildZip({{"bzip.bin", "not really bzip2", false, 12},
                            {"secret.txt", "ciphertext", false, -1, 1},
                            {"plain.txt", "fine"}})),
            0);
  // Entries the reader cannot decode, or that are encrypted, are still listed and stat as existing
  // but fail to open, while other entries of the same archive read normally.
  EXPECT_EQ(rk_fopen("assets/bzip.bin", "rb"), nullptr);
  EXPECT_EQ(rk_fopen("assets/secret.txt", "rb"), nullptr);
  EXPECT_EQ(readFile("assets/plain.txt"), "fine");
  RKVfsStat st;
  ASSERT_EQ(rk_stat("assets/bzip.bin", &st), 0);  // still listed, only unreadable
  EXPECT_EQ(st.exists, 1u);
}

TEST_F(ZipArchiveTest, TruncatedEntryDataReadsShortAndEnds) {
  std::string archive = buildZip({{"big.bin", patternBytes(20000), true}, {"small.bin", patternBytes(5000), true}});
  // Cut the compressed data of both entries by damaging their sizes: claim
  // more uncompressed bytes than the data holds.
  auto setSize = [&](const std::string& name, uint32_t size) {
    // Finds the central header whose name, stored 46 bytes after its signature, matches, then
    // overwrites the four little-endian bytes at offset 24, the uncompressed size.
    size_t at = archive.find(std::string("PK\x01\x02"));
    while (archive.compare(at + 46, name.size(), name) != 0) at = archive.find("PK\x01\x02", at + 4);
    for (int i = 0; i < 4; ++i) archive[at + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  };
  // big.bin now claims 30000 and small.bin 6000 bytes, more than the 20000 and 5000 their data
  // inflates to.
  setSize("big.bin", 30000);
  setSize("small.bin", 6000);
  rk_vfs_initialize();  // the report goes to the layer's standard output
  ASSERT_EQ(mount("assets", "assets.bin", archive), 0);
  for (const char* name : {"assets/big.bin", "assets/small.bin"}) {
    // Output is captured per file so each report is checked on its own: the count stops at the
    // real length, and the message must appear exactly once.
    testing::internal::CaptureStdout();
    RKVfsFile* f = rk_fopen(name, "rb");
    ASSERT_NE(f, nullptr) << name;
    size_t count = 0;
    while (rk_fgetc(f) != -1) ++count;  // ends, although the size promised more
    EXPECT_NE(rk_feof(f), 0) << name;
    // name[7] is the first letter after "assets/", which tells big from small.
    EXPECT_EQ(count, name[7] == 'b' ? 20000u : 5000u) << name;
    rk_fclose(f);
    std::string said = testing::internal::GetCapturedStdout();
    bool big = name[7] == 'b';
    std::string expected = std::string("zip: entry '") + (big ? "big.bin" : "small.bin") + "' of '" + root_ +
                           "/assets.bin' is damaged: it ends after " +
                           (big ? "20000 of its 30000" : "5000 of its 6000") + " bytes\n";
    EXPECT_EQ(said, expected) << "reported once";
  }
  rk_vfs_finalize();
}
