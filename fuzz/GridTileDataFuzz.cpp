// Fuzzes the reading of saved grid tiles ("mData" text: Base64 of raw
// deflate data). The first two bytes choose the tile count, the rest is the
// text. Text that cannot be read must leave the tiles as they were; text that
// can must give tiles that save and read back unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "deck/KAMOGridTileData.h"
#include "fuzz/FuzzRequire.h"
#include "util/RKByteStream.h"

namespace {

constexpr uint32_t kUntouched = 0xA5A5A5A5u;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t count = (static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8) % 4097;
  const char* text = reinterpret_cast<const char*>(data + 2);
  const size_t length = size - 2;

  std::vector<uint32_t> tiles(count, kUntouched);
  const char* error = nullptr;
  if (!KAMOGridTileData::Decode(text, length, tiles.data(), count, &error)) {
    REQUIRE(error != nullptr);
    for (uint32_t tile : tiles) REQUIRE(tile == kUntouched);
  } else {
    std::string saved = KAMOGridTileData::Encode(tiles.data(), count);
    std::vector<uint32_t> back(count, 0);
    REQUIRE(KAMOGridTileData::Decode(saved.data(), saved.size(), back.data(), count, &error));
    REQUIRE(back == tiles);
  }

  // The raw form reads straight over the tiles, as far as the bytes reach.
  std::vector<uint32_t> raw(count, kUntouched);
  RKByteStream stream;
  stream.SetBuffer(const_cast<uint8_t*>(data), static_cast<uint32_t>(size), static_cast<uint32_t>(size));
  uint32_t read = KAMOGridTileData::Read(stream, raw.data(), count);
  REQUIRE(read == (size < count * 4u ? size : count * 4u));
  REQUIRE(read == 0 || std::memcmp(raw.data(), data, read) == 0);
  for (uint32_t i = (read + 3) / 4; i < count; ++i) REQUIRE(raw[i] == kUntouched);
  return 0;
}
