/*
 * Checks the seek, read and write rules of the concrete streams: RKByteStream over a caller's
 * fixed buffer, RKMemStream over growing chunks, and RKFileStream over files opened by mode. Reads
 * and writes are clipped to the data or the capacity, failed seeks leave the cursor where it was,
 * typed reads fall back to a given value at the end of the data, and Print and stream-to-stream
 * copies report what the target accepted. Guard bytes around a byte stream's buffer check that no
 * cursor or length reaches past it. Capability masks are compared as plain numbers after open,
 * close and detach.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/TempWorkingFolder.h"
#include "util/RKByteStream.h"
#include "util/RKFileStream.h"
#include "util/RKMemStream.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"

namespace {

// A memory stream that does not know its length, as a pipe would not.
class UnknownLengthStream : public RKMemStream {
 public:
  // Reporting NO_LENGTH makes the seek rules for a stream without a known length apply, with
  // memory stream data underneath.
  uint32_t GetLength() override { return NO_LENGTH; }
};

// Reads in 100-byte pieces until a read returns nothing.
std::string readAll(RKStream& stream) {
  std::string out;
  char piece[100];
  while (uint32_t n = stream.ReadBytes(piece, sizeof piece)) out.append(piece, n);
  return out;
}

// The stream is rewound after writing, so callers read from the start.
RKMemStream memWith(const std::string& bytes) {
  RKMemStream stream;
  stream.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream.SetCursor(0);
  return stream;
}

}  // namespace

TEST(RKStream, SeekRules) {
  char storage[5] = {1, 2, 3, 4, 5};
  RKByteStream bytes;
  bytes.SetBuffer(storage, 5, 5);
  // A failed seek leaves the cursor at 0.
  EXPECT_EQ(bytes.Seek(10, SEEK_SET), -1);  // beyond the length
  EXPECT_EQ(bytes.GetCursor(), 0u);
  EXPECT_EQ(bytes.Seek(5, SEEK_SET), 0);
  EXPECT_EQ(bytes.Seek(0, SEEK_SET), 0);  // backwards always passes
  // -2 cast to unsigned, from the end: length 5 minus 2 puts the cursor at 3.
  EXPECT_EQ(bytes.Seek(static_cast<uint32_t>(-2), SEEK_END), 0);
  EXPECT_EQ(bytes.GetCursor(), 3u);
  EXPECT_EQ(bytes.Seek(1, SEEK_CUR), 0);
  EXPECT_EQ(bytes.GetCursor(), 4u);
  EXPECT_EQ(bytes.Seek(123, 7), 0);  // an unknown origin goes to 0
  EXPECT_EQ(bytes.GetCursor(), 0u);

  UnknownLengthStream unknown;
  unknown.WriteBytes("abcdef", 6);
  // Without a length, seeking from the end fails; moving back from 6 to 2 still works.
  EXPECT_EQ(unknown.Seek(0, SEEK_END), -1);
  EXPECT_EQ(unknown.Seek(7, SEEK_SET), -1);  // forwards needs a known length
  EXPECT_EQ(unknown.Seek(2, SEEK_SET), 0);
  EXPECT_EQ(unknown.GetCursor(), 2u);

  RKByteStream detached;
  EXPECT_EQ(detached.GetCapabilities(), 0u);
  // A byte stream with no buffer has no capabilities and every seek fails.
  EXPECT_EQ(detached.Seek(0, SEEK_SET), -1);
}

TEST(RKMemStream, ChunksGrowWithoutLosingBytes) {
  std::string data(5000, '\0');
  // The byte values vary with the index, so a byte read from the wrong chunk would not match.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  RKMemStream stream = memWith(data);
  // At the default chunk size the 5000 bytes take 3 chunks.
  EXPECT_EQ(stream.GetChunkCount(), 3u);
  EXPECT_EQ(stream.GetLength(), 5000u);
  EXPECT_EQ(readAll(stream), data);

  RKMemStream sparse;
  // Writing at cursor 100 on an empty stream makes the length 110, with the first 100 bytes never
  // written.
  sparse.SetCursor(100);
  EXPECT_EQ(sparse.WriteBytes("0123456789", 10), 10u);
  EXPECT_EQ(sparse.GetLength(), 110u);
  sparse.SetCursor(105);
  EXPECT_EQ(readAll(sparse), "56789");

  sparse.ClearWithChunkSize(16);
  EXPECT_EQ(sparse.GetLength(), 0u);
  EXPECT_EQ(sparse.GetChunkCount(), 0u);
  sparse.WriteBytes(data.data(), 100);  // crosses many small chunks
  // With 16-byte chunks, 100 bytes need 100 / 16 rounded up, 7 chunks.
  EXPECT_EQ(sparse.GetChunkCount(), 7u);
  sparse.SetCursor(0);
  EXPECT_EQ(readAll(sparse), data.substr(0, 100));
  sparse.ClearWithChunkSize(0);  // never a zero chunk size
  EXPECT_EQ(sparse.GetChunkSize(), RKMemStream::DEFAULT_CHUNK_SIZE);

  // A cursor at the very top of the range: the end cannot wrap around.
  sparse.SetCursor(0xFFFFFFFFu);
  EXPECT_EQ(sparse.WriteBytes("x", 1), 0u);
}

TEST(RKByteStream, WritesStopAtTheCapacity) {
  char storage[8] = {};
  RKByteStream stream;
  stream.SetBuffer(storage, sizeof storage, 0);
  // The capability mask of a byte stream once it has a buffer; a detached one reports 0.
  EXPECT_EQ(stream.GetCapabilities(), 7u);
  // Twelve bytes into 8 bytes of room: 8 are written, and cursor and length both stop at 8.
  EXPECT_EQ(stream.WriteBytes("abcdefghijkl", 12), 8u);
  EXPECT_EQ(stream.GetCursor(), 8u);
  EXPECT_EQ(stream.GetLength(), 8u);
  stream.SetCursor(0);
  // Overwriting from 0 keeps the length 8 and the bytes after the cursor, giving "WXYZefgh".
  EXPECT_EQ(stream.WriteBytes("WXYZ", 4), 4u);
  EXPECT_EQ(stream.GetLength(), 8u);
  EXPECT_EQ(std::string(storage, 8), "WXYZefgh");
}

TEST(RKByteStream, CursorOrLengthPastTheBufferNeverReachesBeyondIt) {
  // The buffer sits inside a larger block so a stray access would be seen
  // as changed guard bytes (and by AddressSanitizer on its own).
  char block[24];
  std::memset(block, '#', sizeof block);
  RKByteStream stream;
  // The 8-byte buffer sits at offset 8 of the 24-byte block, with 8 guard bytes on each side;
  // cursor 12 is past its end.
  stream.SetBuffer(block + 8, 8, 8);
  stream.SetCursor(12);
  EXPECT_EQ(stream.WriteBytes("overflow", 8), 0u);
  char out[16];
  EXPECT_EQ(stream.ReadBytes(out, sizeof out), 0u);
  stream.SetLength(16);  // lengths are set without checks
  stream.SetCursor(4);
  // The length is 16 but the buffer holds 8, so a read from 4 returns only the 4 bytes up to the
  // buffer's end.
  EXPECT_EQ(stream.ReadBytes(out, sizeof out), 4u);
  EXPECT_EQ(std::string(block, 24), std::string(24, '#'));
}

TEST(RKStream, ReadStringStopsAtZeroAndAtTheData) {
  struct Case {
    std::string bytes;
    uint32_t length;
    std::string expected;
    uint32_t cursorAfter;
  } cases[] = {
      {std::string("ab\0cd", 5), 6, "ab", 5},
      {"xyz", 10, "xyz", 3},
      {"xyz", 0, "", 0},
      {"hello", 0xFFFFFFFFu, "hello", 5},  // length + 1 must not wrap to a tiny buffer
      {std::string(3000, 'q'), 2000, std::string(2000, 'q'), 2000},
  };
  for (const Case& c : cases) {
    std::vector<char> storage(c.bytes.begin(), c.bytes.end());
    RKByteStream stream;
    stream.SetBuffer(storage.data(), static_cast<uint32_t>(storage.size()), static_cast<uint32_t>(storage.size()));
    EXPECT_EQ(stream.ReadString(c.length), c.expected) << c.length;
    EXPECT_EQ(stream.GetCursor(), c.cursorAfter) << c.length;
  }
}

TEST(RKStream, BoolsTypedValuesAndPrinting) {
  RKMemStream stream;
  stream.WriteBool(true);
  stream.WriteBool(false);
  uint8_t two = 2;
  // A plain byte of 2 is written, to be read back as a bool below.
  stream.Write(two);
  stream.Write(int32_t{-123456});
  stream.Write(3.5f);
  stream.SetCursor(0);
  EXPECT_TRUE(stream.ReadBool(false));
  EXPECT_FALSE(stream.ReadBool(true));
  EXPECT_TRUE(stream.ReadBool(false));  // any non-zero byte
  EXPECT_EQ(stream.ReadValue<int32_t>(0), -123456);
  EXPECT_EQ(stream.ReadValue<float>(0), 3.5f);
  // At the end of the data each typed read returns its fallback: true, then 77.
  EXPECT_TRUE(stream.ReadBool(true));  // at the end: the fallback
  EXPECT_EQ(stream.ReadValue<uint16_t>(77), 77);

  RKMemStream text;
  std::string longText(3000, 'z');
  // Print returns the bytes written: 3000 for the long text, then 7 for "<42:ok>".
  EXPECT_EQ(text.Print("%s", longText.c_str()), 3000u);
  EXPECT_EQ(text.Print("<%d:%s>", 42, "ok"), 7u);
  text.SetCursor(0);
  EXPECT_EQ(readAll(text), longText + "<42:ok>");

  char storage[4];
  RKByteStream small;
  small.SetBuffer(storage, sizeof storage, 0);
  // With 4 bytes of room only "too " fits, so 4 is returned.
  EXPECT_EQ(small.Print("%s", "too long"), 4u);  // what the stream accepted
  RKByteStream detached;
  EXPECT_EQ(detached.Print("x"), 0u);
}

TEST(RKStream, PeekAndCopy) {
  RKMemStream source = memWith(std::string(2500, 'a') + "tail");
  char head[4];
  // Peeking fills head but leaves the cursor at 0.
  EXPECT_EQ(source.PeekBytes(head, 4), 4u);
  EXPECT_EQ(source.GetCursor(), 0u);

  RKMemStream copy;
  // The copy takes everything from the source's cursor to its end, 2500 + 4 bytes.
  EXPECT_EQ(copy.WriteStream(source), 2504u);
  copy.SetCursor(0);
  EXPECT_EQ(readAll(copy), std::string(2500, 'a') + "tail");

  source.SetCursor(0);
  RKMemStream part;
  // A sized copy takes exactly 1500 bytes and advances the source by the same.
  EXPECT_EQ(part.WriteStreamSize(source, 1500), 1500u);
  EXPECT_EQ(source.GetCursor(), 1500u);

  // A full target stops the plain copy at the first short write.
  char storage[10];
  RKByteStream full;
  full.SetBuffer(storage, sizeof storage, 0);
  source.SetCursor(0);
  EXPECT_EQ(full.WriteStream(source), 10u);
  // Only 10 bytes landed, but the source moved a whole 1024 bytes, so the plain copy read that far
  // before its first short write.
  EXPECT_EQ(source.GetCursor(), 1024u);
}

namespace {

class FileStreamTest : public TempWorkingFolderTest {
 protected:
};

}  // namespace

TEST_F(FileStreamTest, ModesCreateTruncateAndRefuse) {
  RKFileStream stream;
  // The mode creates the missing folders a/b and starts the file empty.
  ASSERT_TRUE(stream.Open("a/b/c.txt", RKFileStream::READ_WRITE_NEW));
  EXPECT_EQ(stream.GetLength(), 0u);
  EXPECT_EQ(stream.GetCapabilities(), 7u);
  std::string hundred(100, 'h');
  EXPECT_EQ(stream.WriteBytes(hundred.data(), 100), 100u);
  EXPECT_EQ(stream.GetLength(), 100u);
  stream.Close();
  EXPECT_EQ(stream.GetCapabilities(), 0u);

  // Reopening with a new mode replaces the previous open; the 100 bytes written are all read back.
  ASSERT_TRUE(stream.Open("a/b/c.txt", RKFileStream::READ));
  EXPECT_EQ(stream.GetCapabilities(), 5u);
  EXPECT_EQ(stream.GetLength(), 100u);
  EXPECT_EQ(readAll(stream), hundred);

  // WRITE opens the file in place: its 100 bytes are kept, and "HEAD" overwrites the first 4.
  ASSERT_TRUE(stream.Open("a/b/c.txt", RKFileStream::WRITE));
  EXPECT_EQ(stream.GetCapabilities(), 6u);
  EXPECT_EQ(stream.GetLength(), 100u);  // in place, not truncated
  stream.WriteBytes("HEAD", 4);

  // Append writes at the end, 100 + 2 = 102.
  ASSERT_TRUE(stream.Open("a/b/c.txt", RKFileStream::APPEND));
  stream.WriteBytes("++", 2);
  EXPECT_EQ(stream.GetLength(), 102u);

  ASSERT_TRUE(stream.Open("a/b/c.txt", RKFileStream::READ_WRITE_AFFIRM));
  // READ_WRITE_AFFIRM keeps the contents: the first 6 bytes show the earlier in-place "HEAD".
  EXPECT_EQ(stream.ReadString(6), "HEADhh");

  ASSERT_TRUE(stream.Open("a/b/c.txt", RKFileStream::READ_WRITE_NEW));
  EXPECT_EQ(stream.GetLength(), 0u);  // truncated
  stream.Close();

  // WRITE, READ and READ_WRITE refuse a missing file, while READ_WRITE_AFFIRM below creates it and
  // its folders.
  EXPECT_FALSE(stream.Open("missing.txt", RKFileStream::WRITE));
  EXPECT_FALSE(stream.Open("missing.txt", RKFileStream::READ));
  EXPECT_FALSE(stream.Open("missing.txt", RKFileStream::READ_WRITE));
  ASSERT_TRUE(stream.Open("x/y/new.txt", RKFileStream::READ_WRITE_AFFIRM));
  EXPECT_EQ(stream.GetLength(), 0u);

  // An unknown mode fails and leaves nothing open.
  EXPECT_FALSE(stream.Open("a/b/c.txt", 6));
  EXPECT_FALSE(stream.IsOpen());
  // An empty path and a null path both fail to open.
  EXPECT_FALSE(stream.Open("", RKFileStream::READ));
  EXPECT_FALSE(stream.Open(nullptr, RKFileStream::READ));
}
