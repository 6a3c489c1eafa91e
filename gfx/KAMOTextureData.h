#pragma once

#include <cstdint>
#include <string>
#include <vector>

class RKStream;

// PowerVR texture data as a texture keeps it: the bytes of a file that starts
// with the PowerVR version 2 header (52 bytes, little-endian; the tag "PVR!"
// at offset 44, the height at 4, the width at 8, the length of the data after
// the header at 20). The engine sizes a texture from the header and never
// uploads the data.
//
// Nothing a header says is trusted: a block is read only as far as the bytes
// given reach (memory grows with what arrives, not with what the header
// claims), and blocks over MAX_SIZE are refused unread.
class KAMOTextureData {
 public:
  static constexpr uint32_t HEADER_SIZE = 52;
  static constexpr uint32_t TAG = 0x21525650;  // "PVR!"
  // The most texture data a texture keeps: a data buffer's own limit.
  static constexpr uint32_t MAX_SIZE = uint32_t{1} << 30;

  // Whether the bytes (count of them given) begin with a PowerVR header.
  static bool IsPowerVR(const uint8_t* bytes, uint32_t count);

  // From the stream's cursor on: the header and the data length it names.
  // A block that arrives shorter is dropped. False (nothing kept) with the
  // reason in error when the bytes are no complete PowerVR data.
  bool Read(RKStream& stream, std::string& error);
  // Everything from the cursor to the stream's end in one read (a file's
  // remaining length), kept when it begins with a PowerVR header.
  bool ReadWhole(RKStream& stream, std::string& error);
  void Clear();

  bool IsEmpty() const { return bytes_.empty(); }
  uint32_t GetSize() const { return static_cast<uint32_t>(bytes_.size()); }
  const uint8_t* GetBytes() const { return bytes_.data(); }
  // The header's; 0 while empty.
  uint32_t GetWidth() const { return HeaderValue(8); }
  uint32_t GetHeight() const { return HeaderValue(4); }
  uint32_t GetDataLength() const { return HeaderValue(20); }

 private:
  uint32_t HeaderValue(uint32_t offset) const;

  std::vector<uint8_t> bytes_;
};
