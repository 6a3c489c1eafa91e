/*
 * Implements the buffer conversions over zlib and the Base64 and hexadecimal stream classes.
 * Inflate and Deflate push the input through zlib in 16 KiB output pieces, feeding it in slices no
 * larger than kMaxInput. The Base64 and hex decoders first check the whole input and then pull it
 * through a reader, while the encoders push it through a writer into a memory stream. Every
 * function builds its result in a local vector and swaps it into out only on success, so out is
 * untouched on any failure.
 */
#include "data/KAMODataConversion.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "util/RKBase64Stream.h"
#include "util/RKByteStream.h"
#include "util/RKHexStream.h"
#include "util/RKMemStream.h"

namespace {

constexpr size_t kPiece = 16384;
constexpr size_t kMaxInput = 0x40000000;  // what zlib takes in one go, well below its limit
constexpr int kMemoryLevel = 7;

// Ends the zlib stream on every return path; each guard is built only after its init call has
// succeeded.
struct InflateGuard {
  z_stream* stream;
  ~InflateGuard() { inflateEnd(stream); }
};
struct DeflateGuard {
  z_stream* stream;
  ~DeflateGuard() { deflateEnd(stream); }
};

// Hands zlib the next slice of the input once it has used up the last one.
void feed(z_stream& stream, const uint8_t*& next, size_t& left) {
  // A new slice is handed over only when zlib has taken all of the previous one; slices stop at
  // kMaxInput so the count fits zlib's avail_in, and 3 GiB of input goes in as three 1 GiB slices.
  if (stream.avail_in != 0 || left == 0) return;
  size_t slice = std::min(left, kMaxInput);
  stream.next_in = const_cast<Bytef*>(next);
  stream.avail_in = static_cast<uInt>(slice);
  next += slice;
  left -= slice;
}

std::string zlibReason(const char* what, const z_stream& stream) {
  return stream.msg ? std::string(what) + " (" + stream.msg + ")" : std::string(what);
}

std::string describeByte(const char* what, uint8_t byte, size_t position) {
  char text[96];
  std::snprintf(text, sizeof text, "byte 0x%02X at %zu is not %s", byte, position, what);
  return text;
}

bool isBase64Character(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Whole groups of four; "=" only as the padding of the last group.
bool checkBase64(const uint8_t* data, size_t size, std::string& error) {
  if (size % 4 != 0) {
    error = "its length is not a multiple of 4";
    return false;
  }
  for (size_t i = 0; i < size; ++i) {
    if (isBase64Character(data[i])) continue;
    // A "=" passes only in the last two places of a final group, and a first "=" must be followed
    // by another: "QQ==" and "QQQ=" pass, "Q===" fails at 1 and "QQ=A" fails at 2.
    bool padding = data[i] == '=' && i + 2 >= size && (i + 1 == size || data[i + 1] == '=') && i % 4 >= 2;
    if (!padding) {
      error = describeByte("Base64", data[i], i);
      return false;
    }
  }
  return true;
}

bool checkHex(const uint8_t* data, size_t size, std::string& error) {
  // Every byte is checked before the length, so "abg" is reported by its byte at 2 rather than as
  // an odd count.
  for (size_t i = 0; i < size; ++i) {
    if (rk_hex_digit_value(data[i]) == 0xFF) {
      error = describeByte("a hexadecimal digit", data[i], i);
      return false;
    }
  }
  if (size % 2 != 0) {
    error = "an odd number of hexadecimal digits";
    return false;
  }
  return true;
}

bool checkStreamSize(size_t size, std::string& error) {
  if (size <= UINT32_MAX) return true;
  error = "the data is larger than 4 GiB";
  return false;
}

bool decodeThrough(RKStreamReader& reader, const uint8_t* data, size_t size, KAMOBytes& out) {
  RKByteStream source;  // only read, never written
  source.SetBuffer(const_cast<uint8_t*>(data), static_cast<uint32_t>(size), static_cast<uint32_t>(size));
  KAMOBytes result;
  // Empty input gives empty output without opening the reader; otherwise the reader is drained in
  // kPiece chunks until it returns 0.
  if (size > 0) {
    if (!reader.Open(&source)) return false;
    uint8_t piece[kPiece];
    while (uint32_t count = reader.ReadBytes(piece, kPiece)) result.insert(result.end(), piece, piece + count);
    reader.Close();
  }
  out.swap(result);
  return true;
}

bool encodeThrough(RKStreamWriter& writer, const uint8_t* data, size_t size, KAMOBytes& out) {
  RKMemStream target;
  if (!writer.Open(&target)) return false;
  uint32_t written = writer.WriteBytes(data, static_cast<uint32_t>(size));
  writer.Close();  // writes what the encoder still holds
  // A short write leaves out untouched; otherwise the memory stream's whole length is copied out
  // from its start.
  if (written != size) return false;
  KAMOBytes result(target.GetLength());
  target.SetCursor(0);
  if (!result.empty() && target.ReadBytes(result.data(), static_cast<uint32_t>(result.size())) != result.size()) {
    return false;
  }
  out.swap(result);
  return true;
}

}  // namespace

bool KAMODataConversion::IsGzip(const uint8_t* data, size_t size) {
  return data && size >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

bool KAMODataConversion::IsZipArchive(const uint8_t* data, size_t size) {
  return data && size >= 4 && data[0] == 'P' && data[1] == 'K' &&
         ((data[2] == 3 && data[3] == 4) || (data[2] == 5 && data[3] == 6));
}

bool KAMODataConversion::Inflate(const uint8_t* data, size_t size, int windowBits, KAMOBytes& out, std::string& error,
                                 size_t limit) {
  const bool gzip = IsGzip(data, size);
  z_stream stream{};
  // Data that starts with the gzip magic selects gzip decoding with the largest window, in place
  // of windowBits.
  if (inflateInit2(&stream, gzip ? 16 + MAX_WBITS : windowBits) != Z_OK) {
    error = "window bits " + std::to_string(windowBits) + " are not valid";
    return false;
  }
  InflateGuard guard{&stream};

  KAMOBytes result;
  const uint8_t* next = data;
  size_t left = data ? size : 0;
  uint8_t piece[kPiece];
  for (;;) {
    feed(stream, next, left);
    stream.next_out = piece;
    stream.avail_out = kPiece;
    int status = inflate(&stream, Z_NO_FLUSH);
    size_t have = kPiece - stream.avail_out;
    // result never exceeds limit, so the subtraction cannot wrap; a piece that would pass the
    // limit stops inflating before it is kept.
    if (have > limit - result.size()) {
      error = "it inflates to more than " + std::to_string(limit) + " bytes";
      return false;
    }
    result.insert(result.end(), piece, piece + have);

    if (status == Z_STREAM_END) {
      // gzip files may hold several members one after the other.
      feed(stream, next, left);
      bool anotherMember = gzip && IsGzip(stream.next_in, stream.avail_in);
      if (!anotherMember) break;
      inflateReset(&stream);
    } else if (status == Z_NEED_DICT) {
      error = "it needs a preset dictionary";
      return false;
    } else if (status == Z_DATA_ERROR) {
      error = zlibReason(gzip ? "it is not gzip data" : "it is not deflate data", stream);
      return false;
    } else if (status == Z_MEM_ERROR) {
      error = "out of memory";
      return false;
    } else if (stream.avail_in == 0 && left == 0 && stream.avail_out != 0) {
      error = "the data ends before the end of its deflate stream";
      return false;
    }
  }
  out.swap(result);
  return true;
}

bool KAMODataConversion::Deflate(const uint8_t* data, size_t size, int level, int windowBits, KAMOBytes& out,
                                 std::string& error) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    error = "level " + std::to_string(level) + " or window bits " + std::to_string(windowBits) + " are not valid";
    return false;
  }
  DeflateGuard guard{&stream};

