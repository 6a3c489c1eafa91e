#pragma once

#include <cstdint>

class RKStream;

// Writes a C header that embeds the bytes as "unsigned char name []", with a
// name_SIZE macro and an include guard; columns bytes per line (0: all
// on one line).
void rk_write_cpp_header(RKStream& stream, const char* name, const void* data, uint32_t size, uint32_t columns);
