#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class RKStream;

// The byte forms of a grid's tiles. Raw: count * 4 bytes, each tile a 32-bit
// little-endian value, in cell-address order (row 0 first), with no header.
// Saved: the raw bytes deflated (raw deflate, level 9) and written as Base64
// text with the standard alphabet, '=' padding and no line breaks.
class KAMOGridTileData {
 public:
  // Writes the tiles in one write; the result is the byte count the stream took.
  static uint32_t Write(RKStream& stream, const uint32_t* tiles, uint32_t count);
  // Reads up to count * 4 bytes in one read straight over the tiles; a short
  // stream leaves the tiles past its end as they were. The result is the
  // byte count read.
  static uint32_t Read(RKStream& stream, uint32_t* tiles, uint32_t count);

  // The saved text; empty when compression fails.
  static std::string Encode(const uint32_t* tiles, uint32_t count);
  // Restores tiles from saved text. Data that inflates to more than count
  // tiles gives the first count, less leaves the rest as they were. Text that
  // is not Base64 or not deflate data, cut off or not, changes nothing and
  // gives false with the reason in *error.
  static bool Decode(const char* text, size_t length, uint32_t* tiles, uint32_t count, const char** error);
};
