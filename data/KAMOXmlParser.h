#pragma once

#include <string>

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"

class TiXmlNode;

// An XML document, from a file of the virtual file layer or from a string,
// as a tree of script tables: each element a table with "type" (its name),
// "attributes" (name to value), "children" (child-element name to the list
// of those children) and "value" (the text when that is its first child).
// Called with a dot: KAMOXmlParser.parseFile(path), .parseString(text).
class KAMOXmlParser : public KAMOGlobalClass<KAMOXmlParser, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOXmlParser)

 public:
  // Documents whose elements nest deeper are refused whole, before they are
  // parsed.
  static constexpr size_t MAX_DEPTH = 512;
  // Elements with more attributes are refused the same way: the library
  // compares each attribute with all the earlier ones of its element.
  static constexpr size_t MAX_ATTRIBUTES = 1024;

  void RegisterClassTable(KAMOLuaState& state) override;

  // Pushes the element table of the document's first element; false and
  // nothing pushed when there is none. Parse errors are logged under the
  // name; the elements read before the error are still converted.
  static bool PushDocument(KAMOLuaState& state, const std::string& name, const char* text);
  // The deepest nesting of elements the library can reach in the text, found
  // without parsing it.
  static size_t NestingBound(const char* text);
  // Whether the text stays within MAX_DEPTH and MAX_ATTRIBUTES, found without
  // parsing it; false with the fault when not.
  static bool CheckShape(const char* text, std::string& fault);
  // The deepest nesting of elements below the node, walked without recursion.
  static size_t ElementDepth(const TiXmlNode* root);
  // The file's text through the virtual file layer with its line ends made
  // "\n"; false when it cannot be read.
  static bool ReadFileText(const char* path, std::string& text);

 private:
  static int _parseFile(lua_State* L);
  static int _parseString(lua_State* L);
};
