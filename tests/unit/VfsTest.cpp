/*
 * Checks the virtual file layer against real disk folders: path normalisation, the working
 * directory and relative paths, directory creation and stat, stdio-style reading through handles,
 * tolerance of null handles, listings, failed mounts, pipes and temporary files. Fixture tests run
 * inside a fresh folder, so relative names such as "t/a/b" land there. Files are written through
 * rk_fopen and rk_fputs rather than the C library, so the layer's own path handling is exercised
 * on the way in as well as on the way out.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "tests/unit/TempWorkingFolder.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"
#include "util/RKVfsPath.h"

namespace {

// A fresh real folder that becomes the layer's working directory.
class VfsTest : public TempWorkingFolderTest {
 protected:
  // ASSERT_NE in a void helper ends only this helper on failure, not the calling test; the caller
  // carries on and its later checks fail instead.
  void writeFile(const char* path, const char* text) {
    RKVfsFile* f = rk_fopen(path, "wb");
    ASSERT_NE(f, nullptr) << path;
    rk_fputs(text, f);
    rk_fclose(f);
  }
};

}  // namespace

// Backslashes and repeated slashes become one '/', "." segments drop, and ".." removes the
// previous segment but never climbs above the root or drive ("/x/../../y" gives "/y", "C:/.."
// gives "C:/"). Names that only contain dots stay, and a trailing "." or ".." leaves a trailing
// slash.
TEST(RKVfsPath, Normalisation) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:/game/a\\b//./c/../d.png", "C:/game/a/b/d.png"},
      {"/x/../../y", "/y"},
      {"C:/..", "C:/"},
      {"/a/bc/../d/../e", "/a/e"},
      {"/a/b./c", "/a/b./c"},
      {"/a/..x/c", "/a/..x/c"},
      {"\\\\server\\\\share", "/server/share"},
      {"/a/b/.", "/a/b/"},
      {"/a/b/..", "/a/"},
      {"/a/b/", "/a/b/"},
      {"/", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(rk_vfs_normalize_path(c.in), c.out) << c.in;
  // This call only collapses separators and resolves no segments.
  EXPECT_EQ(rk_vfs_normalize_separators("a\\/\\b//c"), "a/b/c");
}

TEST_F(VfsTest, WorkingDirectoryAndRelativePaths) {
  RKVfsFileSystem& fs = RKVfsFileSystem::Get();
  // The working directory is reported with a trailing slash; relative inputs are joined onto it
  // and then normalised as above.
  EXPECT_EQ(fs.GetWorkingDirectory(), root_ + "/");
  EXPECT_EQ(fs.GetAbsoluteFilePath("a\\b//./c/../d.png"), root_ + "/a/b/d.png");
  // An empty path resolves to the working directory itself, while a null pointer yields the bare
  // root "/".
  EXPECT_EQ(fs.GetAbsoluteFilePath(""), root_ + "/");
  EXPECT_EQ(fs.GetAbsoluteFilePath(nullptr), "/");
  EXPECT_EQ(fs.GetAbsoluteDirectoryPath("sub"), root_ + "/sub/");

  ASSERT_EQ(rk_mkdir("src"), 0);
  ASSERT_EQ(rk_chdir("src"), 0);
  EXPECT_EQ(fs.GetWorkingDirectory(), root_ + "/src/");
  // Relative paths are computed against root_/src/, so a sibling folder is reached through "..". A
  // path that is already relative comes back unchanged, and null gives an empty string.
  EXPECT_EQ(fs.GetRelativePath((root_ + "/data/x.png").c_str()), "../data/x.png");
  EXPECT_EQ(fs.GetRelativePath("y.png"), "y.png");
  EXPECT_EQ(fs.GetRelativePath(nullptr), "");

  // A missing directory leaves the working directory as it was.
  EXPECT_EQ(rk_chdir("missing"), -1);
  EXPECT_EQ(fs.GetWorkingDirectory(), root_ + "/src/");
}

TEST_F(VfsTest, MakeDirectoriesStatAndRemove) {
  // One call creates every missing level of t/a/b, and repeating it on an existing directory still
  // reports 0.
  EXPECT_EQ(rk_mkdir("t/a/b"), 0);
  EXPECT_EQ(rk_mkdir("t/a/b"), 0);  // already there
  RKVfsStat st;
  ASSERT_EQ(rk_stat("t/a/b", &st), 0);
  EXPECT_EQ(st.exists, 1u);
  EXPECT_EQ(st.isDirectory, 1u);
  ASSERT_EQ(rk_stat("t/a/b/", &st), 0);  // trailing separators are ignored
  EXPECT_EQ(st.isDirectory, 1u);

  // A path longer than 260 characters is rejected with -1, as is a null path.
  std::string tooLong = "/tmp/" + std::string(260, 'x');
  EXPECT_EQ(rk_mkdir(tooLong.c_str()), -1);
  EXPECT_EQ(rk_mkdir(nullptr), -1);

  writeFile("t/file.txt", "hello");
  ASSERT_EQ(rk_stat("t/file.txt", &st), 0);
  EXPECT_EQ(st.isDirectory, 0u);
  // The five bytes of "hello" give size 5; the modification time is only checked to be set.
  EXPECT_EQ(st.size, 5u);
  EXPECT_GT(st.modificationTime, 0);

  // A failed stat returns -1 and still clears exists, so callers may test the flag without the
  // return value.
  EXPECT_EQ(rk_stat("t/missing.txt", &st), -1);
  EXPECT_EQ(st.exists, 0u);

  EXPECT_EQ(rk_rename("t/file.txt", "t/moved.txt"), 0);
  EXPECT_EQ(rk_remove("t/moved.txt"), 0);
  EXPECT_EQ(rk_rmdir("t/a/b"), 0);
  EXPECT_EQ(rk_stat("t/a/b", &st), -1);
}

TEST_F(VfsTest, PlainFileReadingThroughHandles) {
  writeFile("lines.txt", "first line that is long\nsecond\n");
  RKVfsFile* f = rk_fopen("lines.txt", "rb");
  ASSERT_NE(f, nullptr);
  char buffer[8];
  // The text is 31 bytes. An 8-byte buffer takes 7 characters, "first l", and the next getc gives
  // 'i'. Seeking 7 back from the end lands at 24, the start of "second"; reading six bytes leaves
  // the cursor at 30, before the final newline.
  ASSERT_NE(rk_fgets(buffer, sizeof buffer, f), nullptr);
  EXPECT_STREQ(buffer, "first l");
  EXPECT_EQ(rk_fgetc(f), 'i');
  EXPECT_EQ(rk_ungetc('Z', f), 'Z');
  EXPECT_EQ(rk_fgetc(f), 'Z');
  EXPECT_EQ(rk_fseek(f, -7, SEEK_END), 0);
  char word[8] = {};
  EXPECT_EQ(rk_fread(word, 1, 6, f), 6u);
  EXPECT_STREQ(word, "second");
  EXPECT_EQ(rk_ftell(f), 30);
  // The first read takes the final newline and the second hits the end, which sets the end-of-file
  // flag.
  rk_fgetc(f);
  rk_fgetc(f);
  EXPECT_NE(rk_feof(f), 0);
  EXPECT_EQ(rk_fclose(f), 0);
  EXPECT_EQ(rk_fopen("nothing-here.txt", "rb"), nullptr);

  RKVfsFile* out = nullptr;
  // The _s form reports failure by a non-zero result and sets the out pointer to null.
  EXPECT_NE(rk_fopen_s(&out, "nothing-here.txt", "rb"), 0);
  EXPECT_EQ(out, nullptr);
}

TEST(RKVfsFile, NullHandlesAreHarmless) {
  char buffer[4];
  // Each handle function accepts null: counting calls give 0 or -1, pointer results are null, and
  // the void ones just return.
  EXPECT_EQ(rk_fclose(nullptr), 0);
  EXPECT_EQ(rk_fread(buffer, 1, 4, nullptr), 0u);
  EXPECT_EQ(rk_fwrite(buffer, 1, 4, nullptr), 0u);
  EXPECT_EQ(rk_fgetc(nullptr), -1);
  EXPECT_EQ(rk_fgets(buffer, 4, nullptr), nullptr);
  EXPECT_EQ(rk_ungetc('a', nullptr), -1);
  EXPECT_EQ(rk_fseek(nullptr, 0, SEEK_SET), -1);
  EXPECT_EQ(rk_ftell(nullptr), -1);
  EXPECT_EQ(rk_feof(nullptr), 0);
  EXPECT_EQ(rk_ferror(nullptr), 0);
  EXPECT_EQ(rk_fflush(nullptr), 0);
  EXPECT_EQ(rk_fileno(nullptr), -1);
  EXPECT_EQ(rk_fputc('a', nullptr), -1);
  EXPECT_EQ(rk_fputs("a", nullptr), -1);
  EXPECT_EQ(rk_fprintf(nullptr, "%d", 1), -1);
  EXPECT_EQ(rk_pclose(nullptr), -1);
  EXPECT_EQ(rk_dir_read_entry(nullptr), 0);
  EXPECT_EQ(rk_dir_entry_name(nullptr), nullptr);
  rk_clearerr(nullptr);
  rk_dir_close(nullptr);
}

TEST_F(VfsTest, ListingTheWorkingDirectory) {
  writeFile("a.txt", "x");
  ASSERT_EQ(rk_mkdir("sub"), 0);
  std::set<std::string> files, dirs;
  // rk_dir_open takes no path and lists the working directory; "." and ".." come back as
  // subdirectories next to real ones.
  RKVfsDirIterator* it = rk_dir_open();
  while (rk_dir_read_entry(it)) {
    (rk_dir_entry_is_subdir(it) ? dirs : files).insert(rk_dir_entry_name(it));
  }
  rk_dir_close(it);
  EXPECT_EQ(files, std::set<std::string>({"a.txt"}));
  EXPECT_EQ(dirs, std::set<std::string>({".", "..", "sub"}));
}

TEST_F(VfsTest, FailedMountLeavesTheDirectoryUnmounted) {
  RKVfsFileSystem& fs = RKVfsFileSystem::Get();
  // A missing archive fails with -1 and leaves "assets" unmounted. A null archive unmounts, which
  // succeeds even when nothing was mounted; a null directory fails.
  EXPECT_EQ(fs.MountVirtualDirectory("assets", "no-such-archive.bin"), -1);
  EXPECT_FALSE(fs.IsVirtualPath("assets/x.png"));
  EXPECT_EQ(fs.MountVirtualDirectory("assets", nullptr), 0);  // unmounting nothing is fine
  EXPECT_EQ(fs.MountVirtualDirectory(nullptr, "x"), -1);
  // Writing below an unmounted folder is ordinary disk access again.
  ASSERT_EQ(rk_mkdir("assets"), 0);
  writeFile("assets/x.txt", "ok");
}

TEST(RKVfsFile, PipesAndTemporaryFiles) {
  // The pipe reads the command's output like a file, and pclose returns 0 for it.
  RKVfsFile* pipe = rk_popen("echo piped", "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[16] = {};
  ASSERT_NE(rk_fgets(buffer, sizeof buffer, pipe), nullptr);
  EXPECT_STREQ(buffer, "piped\n");
  EXPECT_EQ(rk_pclose(pipe), 0);

  RKVfsFile* tmp = rk_tmpfile();
  ASSERT_NE(tmp, nullptr);
  // The result counts the characters written: "7-x" is 3.
  EXPECT_EQ(rk_fprintf(tmp, "%d-%s", 7, "x"), 3);
  rk_fseek(tmp, 0, SEEK_SET);
  EXPECT_EQ(rk_fgetc(tmp), '7');
  EXPECT_EQ(rk_pclose(tmp), -1);  // not a pipe
  rk_fclose(tmp);
}
