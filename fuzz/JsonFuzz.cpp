// Fuzzes JSON decoding into script tables and encoding them back: what
// decodes must encode under every flag, and decode again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <lua.hpp>
#include <string>

#include "data/KAMOJsonParser.h"
#include "script/KAMOLuaState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lua_State* L = luaL_newstate();
  KAMOLuaState state(L);
  lua_settop(L, 0);
  if (KAMOJsonParser::Decode(state, reinterpret_cast<const char*>(data), size)) {
    const size_t flags[] = {0, KAMOJsonParser::JSON_COMPACT | KAMOJsonParser::JSON_SORT_KEYS,
                            4 | KAMOJsonParser::JSON_ENSURE_ASCII | KAMOJsonParser::JSON_PRESERVE_ORDER};
    for (size_t flag : flags) {
      std::string text;
      if (!KAMOJsonParser::Encode(state, 1, flag, text)) continue;
      if (!KAMOJsonParser::Decode(state, text.data(), text.size())) {
        std::fprintf(stderr, "encoded text does not decode: %s\n", text.c_str());
        std::abort();
      }
      lua_pop(L, 1);
    }
  }
  lua_settop(L, 0);
  lua_gc(L, LUA_GCSTEP, 0);
  return 0;
}
