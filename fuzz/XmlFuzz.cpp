// Fuzzes XML parsing into element tables, and holds the nesting check to its
// promise: the library never nests much deeper than the check said it could.
#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <lua.hpp>
#include <string>
#include <vector>

#include "data/KAMOXmlParser.h"
#include "script/KAMOLuaState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lua_State* L = luaL_newstate();
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t bound = KAMOXmlParser::NestingBound(text.c_str());
  if (bound <= KAMOXmlParser::MAX_DEPTH) {
    // Inside the limit the library may parse it directly, as the class does.
    std::string padded = text.c_str();
    padded.append(8, '\0');
    TiXmlDocument document;
    document.Parse(padded.c_str());
    size_t depth = KAMOXmlParser::ElementDepth(&document);
    if (depth > bound) {
      std::fprintf(stderr, "nesting %zu past the bound %zu\n", depth, bound);
      std::abort();
    }
  }
  KAMOLuaState state(L);
  lua_settop(L, 0);
  KAMOXmlParser::PushDocument(state, "fuzz input", text.c_str());
  lua_settop(L, 0);
  lua_gc(L, LUA_GCSTEP, 0);
  return 0;
}
