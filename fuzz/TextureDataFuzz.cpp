// Fuzzes the reading of PowerVR texture data: the stream form (the header and
// the data length it names, over a stream that knows its length and over one
// that does not) and the file form (everything to the end). Whatever a header
// claims, a block is kept only when the input holds all of it, is exactly the
// input's first bytes, and nothing is read past the input.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzRequire.h"
#include "gfx/KAMOTextureData.h"
#include "util/RKByteStream.h"

namespace {

// A stream over the bytes that does not say how many there are, as a pipe
// or an inflating reader does not.
class UnknownLengthStream : public RKByteStream {
 public:
  uint32_t GetCapabilities() override { return CAN_READ; }
  uint32_t GetLength() override { return NO_LENGTH; }
};

uint32_t headerValue(const uint8_t* data, uint32_t offset) {
  return uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 | uint32_t(data[offset + 2]) << 16 |
         uint32_t(data[offset + 3]) << 24;
}

void checkStreamForm(RKByteStream& stream, const uint8_t* data, uint32_t size) {
  stream.SetBuffer(const_cast<uint8_t*>(data), size, size);
  KAMOTextureData texture;
  std::string error;
  bool complete = false;
  if (KAMOTextureData::IsPowerVR(data, size)) {
    uint64_t total = KAMOTextureData::HEADER_SIZE + uint64_t(headerValue(data, 20));
    complete = total <= size && total <= KAMOTextureData::MAX_SIZE;
  }
  bool read = texture.Read(stream, error);
  REQUIRE(read == complete);
  REQUIRE(stream.GetCursor() <= size);
  if (!read) {
    REQUIRE(texture.IsEmpty() && !error.empty());
    REQUIRE(texture.GetWidth() == 0 && texture.GetHeight() == 0);
    return;
  }
  REQUIRE(texture.GetSize() == KAMOTextureData::HEADER_SIZE + texture.GetDataLength());
  REQUIRE(std::memcmp(texture.GetBytes(), data, texture.GetSize()) == 0);
  REQUIRE(texture.GetWidth() == headerValue(data, 8) && texture.GetHeight() == headerValue(data, 4));
  REQUIRE(stream.GetCursor() == texture.GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const uint32_t count = static_cast<uint32_t>(size);
  RKByteStream known;
  checkStreamForm(known, data, count);
  UnknownLengthStream unknown;
  checkStreamForm(unknown, data, count);

  RKByteStream file;
  file.SetBuffer(const_cast<uint8_t*>(data), count, count);
  KAMOTextureData whole;
  std::string error;
  bool read = whole.ReadWhole(file, error);
  REQUIRE(read == KAMOTextureData::IsPowerVR(data, count));
  REQUIRE(read ? whole.GetSize() == count && std::memcmp(whole.GetBytes(), data, count) == 0
               : whole.IsEmpty() && !error.empty());
  return 0;
}
