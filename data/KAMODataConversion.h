#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using KAMOBytes = std::vector<uint8_t>;

// The byte conversions of data buffers. Each either fills out and answers
// true, or answers false with the reason in error and leaves out alone.
// Decoders check their whole input first, so bad input never gives a part;
// results are kept below 4 GiB, the most a buffer holds.
class KAMODataConversion {
 public:
  // The most a buffer loads, a file read yields, data inflates to or a stream
  // read returns; beyond it data is refused: a few kilobytes of deflate data
  // can stand for gigabytes, and a device such as /dev/zero never ends.
  static constexpr size_t MAX_DATA_SIZE = size_t{1} << 30;

  // zlib's window bits: -8 to -15 raw deflate, 8 to 15 the zlib format, 24 to
  // 31 gzip, 40 to 47 either. Data that starts with the gzip magic is read as
  // gzip (members one after the other) whatever the window bits.
  static bool Inflate(const uint8_t* data, size_t size, int windowBits, KAMOBytes& out, std::string& error,
                      size_t limit = MAX_DATA_SIZE);
  // Level 0 to 9, or -1 for zlib's default.
  static bool Deflate(const uint8_t* data, size_t size, int level, int windowBits, KAMOBytes& out, std::string& error);
  // Standard Base64 with "=" padding, in whole groups of four characters.
  static bool Base64Decode(const uint8_t* data, size_t size, KAMOBytes& out, std::string& error);
  static bool Base64Encode(const uint8_t* data, size_t size, KAMOBytes& out, std::string& error);
  // Two hexadecimal digits per byte, either case; the encoder writes lower case.
  static bool HexDecode(const uint8_t* data, size_t size, KAMOBytes& out, std::string& error);
  static bool HexEncode(const uint8_t* data, size_t size, KAMOBytes& out, std::string& error);

  static bool IsGzip(const uint8_t* data, size_t size);
  // A zip archive (or an empty one), not a deflate stream.
  static bool IsZipArchive(const uint8_t* data, size_t size);
};
