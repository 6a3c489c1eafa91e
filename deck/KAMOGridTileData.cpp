#include "deck/KAMOGridTileData.h"

#include <zlib.h>

#include <cstring>

#include "util/RKBase64Stream.h"
#include "util/RKLeanArray.h"
#include "util/RKStream.h"
#include "util/RKZPipe.h"

namespace {

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
constexpr int kSavedLevel = 9;

bool byteCountFits(uint32_t count) { return static_cast<uint64_t>(count) * 4 <= UINT32_MAX; }

// The tiles in their byte form, in out (a copy only where the host's byte
// order differs); null when there is no room for it.
const uint8_t* tileBytes(const uint32_t* tiles, uint32_t count, RKLeanArray<uint8_t>& copy) {
  if (kLittleEndian) return reinterpret_cast<const uint8_t*>(tiles);
  copy.Init(count * 4);
  if (copy.Size() != count * 4) return nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    for (uint32_t b = 0; b < 4; ++b) copy[i * 4 + b] = static_cast<uint8_t>(tiles[i] >> (8 * b));
  }
  return copy.Data();
}

// Stores bytes of the byte form over the tiles, from the first byte on.
void storeTileBytes(const uint8_t* bytes, uint32_t length, uint32_t* tiles) {
  if (kLittleEndian) {
    std::memcpy(tiles, bytes, length);
    return;
  }
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t shift = 8 * (i % 4);
    tiles[i / 4] = (tiles[i / 4] & ~(0xFFu << shift)) | (static_cast<uint32_t>(bytes[i]) << shift);
  }
}

bool isBase64Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Strict Base64: whole groups of four, '=' only to pad the last one.
bool decodeBase64(const char* text, size_t length, RKLeanArray<uint8_t>& out, const char** error) {
  if (length == 0) {
    *error = "empty";
    return false;
  }
  if (length % 4 != 0 || length > UINT32_MAX) {
    *error = "not Base64 text: its length is no multiple of 4";
    return false;
  }
  size_t padding = text[length - 1] == '=' ? (text[length - 2] == '=' ? 2 : 1) : 0;
  for (size_t i = 0; i < length - padding; ++i) {
    if (!isBase64Letter(text[i])) {
      *error = "not Base64 text";
      return false;
    }
  }
  uint32_t groups = static_cast<uint32_t>(length / 4);
  out.Init(groups * 3);
  if (out.Size() != groups * 3) {
    *error = "out of memory";
    return false;
  }
  RKBase64Codec codec;
  uint32_t size = 0;
  for (uint32_t g = 0; g < groups; ++g) size += codec.DecodeBlock(out.Data() + size, text + 4 * g);
  out.Resize(size);
  return true;
}

// Inflates raw deflate data into at most capacity bytes of out; the result is
// the count inflated. Data that reaches past capacity is cut there.
bool inflateUpTo(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t capacity, uint32_t& produced,
                 const char** error) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) {
    *error = "out of memory";
    return false;
  }
  stream.next_in = const_cast<uint8_t*>(data);
  stream.avail_in = size;
  stream.next_out = out;
  stream.avail_out = capacity;
  int status = inflate(&stream, Z_FINISH);
  produced = capacity - stream.avail_out;
  inflateEnd(&stream);
  if (status == Z_STREAM_END || (stream.avail_out == 0 && status != Z_DATA_ERROR && status != Z_MEM_ERROR)) {
    return true;
  }
  *error = status == Z_MEM_ERROR ? "out of memory" : status == Z_BUF_ERROR ? "cut off" : "not deflate data";
  return false;
}

}  // namespace

uint32_t KAMOGridTileData::Write(RKStream& stream, const uint32_t* tiles, uint32_t count) {
  if (count == 0 || !byteCountFits(count)) return 0;
  RKLeanArray<uint8_t> copy;
  const uint8_t* bytes = tileBytes(tiles, count, copy);
  return bytes ? stream.WriteBytes(bytes, count * 4) : 0;
}

uint32_t KAMOGridTileData::Read(RKStream& stream, uint32_t* tiles, uint32_t count) {
  if (count == 0 || !byteCountFits(count)) return 0;
  if (kLittleEndian) return stream.ReadBytes(tiles, count * 4);
  RKLeanArray<uint8_t> bytes;
  bytes.Init(count * 4);
  if (bytes.Size() != count * 4) return 0;
  uint32_t length = stream.ReadBytes(bytes.Data(), count * 4);
  storeTileBytes(bytes.Data(), length, tiles);
  return length;
}

std::string KAMOGridTileData::Encode(const uint32_t* tiles, uint32_t count) {
  if (!byteCountFits(count)) return std::string();
  RKLeanArray<uint8_t> copy;
  const uint8_t* bytes = count == 0 ? nullptr : tileBytes(tiles, count, copy);
  if (count != 0 && !bytes) return std::string();
  RKLeanArray<uint8_t> packed;
  if (rk_deflate_buffer(bytes, count * 4, packed, kSavedLevel) != Z_OK) return std::string();

  RKBase64Codec codec;
  std::string text;
  text.reserve((packed.Size() + 2) / 3 * 4);
  for (uint32_t i = 0; i < packed.Size(); i += 3) {
    char group[4];
    uint32_t left = packed.Size() - i;
    codec.EncodeBlock(group, packed.Data() + i, left < 3 ? left : 3);
    text.append(group, 4);
  }
  return text;
}

// The Base64 text is decoded into a buffer of its own length: deflate data
// may be longer than the tiles it holds (one tile, or tiles of noise).
bool KAMOGridTileData::Decode(const char* text, size_t length, uint32_t* tiles, uint32_t count, const char** error) {
  static const char* ignored;
  if (!error) error = &ignored;
  if (count == 0) return true;
  if (!byteCountFits(count)) {
    *error = "too many tiles";
    return false;
  }
  RKLeanArray<uint8_t> packed;
  if (!decodeBase64(text, length, packed, error)) return false;
  RKLeanArray<uint8_t> bytes;
  bytes.Init(count * 4);
  if (bytes.Size() != count * 4) {
    *error = "out of memory";
    return false;
  }
  uint32_t produced = 0;
  if (!inflateUpTo(packed.Data(), packed.Size(), bytes.Data(), count * 4, produced, error)) return false;
  storeTileBytes(bytes.Data(), produced, tiles);
  return true;
}
