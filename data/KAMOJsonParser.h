#pragma once

#include <cstddef>
#include <string>

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"

// JSON text to script tables and back, over jansson. Called with a dot:
// KAMOJsonParser.decode(text) -> table, KAMOJsonParser.encode(table, flags)
// -> text. JSON null is the light userdata KAMOJsonParser.JSON_NULL both ways.
class KAMOJsonParser : public KAMOGlobalClass<KAMOJsonParser, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOJsonParser)

 public:
  // jansson's encoding flags of the same names.
  enum Flags : uint32_t {
    JSON_INDENT = 4,
    JSON_COMPACT = 0x20,
    JSON_ENSURE_ASCII = 0x40,
    JSON_SORT_KEYS = 0x80,
    JSON_PRESERVE_ORDER = 0x100,
    JSON_ENCODE_ANY = 0x200,
  };
  // Tables nested deeper than this are not written (jansson reads no deeper
  // either), so neither direction can exhaust the stack.
  static constexpr int MAX_DEPTH = 2048;

  void RegisterClassTable(KAMOLuaState& state) override;

  // Pushes the table of the array or object at the start of the text; false,
  // nothing pushed and the fault logged when the text does not parse.
  static bool Decode(KAMOLuaState& state, const char* text, size_t length);
  // The text of the table at index; false and nothing written when the table
  // has no JSON form. Faults that stop the whole table (too deep, containing
  // itself) are logged.
  static bool Encode(KAMOLuaState& state, int index, size_t flags, std::string& text);

 private:
  static int _decode(lua_State* L);
  static int _encode(lua_State* L);
};
