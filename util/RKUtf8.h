#pragma once

#include <cstdint>

// Decodes the UTF-8 sequence at text[index] and advances index past it. A
// sequence is a lead byte and the continuation bytes (10xxxxxx) after it, at
// most six bytes; nothing is validated, so malformed input gives some code
// point but always advances. A 0 byte returns 0 and advances by one without
// reading past it. The text must end with a 0 byte.
uint32_t rk_utf8_next_char(const uint8_t* text, uint32_t& index);
// The same over a buffer of length bytes that need not end with a 0 byte:
// never reads text[length] or beyond; at the end it returns 0 and leaves
// index alone.
uint32_t rk_utf8_next_char(const uint8_t* text, uint32_t length, uint32_t& index);
