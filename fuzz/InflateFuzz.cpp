// Fuzzes the seekable inflate filter: the bytes are raw deflate data read
// through an RKDeflateReader over a byte stream. Reads after seeks must give
// what the first pass gave, and a stream that the buffer pipe inflates whole
// must read the same through the filter.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzRequire.h"
#include "util/RKByteStream.h"
#include "util/RKDeflateStream.h"
#include "util/RKZPipe.h"

namespace {

// A few kilobytes of deflate data can stand for megabytes.
constexpr uint32_t kReadLimit = 256 * 1024;
constexpr uint32_t kPiece = 777;

// A broken expectation is a crash to libFuzzer; the text says which one.
std::string readUpTo(RKStream& stream, uint32_t limit) {
  std::string out;
  char piece[kPiece];
  while (out.size() < limit) {
    uint32_t count = stream.ReadBytes(piece, kPiece);
    REQUIRE(count <= kPiece);
    if (count == 0) break;
    out.append(piece, count);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  RKByteStream source;
  source.SetBuffer(const_cast<uint8_t*>(data), static_cast<uint32_t>(size), static_cast<uint32_t>(size));
  RKDeflateReader reader;
  REQUIRE(reader.Open(&source));

  const std::string all = readUpTo(reader, kReadLimit);
  const bool complete = all.size() < kReadLimit;
  const uint32_t length = static_cast<uint32_t>(all.size());
  if (complete) REQUIRE(reader.IsAtEnd() && reader.GetLength() == length);

  for (uint32_t offset : {length / 2, 0u, length > 2049 ? 2049u : 0u, length - length % 2048, length}) {
    REQUIRE(reader.Seek(offset, SEEK_SET) == 0);
    REQUIRE(reader.GetCursor() == offset);
    std::string again = readUpTo(reader, 3 * kPiece);
    if (complete) {
      REQUIRE(again == all.substr(offset, 3 * kPiece));
    } else {
      REQUIRE(offset + again.size() > all.size() || all.compare(offset, again.size(), again) == 0);
    }
  }

  char peeked[16];
  REQUIRE(reader.Seek(0, SEEK_SET) == 0);
  uint32_t count = reader.PeekBytes(peeked, sizeof peeked);
  REQUIRE(reader.GetCursor() == 0 && all.compare(0, count, peeked, count) == 0);
  if (complete) {
    REQUIRE(reader.Seek(0, SEEK_END) == 0 && reader.GetCursor() == length);
    REQUIRE(reader.ReadBytes(peeked, sizeof peeked) == 0);
  }

  // A stream that inflates whole, end mark and all, reads the same through the filter.
  RKLeanArray<uint8_t> whole;
  if (complete && rk_inflate_buffer(data, static_cast<uint32_t>(size), whole) == 0) {
    REQUIRE(whole.Size() == length &&
            (length == 0 || all.compare(0, length, reinterpret_cast<const char*>(whole.Data()), length) == 0));
  }
  return 0;
}
