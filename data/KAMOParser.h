#pragma once

#include <memory>
#include <string>

#include "data/RKCgtParser.h"
#include "data/RKCgtTable.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaRef.h"

class RKStream;

// Parses text with a grammar compiled to a grammar table file: loadRules
// loads the tables, loadFile or loadString builds the syntax tree, traverse
// walks it depth-first, calling the three functions given to setCallbacks.
class KAMOParser : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOParser)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Tables that do not fit are logged and change nothing.
  bool LoadRules(const char* path, KAMOLuaState* state = nullptr);
  // The new tree (none when the parse fails) replaces the old one.
  void Parse(RKStream& stream, const char* source, KAMOLuaState* state = nullptr);
  bool LoadFile(const char* path, KAMOLuaState* state = nullptr);
  void LoadString(const char* text, size_t length, KAMOLuaState* state = nullptr);
  const RKSyntaxNode* GetTree() const { return tree_.get(); }
  const RKCgtTable& GetTables() const { return tables_; }
  void SetCallbacks(KAMOLuaState& state, int index);
  // Walks the tree without recursion; the tree stays alive during the walk
  // even when a callback parses anew.
  void Traverse(KAMOLuaState& state);

 private:
  static int _loadFile(lua_State* L);
  static int _loadRules(lua_State* L);
  static int _loadString(lua_State* L);
  static int _setCallbacks(lua_State* L);
  static int _traverse(lua_State* L);

  void Call(KAMOLuaState& state, KAMOLuaOwnerRef& callback, int nArgs);

  RKCgtTable tables_;
  std::shared_ptr<RKSyntaxNode> tree_;
  KAMOLuaOwnerRef onNonterminalStart_;
  KAMOLuaOwnerRef onNonterminalEnd_;
  KAMOLuaOwnerRef onTerminal_;
};