  KAMOBytes result;
  const uint8_t* next = data;
  size_t left = data ? size : 0;
  uint8_t piece[kPiece];
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    feed(stream, next, left);
    stream.next_out = piece;
    stream.avail_out = kPiece;
    // Z_FINISH is passed once every slice has been handed over, and the loop keeps calling until
    // zlib reports the stream's end.
    status = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    if (status == Z_STREAM_ERROR) {
      error = "the deflater failed";
      return false;
    }
    result.insert(result.end(), piece, piece + (kPiece - stream.avail_out));
  }
  // Deflate output is not limited while it is built; only the finished size is checked.
  if (!checkStreamSize(result.size(), error)) return false;
  out.swap(result);
  return true;
}

bool KAMODataConversion::Base64Decode(const uint8_t* data, size_t size, KAMOBytes& out, std::string& error) {
  if (!checkStreamSize(size, error) || !checkBase64(data, size, error)) return false;
  RKBase64Reader reader;
  if (decodeThrough(reader, data, size, out)) return true;
  error = "the Base64 reader failed";
  return false;
}

bool KAMODataConversion::Base64Encode(const uint8_t* data, size_t size, KAMOBytes& out, std::string& error) {
  // Four characters per started group of three bytes: 5 bytes give (5 + 2) / 3 * 4 = 8 characters.
  if (!checkStreamSize((size + 2) / 3 * 4, error)) return false;
  RKBase64Writer writer;
  if (encodeThrough(writer, data, size, out)) return true;
  error = "the Base64 writer failed";
  return false;
}

bool KAMODataConversion::HexDecode(const uint8_t* data, size_t size, KAMOBytes& out, std::string& error) {
  if (!checkStreamSize(size, error) || !checkHex(data, size, error)) return false;
  RKHexReader reader;
  if (decodeThrough(reader, data, size, out)) return true;
  error = "the hexadecimal reader failed";
  return false;
}

bool KAMODataConversion::HexEncode(const uint8_t* data, size_t size, KAMOBytes& out, std::string& error) {
  // Two digits per byte, so 3 bytes encode to 6 characters.
  if (!checkStreamSize(size * 2, error)) return false;
  RKHexWriter writer;
  if (encodeThrough(writer, data, size, out)) return true;
  error = "the hexadecimal writer failed";
  return false;
}
