// Fuzzes the message-catalogue loader and its lookups: whatever loads must
// answer every lookup from inside its own bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/KAMOTextBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KAMOTextBundle bundle;
  if (!bundle.LoadBytes(data, size, "fuzz input")) return 0;
  // Keys: the catalogue's own kinds of text, and pieces of the input.
  std::string keys[] = {"", "Hello", "apple", std::string(reinterpret_cast<const char*>(data), size > 40 ? 40 : size),
                        std::string(reinterpret_cast<const char*>(data) + size / 2, size - size / 2)};
  for (const std::string& key : keys) {
    uint32_t index = bundle.Lookup(key.c_str());
    if (index == KAMOTextBundle::NOT_FOUND) continue;
    const char* translation = bundle.GetTranslatedString(index);
    if (!translation) {
      std::fprintf(stderr, "found pair %u has no translation\n", index);
      std::abort();
    }
    volatile size_t length = std::strlen(translation);
    (void)length;
  }
  return 0;
}
