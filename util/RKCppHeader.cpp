#include "util/RKCppHeader.h"

#include "util/RKStream.h"

void rk_write_cpp_header(RKStream& stream, const char* name, const void* data, uint32_t size, uint32_t columns) {
  if (!name) name = "";
  if (columns == 0) columns = 1;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!bytes) size = 0;

  stream.Print("#ifndef _%s_H\n", name);
  stream.Print("#define _%s_H\n", name);
  stream.Print("\n");
  stream.Print("#define %s_SIZE 0x%08X\n", name, size);
  stream.Print("\n");
  stream.Print("unsigned char %s [] = {\n\t", name);
  for (uint32_t i = 0; i < size; ++i) {
    if (i > 0) stream.Print("%s", i % columns ? " " : "\n\t");
    stream.Print("0x%02X,", bytes[i]);
  }
  if ((size - 1) % columns != 0) stream.Print("\n");
  stream.Print("};\n");
  stream.Print("\n");
  stream.Print("#endif\n");
}
