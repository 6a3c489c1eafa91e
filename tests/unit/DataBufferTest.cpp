// The native side of data buffers and the file-system helpers: the lock that
// task threads and the main thread share, the conversions' refusals, and
// the path hook.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "data/KAMODataBuffer.h"
#include "data/KAMODataConversion.h"
#include "tests/unit/TempWorkingFolder.h"
#include "util/RKFileSys.h"
#include "util/RKVfsFileSystem.h"

namespace {

// Copies the characters of the text into a byte vector, so conversion output can be compared
// directly.
KAMOBytes bytesOf(const std::string& text) { return KAMOBytes(text.begin(), text.end()); }

// Runs each test in a temporary working folder whose path is root_.
class FileSysTest : public TempWorkingFolderTest {};

}  // namespace

TEST(KAMODataBuffer, LockIsRecursiveAndKeepsOtherThreadsOut) {
  KAMODataBuffer buffer;
  ASSERT_TRUE(buffer.Load("abc", 3));
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  // Lock hands out the buffer's bytes and holds the buffer's lock until Unlock.
  buffer.Lock(&bytes, &size);
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "abc");

  std::atomic<bool> loaded{false};
  // The writer thread's Load has to wait for the lock that the main thread holds.
  std::thread writer([&] {
    buffer.Load("changed", 7);
    loaded = true;
  });
  // The 50 ms pause gives the writer time to run; loaded still being false shows it is blocked,
  // though only as firmly as the delay allows.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(loaded) << "another thread changed the bytes while they were handed out";
  // This thread already holds the lock, so GetSize succeeding shows the lock is recursive; a
  // non-recursive lock would deadlock here.
  EXPECT_EQ(buffer.GetSize(), 3u) << "the holder may use the buffer again";
  buffer.Unlock();
  writer.join();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(buffer.GetString(), "changed");
}

// Only a trailing .gz or .zip counts, in any letter case, and there must be a name before it:
// ".gz", "a.tgz" and "dir.gz/" are all rejected.
TEST(KAMODataBuffer, ExtensionRule) {
  struct Case {
    const char* name;
    bool compressed;
  } cases[] = {
      {"a.gz", true}, {"A.GZ", true},   {"x.Zip", true},    {"data.zip", true},
      {".gz", false}, {"a.tgz", false}, {"a.gzip", false},  {"a.dat", false},
      {"zip", false}, {"", false},      {"dir.gz/", false}, {"b.zip.bak", false},
  };
  for (const Case& c : cases) EXPECT_EQ(KAMODataBuffer::HasCompressedExtension(c.name), c.compressed) << c.name;
  EXPECT_FALSE(KAMODataBuffer::HasCompressedExtension(nullptr));
}

TEST(KAMODataConversion, RefusalsLeaveTheOutputAlone) {
  KAMOBytes packed;
  std::string error;
  KAMOBytes text = bytesOf(std::string(100000, 'x'));
  // Compression level 9 with window bits -15, which in zlib's convention means a raw deflate
  // stream without a header.
  ASSERT_TRUE(KAMODataConversion::Deflate(text.data(), text.size(), 9, -15, packed, error));

  KAMOBytes out = bytesOf("untouched");
  // The inflated size is 100000, one byte over the limit of 99999, so the call is refused with the
  // message checked below.
  EXPECT_FALSE(KAMODataConversion::Inflate(packed.data(), packed.size(), -15, out, error, 99999));
  EXPECT_EQ(error, "it inflates to more than 99999 bytes");
  EXPECT_FALSE(KAMODataConversion::Inflate(packed.data(), packed.size() - 1, -15, out, error));
  EXPECT_FALSE(KAMODataConversion::Inflate(nullptr, 0, -15, out, error));
  EXPECT_FALSE(KAMODataConversion::Deflate(text.data(), text.size(), 9, 7, out, error));
  EXPECT_FALSE(KAMODataConversion::HexDecode(text.data(), 3, out, error));
  // None of the refused calls wrote to out.
  EXPECT_EQ(out, bytesOf("untouched"));

  // A limit equal to the inflated size passes, so the limit is inclusive.
  ASSERT_TRUE(KAMODataConversion::Inflate(packed.data(), packed.size(), -15, out, error, 100000));
  EXPECT_EQ(out, text);
  // A null pointer with length 0 counts as valid empty input: the call succeeds and leaves out
  // empty.
  EXPECT_TRUE(KAMODataConversion::Base64Decode(nullptr, 0, out, error));
  EXPECT_TRUE(out.empty());
}

TEST(KAMODataConversion, ArchivesAndGzipAreToldApart) {
  // "PK\3\4" is the local file header signature and "PK\5\6" is the end-of-central-directory
  // record of an empty archive.
  const uint8_t zip[] = {'P', 'K', 3, 4, 0};
  const uint8_t emptyZip[] = {'P', 'K', 5, 6};
  // 1F 8B is the gzip magic and 8 is the deflate method byte.
  const uint8_t gzip[] = {0x1F, 0x8B, 8};
  EXPECT_TRUE(KAMODataConversion::IsZipArchive(zip, sizeof zip));
  EXPECT_TRUE(KAMODataConversion::IsZipArchive(emptyZip, sizeof emptyZip));
  // Three bytes are too short to hold the four-byte signature.
  EXPECT_FALSE(KAMODataConversion::IsZipArchive(zip, 3));
  EXPECT_TRUE(KAMODataConversion::IsGzip(gzip, sizeof gzip));
  EXPECT_FALSE(KAMODataConversion::IsGzip(gzip, 1));
}

TEST_F(FileSysTest, PathHookAndDirectoryParts) {
  RKVfsFileSystem& fs = RKVfsFileSystem::Get();
  ASSERT_TRUE(RKFileSys::AffirmPath("real"));
  RKVfsFile* file = rk_fopen("real/there.txt", "wb");
  ASSERT_NE(file, nullptr);
  rk_fclose(file);

  // Without a hook, RemapPath returns an empty optional.
  EXPECT_FALSE(fs.RemapPath("asked.txt").has_value()) << "no hook: no replacement";
  fs.SetPathHook([](const char* path, std::string& replacement) {
    if (std::string(path) != "asked.txt") return false;
    replacement = "real/there.txt";
    return true;
  });
  EXPECT_EQ(fs.RemapPath("asked.txt"), std::string("real/there.txt"));
  // The second argument selects whether the hook applies: with it, the remapped file is found;
  // without it, the literal name does not exist.
  EXPECT_TRUE(RKFileSys::CheckFileExists("asked.txt", true));
  EXPECT_FALSE(RKFileSys::CheckFileExists("asked.txt", false));
  // Absolute paths are built from the working folder root_.
  EXPECT_EQ(RKFileSys::GetAbsoluteFilePath("asked.txt", true), root_ + "/real/there.txt");
  EXPECT_EQ(RKFileSys::GetAbsoluteFilePath("asked.txt", false), root_ + "/asked.txt");
  fs.SetPathHook(nullptr);
  EXPECT_FALSE(RKFileSys::CheckFileExists("asked.txt", true));

  // Backslashes become slashes, doubled slashes collapse, and the file name is dropped while the
  // trailing slash stays.
  EXPECT_EQ(RKFileSys::GetAbsoluteDirectoryPath("a\\b//c.txt"), "a/b/");
  EXPECT_EQ(RKFileSys::GetAbsoluteDirectoryPath("c.txt"), "");
  EXPECT_EQ(RKFileSys::GetAbsoluteDirectoryPath("/x/"), "/x/");
}
