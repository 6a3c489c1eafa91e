/*
 * Moves data through zlib's raw deflate format in 16 KiB pieces, either from one RKStream to
 * another or from a memory buffer into an RKLeanArray. The stream functions read a piece, pass it
 * to deflate or inflate, and write each output piece to the target before reading on. Buffer
 * deflate wraps the input in an RKByteStream, runs the stream deflater into an RKMemStream, and
 * copies the result to out only on Z_OK. Buffer inflate drives inflate itself into growing pieces
 * and joins them once the size is known.
 */
#include "util/RKZPipe.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "util/RKByteStream.h"
#include "util/RKMemStream.h"
#include "util/RKVfs.h"

namespace {

// Size of each input and output buffer; the stream functions keep two on the stack, 32 KiB per
// call.
constexpr uint32_t kPiece = 16384;
constexpr int kMemoryLevel = 7;

// Ends a zlib stream when the pipe leaves, whichever way it leaves.
struct DeflateGuard {
  z_stream* stream;
  // Built only after a successful init, so deflateEnd never sees an uninitialized stream, even on
  // the early -1 returns.
  ~DeflateGuard() { deflateEnd(stream); }
};
struct InflateGuard {
  z_stream* stream;
  ~InflateGuard() { inflateEnd(stream); }
};

// Runs the deflater over what is in the stream's input; -1 on a short write.
int deflateInto(z_stream& stream, int flush, RKStream& target, uint8_t* piece) {
  // A piece filled to the last byte may mean deflate has more output pending, so the loop runs
  // again; with Z_FINISH it goes on until deflate leaves room, after all output is out.
  do {
    stream.next_out = piece;
    stream.avail_out = kPiece;
    deflate(&stream, flush);
    uint32_t have = kPiece - stream.avail_out;
    if (have > 0 && target.WriteBytes(piece, have) != have) return -1;
  } while (stream.avail_out == 0);
  return 0;
}

void copyOut(RKMemStream& result, RKLeanArray<uint8_t>& out) {
  out.Clear();
  uint32_t length = result.GetLength();
  if (length == 0) return;
  out.Init(length);
  // Writing left the cursor at the end, so it is reset before reading.
  result.SetCursor(0);
  // Reads only when Init produced exactly length bytes.
  if (out.Size() == length) result.ReadBytes(out.Data(), length);
}

template <typename Pipe>
int runBufferPipe(const void* data, uint32_t size, RKLeanArray<uint8_t>& out, Pipe&& pipe) {
  RKByteStream source;
  // A null data pointer gives an empty source whatever size says.
  source.SetBuffer(const_cast<void*>(data), data ? size : 0, data ? size : 0);
  RKMemStream result;
  int status = pipe(source, result);
  // out is touched only on success.
  if (status == Z_OK) copyOut(result, out);
  return status;
}

}  // namespace

int rk_deflate_stream(RKStream& source, RKStream& target, int level) {
  z_stream stream{};
  // Window bits -15 select raw deflate with no zlib header or trailer; a level outside the
  // accepted range makes the init fail, and its code is passed back.
  int status = deflateInit2(&stream, level, Z_DEFLATED, -15, kMemoryLevel, Z_DEFAULT_STRATEGY);
  if (status != Z_OK) return status;
  DeflateGuard guard{&stream};

  uint8_t input[kPiece];
  uint8_t piece[kPiece];
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    uint32_t count = source.ReadBytes(input, kPiece);
    // A read of nothing ends the data too, so a source that never reports
    // its end cannot keep the pipe going forever.
    flush = (count == 0 || source.IsAtEnd()) ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = input;
    stream.avail_in = count;
    if (deflateInto(stream, flush, target, piece) != 0) return -1;
  }
  return Z_OK;
}

int rk_inflate_stream(RKStream& source, RKStream& target) {
  z_stream stream{};
  int status = inflateInit2(&stream, -15);
  if (status != Z_OK) return status;
  InflateGuard guard{&stream};

  uint8_t input[kPiece];
  uint8_t piece[kPiece];
  do {
    uint32_t count = source.ReadBytes(input, kPiece);
    // A source that ends before Z_STREAM_END gives Z_DATA_ERROR; an empty one does so on the first
    // read, as status is still Z_OK from init.
    if (count == 0) return status == Z_STREAM_END ? Z_OK : Z_DATA_ERROR;
    stream.next_in = input;
    stream.avail_in = count;
    do {
      stream.next_out = piece;
      stream.avail_out = kPiece;
      // Z_BUF_ERROR is not treated as a failure: the loops go on and read more input.
      status = inflate(&stream, Z_NO_FLUSH);
      if (status == Z_NEED_DICT) return Z_DATA_ERROR;
      if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) return status;
      uint32_t have = kPiece - stream.avail_out;
      if (have > 0 && target.WriteBytes(piece, have) != have) return -1;
    } while (stream.avail_out == 0 && status != Z_STREAM_END);
  } while (status != Z_STREAM_END);
  // Anything left in the source after the end mark is not read.
  return Z_OK;
}

