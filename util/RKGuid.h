#pragma once

#include <cstdint>
#include <ostream>
#include <string>

// A new random (version 4) GUID as 36 characters, hexadecimal in groups of
// 8-4-4-4-12. Throws std::runtime_error when the system has no random bytes.
std::string rk_guid_generate();
// Writes the 36-character text of the 16 bytes, honouring the stream's width
// and adjustment for the whole text; nothing when the stream has failed.
void rk_guid_write(std::ostream& out, const uint8_t guid[16]);
// The machine's network address as the engine reports it: no adapter is
// queried, so always "000000000000".
std::string rk_mac_address_string();
