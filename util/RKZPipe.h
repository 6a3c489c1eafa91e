#pragma once

#include <cstdint>

#include "util/RKLeanArray.h"

class RKStream;

// Whole-stream and whole-buffer raw deflate (window bits -15) through zlib.
// The results are zlib's codes (0 on success), or -1 for a short write to the
// target.

// Compresses the source up to its end with level (0-9, or -1 for zlib's default).
int rk_deflate_stream(RKStream& source, RKStream& target, int level);
// Inflates the source; data that ends before its end mark gives -3.
int rk_inflate_stream(RKStream& source, RKStream& target);

// As the stream forms, into out; on failure out is left as it was.
int rk_deflate_buffer(const void* data, uint32_t size, RKLeanArray<uint8_t>& out, int level);
int rk_inflate_buffer(const void* data, uint32_t size, RKLeanArray<uint8_t>& out);

// The text for a pipe's result, "zpipe: ..." (writes "zpipe: " to rk_stderr).
const char* rk_zpipe_error_text(int zlibResult);
// Prints the text for a zlib failure and a newline to standard output.
void rk_zpipe_report(int zlibResult);
