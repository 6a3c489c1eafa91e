/*
 * Checks that the embedded start-up script inflates as a raw deflate stream to the exact bytes of
 * its Lua source file followed by one zero byte.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "host/BootScript.h"

// The program carries the start-up script raw-deflated, with its zero byte.
TEST(BootScript, EmbeddedFormIsTheRawDeflatedSource) {
  size_t size = 0;
  const unsigned char* data = host_boot_script_data(&size);
  ASSERT_GT(size, 0u);

  z_stream stream{};
  ASSERT_EQ(inflateInit2(&stream, -15), Z_OK);  // no zlib header
  // A 1 MiB output buffer: a script that inflates past it stops short of Z_STREAM_END and fails
  // the test.
  std::string text(1 << 20, '\0');
  stream.next_in = const_cast<unsigned char*>(data);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = reinterpret_cast<Bytef*>(&text[0]);
  stream.avail_out = static_cast<uInt>(text.size());
  ASSERT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  text.resize(stream.total_out);
  inflateEnd(&stream);

  std::ifstream source(KAMO_SOURCE_DIR "/host/boot/BootScript.lua", std::ios::binary);
  std::string expected((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(text, expected + std::string(1, '\0'));
}
