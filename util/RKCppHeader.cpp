#include "util/RKCppHeader.h"

#include "util/RKStream.h"

bool rk_is_c_identifier(const char* name) {
  // ASCII only, whatever the locale says a letter is.
  auto letter = [](char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!name || !letter(*name)) return false;
  for (const char* c = name; *c; ++c) {
    if (!letter(*c) && !(*c >= '0' && *c <= '9')) return false;
  }
  return true;
}

bool rk_write_cpp_header(RKStream& stream, const char* name, const void* data, uint32_t size, uint32_t columns) {
  // The name goes into C source as it stands.
  if (!rk_is_c_identifier(name)) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!bytes) size = 0;

  stream.Print("#ifndef _%s_H\n", name);
  stream.Print("#define _%s_H\n", name);
  stream.Print("\n");
  stream.Print("#define %s_SIZE 0x%08X\n", name, size);
  stream.Print("\n");
  stream.Print("unsigned char %s [] = {\n\t", name);
  for (uint32_t i = 0; i < size; ++i) {
    if (i > 0) stream.Print("%s", columns == 0 || i % columns ? " " : "\n\t");
    stream.Print("0x%02X,", bytes[i]);
  }
  // A last line of a single byte ends in the closing brace; 0 columns keep
  // every byte on one line.
  bool singleByteLine = columns == 0 ? size == 1 : (size - 1) % columns == 0;
  if (!singleByteLine) stream.Print("\n");
  stream.Print("};\n");
  stream.Print("\n");
  stream.Print("#endif\n");
  return true;
}
