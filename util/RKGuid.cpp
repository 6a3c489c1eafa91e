/*
 * Produces and prints GUIDs. rk_guid_generate fills 16 bytes from RKRandomDevice, stamps the
 * version and variant bits, and formats the bytes through rk_guid_write. rk_guid_write saves the
 * stream's flags, fill and width, pads the whole text, then restores them.
 */
#include "util/RKGuid.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "util/RKRandomDevice.h"

namespace {

const std::streamsize kGuidTextLength = 36;

void writeFill(std::ostream& out, char fill, std::streamsize count) {
  for (std::streamsize i = 0; i < count; ++i) out.put(fill);
}

}  // namespace

std::string rk_guid_generate() {
  uint8_t guid[16];
  RKRandomDevice device;
  if (!device.GetRandomBytes(guid, sizeof(guid))) throw std::runtime_error("system failed to generate random data.");
  // Example: 0xFF becomes 0xBF and 0x00 becomes 0x80, so the top two bits are always 10; byte 6's
  // high nibble likewise always ends up 4.
  guid[8] = static_cast<uint8_t>((guid[8] & 0xBF) | 0x80);  // RFC 4122 variant
  guid[6] = static_cast<uint8_t>((guid[6] & 0x4F) | 0x40);  // version 4: random
  std::ostringstream text;
  rk_guid_write(text, guid);
  return text.str();
}

void rk_guid_write(std::ostream& out, const uint8_t guid[16]) {
  if (!out) return;
  std::ios_base::fmtflags flags = out.flags();
  char fill = out.fill();
  // width(0) also clears the width so it cannot pad the first byte alone. Right adjustment with
  // width 40 writes 4 fill characters, then the text.
  std::streamsize width = out.width(0);
  std::ios_base::fmtflags adjust = flags & std::ios_base::adjustfield;
  std::streamsize padding = width > kGuidTextLength ? width - kGuidTextLength : 0;

  if (adjust == std::ios_base::right || adjust == std::ios_base::internal) writeFill(out, fill, padding);
  // Right-aligned, lower-case digits whatever the caller's flags were.
  out.flags(std::ios_base::hex | std::ios_base::right);
  out.fill('0');
  for (int i = 0; i < 16; ++i) {
    out.width(2);
    out << static_cast<unsigned>(guid[i]);
    if (i == 3 || i == 5 || i == 7 || i == 9) out.put('-');
  }
  if (adjust == std::ios_base::left) writeFill(out, fill, padding);
  out.flags(flags);
  out.fill(fill);
}

std::string rk_mac_address_string() {
  const unsigned char address[6] = {0, 0, 0, 0, 0, 0};
  char text[13];
  std::snprintf(text, sizeof(text), "%02X%02X%02X%02X%02X%02X", address[0], address[1], address[2], address[3],
                address[4], address[5]);
  return text;
}
