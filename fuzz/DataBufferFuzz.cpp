// Fuzzes the conversions a data buffer runs on outside data: inflating raw
// deflate, zlib and gzip data (with the gzip and archive checks of loading),
// and decoding Base64 and hexadecimal text. The first byte picks the
// conversion, the rest is its input. A refusal must leave the output alone;
// what converts must survive the way back.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/KAMODataConversion.h"
#include "fuzz/FuzzRequire.h"

namespace {

// Inflated data this large is refused anyway; a small limit keeps runs fast.
constexpr size_t kInflateLimit = 8 << 20;
const int kWindowBits[] = {-15, 15, 31, 47, -9, 0};

const KAMOBytes kUntouched = {'u', 'n', 't', 'o', 'u', 'c', 'h', 'e', 'd'};

void fuzzInflate(const uint8_t* data, size_t size, int windowBits) {
  KAMOBytes out = kUntouched;
  std::string error;
  bool archive = KAMODataConversion::IsZipArchive(data, size);
  bool gzip = KAMODataConversion::IsGzip(data, size);
  REQUIRE(!(archive && gzip));
  if (!KAMODataConversion::Inflate(data, size, windowBits, out, error, kInflateLimit)) {
    REQUIRE(out == kUntouched && !error.empty());
    return;
  }
  REQUIRE(out.size() <= kInflateLimit);
  KAMOBytes packed;
  REQUIRE(KAMODataConversion::Deflate(out.data(), out.size(), 6, gzip ? 31 : -15, packed, error));
  KAMOBytes again;
  REQUIRE(KAMODataConversion::Inflate(packed.data(), packed.size(), -15, again, error, kInflateLimit));
  REQUIRE(again == out);
}

void fuzzBase64(const uint8_t* data, size_t size) {
  KAMOBytes out = kUntouched;
  std::string error;
  if (!KAMODataConversion::Base64Decode(data, size, out, error)) {
    REQUIRE(out == kUntouched && !error.empty());
    return;
  }
  REQUIRE(out.size() <= size / 4 * 3);
  KAMOBytes text;
  KAMOBytes again;
  REQUIRE(KAMODataConversion::Base64Encode(out.data(), out.size(), text, error));
  REQUIRE(text.size() == size);
  REQUIRE(KAMODataConversion::Base64Decode(text.data(), text.size(), again, error) && again == out);
}

void fuzzHex(const uint8_t* data, size_t size) {
  KAMOBytes out = kUntouched;
  std::string error;
  if (!KAMODataConversion::HexDecode(data, size, out, error)) {
    REQUIRE(out == kUntouched && !error.empty());
    return;
  }
  REQUIRE(out.size() * 2 == size);
  KAMOBytes text;
  REQUIRE(KAMODataConversion::HexEncode(out.data(), out.size(), text, error));
  for (size_t i = 0; i < size; ++i) REQUIRE(text[i] == static_cast<uint8_t>(std::tolower(data[i])));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  ++data;
  --size;
  constexpr size_t kInflaters = sizeof kWindowBits / sizeof kWindowBits[0];
  switch (choice % (kInflaters + 2)) {
    case kInflaters:
      fuzzBase64(data, size);
      break;
    case kInflaters + 1:
      fuzzHex(data, size);
      break;
    default:
      fuzzInflate(data, size, kWindowBits[choice % (kInflaters + 2)]);
  }
  return 0;
}
