#pragma once

#include <cstdint>

class RKStream;

// Whether name can stand as a C identifier: a letter or underscore, then
// letters, digits and underscores.
bool rk_is_c_identifier(const char* name);

// Writes a C header that embeds the bytes as "unsigned char name []", with a
// name_SIZE macro and an include guard; columns bytes per line (0: all
// on one line). A name that is no C identifier writes nothing: false.
bool rk_write_cpp_header(RKStream& stream, const char* name, const void* data, uint32_t size, uint32_t columns);
