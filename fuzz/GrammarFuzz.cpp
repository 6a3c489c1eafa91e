// Fuzzes the grammar-table loader and the parser those tables drive. The
// first two bytes give the length of the table file; the rest after it is
// the text parsed, when the tables load.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "data/RKCgtParser.h"
#include "data/RKCgtTable.h"
#include "util/RKByteStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t tableSize = data[0] | (data[1] << 8);
  data += 2;
  size -= 2;
  if (tableSize > size) tableSize = size;
  std::string tableBytes(reinterpret_cast<const char*>(data), tableSize);
  std::string input(reinterpret_cast<const char*>(data) + tableSize, size - tableSize);

  RKByteStream tableStream;
  tableStream.SetBuffer(tableBytes.data(), static_cast<uint32_t>(tableBytes.size()),
                        static_cast<uint32_t>(tableBytes.size()));
  RKCgtTable tables;
  if (!tables.Load(tableStream)) return 0;
  RKByteStream inputStream;
  inputStream.SetBuffer(input.data(), static_cast<uint32_t>(input.size()), static_cast<uint32_t>(input.size()));
  RKCgtParser parser;
  parser.Init(&tables);
  std::unique_ptr<RKSyntaxNode> tree = parser.Parse(inputStream);
  return 0;
}
