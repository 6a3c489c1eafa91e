#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// Builds small zip archives in memory for the tests: stored or deflated
// entries, directory entries (names ending with '/'), any method or flags.
struct ZipFixtureEntry {
  std::string name;
  std::string data;
  bool deflate = false;
  int methodOverride = -1;  // written as the method instead of 0 or 8
  uint16_t flags = 0;
  std::string packed = "";  // when set, the deflated payload as it is (data is what it inflates to)
};

inline void zipPut16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void zipPut32(std::string& out, uint32_t v) {
  zipPut16(out, v & 0xFFFF);
  zipPut16(out, v >> 16);
}

inline std::string zipRawDeflate(const std::string& data) {
  z_stream s{};
  deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, data.size()) + 16, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(&out[0]);
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// zlib's own one-call inflate of raw deflate data, as the reference.
inline std::string zipRawInflate(const std::string& packed) {
  z_stream s{};
  inflateInit2(&s, -15);
  std::string out;
  char piece[4096];
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  s.avail_in = static_cast<uInt>(packed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    s.next_out = reinterpret_cast<Bytef*>(piece);
    s.avail_out = sizeof piece;
    status = inflate(&s, Z_NO_FLUSH);
    out.append(piece, sizeof piece - s.avail_out);
  }
  inflateEnd(&s);
  return out;
}

// Raw deflate data whose last 19 bytes of output the inflater still holds
// when it has taken the last input byte, at 2048 bytes of output (a fuzzer
// found it). A stored block of storedPrefix bytes (a multiple of 2048, at
// most 65535) may come first, to move that point further in.
inline std::string heldBackOutputStream(size_t storedPrefix = 0) {
  static const unsigned char kTail[] = {0xed, 0xc7, 0xb1, 0x09, 0x00, 0x20, 0x0c, 0x00, 0xb0, 0xdd,
                                        0x2b, 0xfa, 0x9c, 0x82, 0x20, 0x14, 0xaa, 0xe0, 0xfb, 0x1e,
                                        0xe1, 0x9a, 0x6c, 0xa9, 0x60, 0x1b, 0x00, 0xbc};
  std::string out;
  if (storedPrefix > 0) {
    out.push_back('\0');  // not the last block, stored
    uint32_t length = static_cast<uint32_t>(storedPrefix);
    out.push_back(static_cast<char>(length & 0xFF));
    out.push_back(static_cast<char>(length >> 8));
    out.push_back(static_cast<char>(~length & 0xFF));
    out.push_back(static_cast<char>((~length >> 8) & 0xFF));
    for (size_t i = 0; i < storedPrefix; ++i) out.push_back(static_cast<char>('a' + i % 26));
  }
  out.append(reinterpret_cast<const char*>(kTail), sizeof kTail);
  return out;
}

struct ZipFixtureOptions {
  std::string comment;
  uint16_t diskNumber = 0;
};

inline std::string buildZip(const std::vector<ZipFixtureEntry>& entries, const ZipFixtureOptions& options = {}) {
  std::string archive, central;
  for (const ZipFixtureEntry& e : entries) {
    bool deflated = e.deflate || !e.packed.empty();
    std::string payload = !e.packed.empty() ? e.packed : e.deflate ? zipRawDeflate(e.data) : e.data;
    uint32_t method = e.methodOverride >= 0 ? static_cast<uint32_t>(e.methodOverride) : (deflated ? 8 : 0);
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), e.data.size()));
    uint32_t offset = static_cast<uint32_t>(archive.size());

    zipPut32(archive, 0x04034b50);
    zipPut16(archive, 20);
    zipPut16(archive, e.flags);
    zipPut16(archive, method);
    zipPut32(archive, 0);  // time and date
    zipPut32(archive, crc);
    zipPut32(archive, static_cast<uint32_t>(payload.size()));
    zipPut32(archive, static_cast<uint32_t>(e.data.size()));
    zipPut16(archive, static_cast<uint32_t>(e.name.size()));
    zipPut16(archive, 4);  // extra field length: the reader must skip it
    archive += e.name;
    archive += std::string("\xfe\xca\x00\x00", 4);  // an empty extra block
    archive += payload;

    zipPut32(central, 0x02014b50);
    zipPut16(central, 20);
    zipPut16(central, 20);
    zipPut16(central, e.flags);
    zipPut16(central, method);
    zipPut32(central, 0);
    zipPut32(central, crc);
    zipPut32(central, static_cast<uint32_t>(payload.size()));
    zipPut32(central, static_cast<uint32_t>(e.data.size()));
    zipPut16(central, static_cast<uint32_t>(e.name.size()));
    zipPut16(central, 0);  // extra
    zipPut16(central, 3);  // comment
    zipPut16(central, 0);
    zipPut16(central, 0);
    zipPut32(central, 0);
    zipPut32(central, offset);
    central += e.name;
    central += "c!c";
  }
  uint32_t centralOffset = static_cast<uint32_t>(archive.size());
  archive += central;
  zipPut32(archive, 0x06054b50);
  zipPut16(archive, options.diskNumber);
  zipPut16(archive, options.diskNumber);
  zipPut16(archive, static_cast<uint32_t>(entries.size()));
  zipPut16(archive, static_cast<uint32_t>(entries.size()));
  zipPut32(archive, static_cast<uint32_t>(central.size()));
  zipPut32(archive, centralOffset);
  zipPut16(archive, static_cast<uint32_t>(options.comment.size()));
  archive += options.comment;
  return archive;
}

// Bytes that do not compress to nothing and tell their offsets apart.
inline std::string patternBytes(size_t size, uint32_t seed = 1) {
  std::string out(size, '\0');
  uint32_t x = seed;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<char>((i % 7 == 0) ? (x >> 16) : ('a' + (i * 31 + (i >> 8)) % 26));
  }
  return out;
}