int rk_deflate_buffer(const void* data, uint32_t size, RKLeanArray<uint8_t>& out, int level) {
  return runBufferPipe(data, size, out, [level](RKStream& source, RKStream& target) {
    return rk_deflate_stream(source, target, level);
  });
}

int rk_inflate_buffer(const void* data, uint32_t size, RKLeanArray<uint8_t>& out) {
  z_stream stream{};
  int status = inflateInit2(&stream, -15);
  if (status != Z_OK) return status;
  InflateGuard guard{&stream};
  stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
  stream.avail_in = data ? size : 0;

  // The output goes into pieces that grow with it, so each byte is copied
  // once, into out, and never moved while the size is unknown.
  std::vector<std::unique_ptr<uint8_t[]>> pieces;
  std::vector<uint32_t> lengths;
  uint64_t total = 0;
  do {
    // The first piece holds four times the input or 16 KiB, whichever is larger, and each later
    // one at least the total so far: for 1000 input bytes the pieces are 16384, 16384, 32768 and
    // so on, doubling the total.
    uint64_t next = std::max<uint64_t>({total, uint64_t{4} * size, kPiece});
    // Clamped so total stays within 32 bits; once it reaches UINT32_MAX the capacity is 0 and the
    // call fails with Z_MEM_ERROR.
    uint32_t capacity = static_cast<uint32_t>(std::min<uint64_t>(next, UINT32_MAX - total));
    if (capacity == 0) return Z_MEM_ERROR;
    pieces.emplace_back(new (std::nothrow) uint8_t[capacity]);
    if (!pieces.back()) return Z_MEM_ERROR;
    stream.next_out = pieces.back().get();
    stream.avail_out = capacity;
    status = inflate(&stream, Z_NO_FLUSH);
    lengths.push_back(capacity - stream.avail_out);
    total += lengths.back();
    if (status == Z_NEED_DICT) return Z_DATA_ERROR;
    // All input consumed with output room to spare and no end mark means the data is cut short;
    // empty input ends here at once.
    bool starved = stream.avail_in == 0 && stream.avail_out != 0;
    if (status != Z_STREAM_END && starved) return Z_DATA_ERROR;  // the data ended before its end mark
    // Z_BUF_ERROR passes here and the loop tries again with a fresh piece.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return status;
  } while (status != Z_STREAM_END);

  // The join happens only after inflation has ended, so every failure above leaves out untouched.
  out.Clear();
  if (total == 0) return Z_OK;
  out.Init(static_cast<uint32_t>(total));
  if (out.Size() != total) return Z_MEM_ERROR;
  uint8_t* cursor = out.Data();
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::memcpy(cursor, pieces[i].get(), lengths[i]);
    cursor += lengths[i];
  }
  return Z_OK;
}

const char* rk_zpipe_error_text(int zlibResult) {
  rk_fputs("zpipe: ", rk_stderr);
  switch (zlibResult) {
    case Z_ERRNO:
      // Z_ERRNO is told apart by the error flags of rk_stdin and rk_stdout; with neither set it
      // gives the ok text.
      if (rk_ferror(rk_stdin)) return "zpipe: error reading stdin";
      if (rk_ferror(rk_stdout)) return "zpipe: error writing stdout";
      return "zpipe: ok";
    case Z_STREAM_ERROR:
      return "zpipe: invalid compression level";
    case Z_DATA_ERROR:
      return "zpipe: invalid or incomplete deflate data";
    case Z_MEM_ERROR:
      return "zpipe: out of memory";
    case Z_VERSION_ERROR:
      return "zpipe: zlib version mismatch!";
    default:
      // Every other code, Z_OK included, gives the ok text.
      return "zpipe: ok";
  }
}

void rk_zpipe_report(int zlibResult) {
  const char* text = rk_zpipe_error_text(zlibResult);
  // Falls back to printf when rk_stdout is null.
  if (rk_stdout) {
    rk_fprintf(rk_stdout, "%s\n", text);
  } else {
    std::printf("%s\n", text);
  }
}
