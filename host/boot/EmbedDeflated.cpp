// Build tool: raw-deflates a file (with a terminating zero byte added) and
// writes it as a C array, so the program carries the text compressed.
//   kamo_embed_deflated input output.h arrayName
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s input output.h arrayName\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<unsigned char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text.push_back(0);

  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 7, Z_DEFAULT_STRATEGY) != Z_OK) return 1;
  std::vector<unsigned char> packed(deflateBound(&stream, text.size()));
  stream.next_in = text.data();
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) return 1;
  packed.resize(stream.total_out);
  deflateEnd(&stream);

  FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::fprintf(out, "// Generated from %s: raw deflate of the text and its terminating zero byte.\n", argv[1]);
  std::fprintf(out, "static const unsigned char %s[] = {", argv[3]);
  for (size_t i = 0; i < packed.size(); ++i) std::fprintf(out, "%s%u,", i % 24 ? "" : "\n ", packed[i]);
  std::fprintf(out, "\n};\n");
  std::fclose(out);
  return 0;
}
