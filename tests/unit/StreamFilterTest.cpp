/*
 * Exercises the stream filters that read or write through another RKStream, namely hex, base64 and
 * deflate, plus the zpipe buffer and stream helpers, the C++ header writer, the line-counting lex
 * stream and RKString formatting. A reader is opened on a source, either a TextSource over fixed
 * text or a memory stream the matching writer filled and that was then rewound, and is opened at
 * the source's current cursor. Output is pulled in fixed pieces through readSome and readAllIn, so
 * block boundaries fall across calls, and writers are closed before their target is read. Seeking
 * on the base64 and deflate readers is checked against known lengths, and the deflate reader also
 * counts how often it restarts from the beginning.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "tests/support/ZipFixture.h"
#include "util/RKBase64Stream.h"
#include "util/RKByteStream.h"
#include "util/RKCppHeader.h"
#include "util/RKDeflateStream.h"
#include "util/RKHexStream.h"
#include "util/RKLexStream.h"
#include "util/RKMemStream.h"
#include "util/RKString.h"
#include "util/RKZPipe.h"

namespace {

// A byte stream over a copy of the text, kept alive with it.
struct TextSource {
  // The text is copied into bytes so the buffer outlives the argument; capacity and length are
  // both the text's size, making all of it readable from cursor 0.
  explicit TextSource(const std::string& text) : bytes(text.begin(), text.end()) {
    stream.SetBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()));
  }
  std::vector<char> bytes;
  RKByteStream stream;
};

// The string is sized from GetLength and the stream rewound before one read; the cursor is left at
// the end.
std::string contents(RKMemStream& stream) {
  std::string out(stream.GetLength(), '\0');
  stream.SetCursor(0);
  stream.ReadBytes(&out[0], static_cast<uint32_t>(out.size()));
  return out;
}

// The string is cut to the count actually read, so an empty result means nothing was left.
std::string readSome(RKStream& stream, uint32_t size) {
  std::string out(size, '\0');
  out.resize(stream.ReadBytes(&out[0], size));
  return out;
}

// Reading stops at the first piece shorter than asked, so a reader must hand over full pieces
// until its data runs out; an exact multiple ends with one extra empty read.
std::string readAllIn(RKStream& stream, uint32_t piece) {
  std::string out;
  for (;;) {
    std::string part = readSome(stream, piece);
    out += part;
    if (part.size() < piece) return out;
  }
}

std::string deflated(const std::string& data) { return zipRawDeflate(data); }

}  // namespace

TEST(RKHexStream, DecodesAndEncodes) {
  struct Case {
    const char* text;
    std::string bytes;
  } cases[] = {{"4a6B", "\x4a\x6b"}, {"zz", "\xef"}, {"0", ""}, {"ff00", std::string("\xff\x00", 2)}};
  for (const Case& c : cases) {
    TextSource source(c.text);
    RKHexReader reader;
    ASSERT_TRUE(reader.Open(&source.stream));
    EXPECT_EQ(readSome(reader, 10), c.bytes) << c.text;
  }
  RKMemStream text;
  RKHexWriter writer;
  ASSERT_TRUE(writer.Open(&text));
  // The writer returns the input count, 2, while the target gets two lowercase hex characters per
  // byte.
  EXPECT_EQ(writer.WriteBytes("\xab\x01", 2), 2u);
  EXPECT_EQ(contents(text), "ab01");
  // A character that is not a hex digit gives 0xFF.
  EXPECT_EQ(rk_hex_digit_value('g'), 0xFF);
}

TEST(RKBase64Stream, WriterPadsTheLastGroup) {
  struct Case {
    const char* input;
    const char* text;
  } cases[] = {{"abcd", "YWJjZA=="}, {"abcde", "YWJjZGU="}, {"abc", "YWJj"}, {"", ""}};
  for (const Case& c : cases) {
    RKMemStream text;
    RKBase64Writer writer;
    ASSERT_TRUE(writer.Open(&text));
    // One byte at a time, so blocks fill across calls.
    for (const char* p = c.input; *p; ++p) EXPECT_EQ(writer.WriteBytes(p, 1), 1u);
    // The target is read only after Close, which the padded last groups in the expected texts rely
    // on.
    writer.Close();
    EXPECT_EQ(contents(text), c.text);
  }
}

TEST(RKBase64Stream, ReaderDecodesInOneCallOrByteByByte) {
  // "YWI=" is one group with one pad, decoding to the two bytes "ab".
  TextSource whole("YWI=");
  RKBase64Reader reader;
  ASSERT_TRUE(reader.Open(&whole.stream));
  EXPECT_EQ(readSome(reader, 10), "ab");

  TextSource bytes("YWI=");
  // Opening the same reader on a new source starts it over; one-byte reads give 'a', 'b', then
  // nothing, and the reader reports its end.
  ASSERT_TRUE(reader.Open(&bytes.stream));
  EXPECT_EQ(readSome(reader, 1), "a");
  EXPECT_EQ(readSome(reader, 1), "b");
  EXPECT_EQ(readSome(reader, 1), "");
  EXPECT_TRUE(reader.IsAtEnd());
}

TEST(RKBase64Stream, ReaderSeeksAndKnowsItsLength) {
  TextSource source("YWJjZGVmZ2hp");  // abcdefghi
  RKBase64Reader reader;
  ASSERT_TRUE(reader.Open(&source.stream));
  // Twelve base64 characters are four groups of three bytes, so the length is 9 before anything is
  // read.
  EXPECT_EQ(reader.GetLength(), 9u);
  // Cursor moves return 0 on success; the read from 4 gives bytes 4 to 6, "efg".
  EXPECT_EQ(reader.SetCursor(4), 0);
  EXPECT_EQ(readSome(reader, 3), "efg");
  EXPECT_EQ(reader.Seek(1, SEEK_SET), 0);
  EXPECT_EQ(readSome(reader, 2), "bc");
  EXPECT_EQ(reader.Seek(8, SEEK_SET), 0);  // forwards, within the known length
  // Only one byte, 'i', lies past cursor 8 in the 9-byte data, so the 5-byte read comes back
  // short.
  EXPECT_EQ(readSome(reader, 5), "i");
  EXPECT_TRUE(reader.IsAtEnd());
  // Position 10 is past the length 9, so the seek fails with -1.
  EXPECT_EQ(reader.Seek(10, SEEK_SET), -1);

  // Text that starts mid-stream is read from where the reader was opened.
  TextSource prefixed("##YWJj");
  // The reader counts its length from the source's cursor at Open: the four characters "YWJj"
  // after the skipped "##" decode to 3 bytes.
  prefixed.stream.SetCursor(2);
  ASSERT_TRUE(reader.Open(&prefixed.stream));
  EXPECT_EQ(reader.GetLength(), 3u);
  EXPECT_EQ(readSome(reader, 5), "abc");
}

TEST(RKBase64Stream, ReaderPastTheTextReadsNothing) {
  TextSource source("YWJj");
  RKBase64Reader reader;
  ASSERT_TRUE(reader.Open(&source.stream));
  // A cursor of three billion is far past the 3-byte data; the read gives nothing, and going back
  // to 0 still reads everything.
  reader.SetCursor(3000000000u);
  EXPECT_EQ(readSome(reader, 4), "");
  reader.SetCursor(0);
  EXPECT_EQ(readSome(reader, 4), "abc");
}

TEST(RKStreamFilters, RoundTripsThroughEveryCodec) {
  // 70000 patterned bytes, far more than any read piece used below.
  std::string data = patternBytes(70000, 9);
  {
    RKMemStream text;
    RKHexWriter writer;
    writer.Open(&text);
    // The hex writer reports the input byte count, not the doubled text it writes.
    EXPECT_EQ(writer.WriteBytes(data.data(), static_cast<uint32_t>(data.size())), data.size());
    text.SetCursor(0);
    RKHexReader reader;
    reader.Open(&text);
    EXPECT_EQ(readAllIn(reader, 4096), data);
  }
  {
    RKMemStream text;
    RKBase64Writer writer;
    writer.Open(&text);
    // 1000 is not a multiple of 3, so one group's bytes are split across the two writes.
    writer.WriteBytes(data.data(), 1000);
    writer.WriteBytes(data.data() + 1000, static_cast<uint32_t>(data.size() - 1000));
    writer.Close();
    text.SetCursor(0);
    RKBase64Reader reader;
    reader.Open(&text);
    EXPECT_EQ(readAllIn(reader, 1000), data);
  }
  {
    RKMemStream packed;
    RKDeflateWriter writer;
    writer.SetLevel(6);
    ASSERT_TRUE(writer.Open(&packed));
    EXPECT_EQ(writer.WriteBytes(data.data(), static_cast<uint32_t>(data.size())), data.size());
    // The deflate writer's cursor counts uncompressed bytes taken, 70000, not bytes sent to
    // packed.
    EXPECT_EQ(writer.GetCursor(), data.size());
    writer.Close();
    // A shorter packed stream shows the pattern really was compressed.
    EXPECT_LT(packed.GetLength(), data.size());
    packed.SetCursor(0);
    RKDeflateReader reader;
    ASSERT_TRUE(reader.Open(&packed));
    EXPECT_EQ(readAllIn(reader, 3000), data);
  }
}

TEST(RKDeflateReader, SeeksBackAndForth) {
  std::string data = patternBytes(10000, 3);
  RKMemStream packed;
  std::string compressed = deflated(data);
  packed.WriteBytes(compressed.data(), static_cast<uint32_t>(compressed.size()));
  packed.SetCursor(0);

  RKDeflateReader reader;
  ASSERT_TRUE(reader.Open(&packed));
  // A first straight read through needs no restart.
  EXPECT_EQ(readAllIn(reader, 100), data);
  EXPECT_TRUE(reader.IsAtEnd());
  EXPECT_EQ(reader.GetLength(), 10000u);
  EXPECT_EQ(reader.GetRestartCount(), 0u);

  // Going back to the start means inflating from the beginning again, the first restart.
  EXPECT_EQ(reader.Seek(0, SEEK_SET), 0);
  EXPECT_EQ(readAllIn(reader, 100), data);
  EXPECT_EQ(reader.GetRestartCount(), 1u);

  // Back and forth across one block boundary needs no restart.
  reader.SetCursor(2040);
  EXPECT_EQ(readSome(reader, 16), data.substr(2040, 16));
  reader.SetCursor(2030);
  EXPECT_EQ(readSome(reader, 30), data.substr(2030, 30));
  EXPECT_EQ(reader.GetRestartCount(), 2u);

  RKDeflateReader fresh;
  packed.SetCursor(0);
  ASSERT_TRUE(fresh.Open(&packed));
  EXPECT_EQ(readSome(fresh, 3000), data.substr(0, 3000));
  // The reader is at 3000, so this is a move back, and the following 5000 bytes from 1000 must
  // still be exact.
  EXPECT_EQ(fresh.Seek(1000, SEEK_SET), 0);
  EXPECT_EQ(readSome(fresh, 5000), data.substr(1000, 5000));
  fresh.SetCursor(50000);  // far beyond the data
  EXPECT_EQ(readSome(fresh, 10), "");
  EXPECT_TRUE(fresh.IsAtEnd());
  // A cursor set past the data is held at the length, 10000.
  EXPECT_EQ(fresh.GetCursor(), 10000u);
}

// The last input byte taken while the inflater still holds output at a block
// boundary: the held-back bytes must still come out.
TEST(RKDeflateReader, OutputHeldBackAfterTheLastInputIsRead) {
  // Two prefix sizes, each read in pieces of 1, 777 and 4096, vary where read boundaries fall
  // against the held-back output.
  for (size_t prefix : {0u, 8192u}) {
    std::string compressed = heldBackOutputStream(prefix);
    std::string expected = zipRawInflate(compressed);
    ASSERT_EQ(expected.size(), prefix + 2067) << prefix;
    for (uint32_t piece : {1u, 777u, 4096u}) {
      TextSource source(compressed);
      RKDeflateReader reader;
      ASSERT_TRUE(reader.Open(&source.stream));
      EXPECT_EQ(readAllIn(reader, piece), expected) << prefix << " in pieces of " << piece;
      EXPECT_EQ(reader.GetLength(), expected.size());
      reader.SetCursor(static_cast<uint32_t>(prefix + 2040));
      // From prefix + 2040 only 2067 - 2040 = 27 bytes remain, so the 100-byte read returns those
      // 27.
      EXPECT_EQ(readSome(reader, 100), expected.substr(prefix + 2040)) << prefix;
    }
  }
}

TEST(RKDeflateReader, DamagedDataEndsTheReadQuietly) {
  // Cutting the compressed data in half ends the read early, but every byte given out still
  // matches the original and the reader then reports its end.
  std::string compressed = deflated(patternBytes(6000));
  compressed.resize(compressed.size() / 2);
  TextSource source(compressed);
  RKDeflateReader reader;
  ASSERT_TRUE(reader.Open(&source.stream));
  std::string out = readAllIn(reader, 1000);
  EXPECT_LT(out.size(), 6000u);
  EXPECT_EQ(out, patternBytes(6000).substr(0, out.size()));
  EXPECT_TRUE(reader.IsAtEnd());

  // A hundred 0xff bytes are not deflate data: the read gives nothing and the zpipe error text is
  // printed to standard output.
  TextSource garbage(std::string(100, '\xff'));
  ASSERT_TRUE(reader.Open(&garbage.stream));
  testing::internal::CaptureStdout();
  std::string nothing = readSome(reader, 100);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(nothing, "");
  EXPECT_EQ(printed, "zpipe: invalid or incomplete deflate data\n");
}

TEST(RKZPipe, BuffersAndStreams) {
  std::string data = patternBytes(40000, 5);
  RKLeanArray<uint8_t> packed;
  // Zero is success; level 9 is passed as the last argument.
  ASSERT_EQ(rk_deflate_buffer(data.data(), static_cast<uint32_t>(data.size()), packed, 9), 0);
  RKLeanArray<uint8_t> unpacked;
  ASSERT_EQ(rk_inflate_buffer(packed.Data(), packed.Size(), unpacked), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(unpacked.Data()), unpacked.Size()), data);

  // Failures leave the output as it was.
  EXPECT_EQ(rk_deflate_buffer(data.data(), 10, unpacked, 42), Z_STREAM_ERROR);
  EXPECT_EQ(unpacked.Size(), data.size());
  EXPECT_EQ(rk_inflate_buffer(packed.Data(), packed.Size() / 2, unpacked), Z_DATA_ERROR);
  EXPECT_EQ(unpacked.Size(), data.size());
  EXPECT_EQ(rk_inflate_buffer(nullptr, 0, unpacked), Z_DATA_ERROR);

  // Output hundreds of times the input arrives whole, in order.
  std::string runs = std::string(300000, 'a') + patternBytes(1000, 9) + std::string(300000, 'b');
  ASSERT_EQ(rk_deflate_buffer(runs.data(), static_cast<uint32_t>(runs.size()), packed, 9), 0);
  // The long runs of 'a' and 'b' compress more than a hundredfold, 601000 bytes into fewer than
  // 6010.
  ASSERT_LT(packed.Size() * 100, runs.size());
  ASSERT_EQ(rk_inflate_buffer(packed.Data(), packed.Size(), unpacked), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(unpacked.Data()), unpacked.Size()), runs);

  // Nothing at all deflates to a valid empty stream.
  RKLeanArray<uint8_t> empty;
  // Zero input bytes still produce packed bytes, and these inflate to nothing with success.
  ASSERT_EQ(rk_deflate_buffer("", 0, packed, 9), 0);
  ASSERT_EQ(rk_inflate_buffer(packed.Data(), packed.Size(), empty), 0);
  EXPECT_EQ(empty.Size(), 0u);

  // A full target is a short write.
  TextSource source(data);
  char storage[16];
  RKByteStream full;
  // The byte stream has 16 bytes of room and no length; the packed 40000 bytes do not fit, so the
  // helper fails with -1.
  full.SetBuffer(storage, sizeof storage, 0);
  EXPECT_EQ(rk_deflate_stream(source.stream, full, 9), -1);
}

TEST(RKZPipe, SourceThatNeverReportsItsEndStillFinishes) {
  // A hex reader only knows its end through its source.
  std::string data = patternBytes(20000, 2);
  RKMemStream hexText;
  RKHexWriter hexWriter;
  hexWriter.Open(&hexText);
  hexWriter.WriteBytes(data.data(), static_cast<uint32_t>(data.size()));
  hexText.SetCursor(0);
  RKHexReader hex;
  hex.Open(&hexText);
  RKMemStream packed;
  // Success here shows the copy ended when the hex reader ran dry; the inflated bytes match the
  // 20000 originals.
  ASSERT_EQ(rk_deflate_stream(hex, packed, 9), 0);
  packed.SetCursor(0);
  RKMemStream unpacked;
  ASSERT_EQ(rk_inflate_stream(packed, unpacked), 0);
  EXPECT_EQ(contents(unpacked), data);
}

TEST(RKZPipe, ErrorTexts) {
  struct Case {
    int result;
    const char* text;
  } cases[] = {
      {Z_ERRNO, "zpipe: ok"},
      {Z_STREAM_ERROR, "zpipe: invalid compression level"},
      {Z_DATA_ERROR, "zpipe: invalid or incomplete deflate data"},
      {Z_MEM_ERROR, "zpipe: out of memory"},
      {Z_VERSION_ERROR, "zpipe: zlib version mismatch!"},
      {Z_BUF_ERROR, "zpipe: ok"},
      {12345, "zpipe: ok"},
  };
  for (const Case& c : cases) EXPECT_STREQ(rk_zpipe_error_text(c.result), c.text) << c.result;
}

TEST(RKCppHeader, WritesTheArrayWithGuardAndSize) {
  RKMemStream out;
  const uint8_t three[] = {1, 2, 3};
  // With 16 columns the three bytes fit one row, each written as 0x and two uppercase hex digits
  // with a trailing comma, between an include guard built from the name and a NAME_SIZE define in
  // eight hex digits.
  rk_write_cpp_header(out, "data", three, 3, 16);
  EXPECT_EQ(contents(out),
            "#ifndef _data_H\n#define _data_H\n\n#define data_SIZE 0x00000003\n\n"
            "unsigned char data [] = {\n\t0x01, 0x02, 0x03,\n};\n\n#endif\n");

  RKMemStream wrapped;
  const uint8_t five[] = {0xA, 0xB, 0xC, 0xD, 0xE};
  // Two columns put the five bytes in rows of two, two and one.
  rk_write_cpp_header(wrapped, "d", five, 5, 2);
  std::string text = contents(wrapped);
  EXPECT_NE(text.find("{\n\t0x0A, 0x0B,\n\t0x0C, 0x0D,\n\t0x0E,};\n"), std::string::npos) << text;

  RKMemStream zeroColumns;
  rk_write_cpp_header(zeroColumns, "z", five, 5, 0);  // every byte on one line
  text = contents(zeroColumns);
  EXPECT_NE(text.find("{\n\t0x0A, 0x0B, 0x0C, 0x0D, 0x0E,\n};\n"), std::string::npos) << text;
}

TEST(RKLexStream, CountsLinesBothWays) {
  // Thirteen bytes over three lines; before a source is set the lex stream reports no
  // capabilities.
  TextSource source("one\ntwo\nthree");
  RKLexStream lex;
  EXPECT_EQ(lex.GetCapabilities(), 0u);
  lex.SetSource(&source.stream);
  EXPECT_EQ(lex.GetLine(), 1u);
  char buffer[64];
  EXPECT_EQ(lex.ReadBytes(buffer, sizeof buffer), 13u);  // clipped to the source
  // Reading all 13 bytes passes both newlines, so the line goes from 1 to 3.
  EXPECT_EQ(lex.GetLine(), 3u);
  EXPECT_EQ(lex.SetCursor(5), 0);
  EXPECT_EQ(lex.GetLine(), 2u);
  EXPECT_EQ(lex.GetCursor(), 5u);
  EXPECT_EQ(lex.SetCursor(0), 0);
  EXPECT_EQ(lex.GetLine(), 1u);
  EXPECT_EQ(lex.SetCursor(9), 0);
  EXPECT_EQ(lex.GetLine(), 3u);
  EXPECT_EQ(lex.SetCursor(500), 0);  // stops at the source's end
  EXPECT_EQ(lex.GetCursor(), 13u);
}

TEST(RKString, FormattingNumbersAndBase64) {
  struct Case {
    int value;
    int radix;
    const char* text;
  } cases[] = {{255, 16, "000000FF"}, {8, 8, "10"}, {-5, 10, "-5"}, {42, 2, "42"}};
  for (const Case& c : cases) EXPECT_EQ(RKString::FromInt(c.value, c.radix), c.text);

  RKString text("x=");
  // A 2000-character argument is appended whole after "x=".
  text.AppendFormat("%d;%s", 7, std::string(2000, 'y').c_str());
  EXPECT_EQ(text, "x=7;" + std::string(2000, 'y'));

  RKString encoded;
  encoded.Base64Encode("abcde", 5);
  EXPECT_EQ(encoded, "YWJjZGU=");
  char decoded[8] = {};
  // The decode returns 5 bytes; the zeroed 8-byte buffer leaves a terminator after them for
  // EXPECT_STREQ.
  EXPECT_EQ(encoded.Base64Decode(decoded, sizeof decoded), 5u);
  EXPECT_STREQ(decoded, "abcde");
  // With room for only 2 bytes, only 2 are decoded and 2 is returned.
  EXPECT_EQ(encoded.Base64Decode(decoded, 2), 2u);
  // Encoding zero bytes leaves the string empty instead of keeping the earlier text.
  encoded.Base64Encode("ignored", 0);
  EXPECT_EQ(encoded, "");
}
