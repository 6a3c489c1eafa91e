#include "data/KAMOParser.h"

#include <utility>
#include <vector>

#include "script/KAMOLogMgr.h"
#include "util/RKByteStream.h"
#include "util/RKFileStream.h"

bool KAMOParser::LoadRules(const char* path, KAMOLuaState* state) {
  std::string fault;
  if (tables_.Load(path, &fault)) return true;
  kamo_log(state, KAMOParser_BadTables_SS, path, fault.c_str());
  return false;
}

void KAMOParser::Parse(RKStream& stream, const char* source, KAMOLuaState* state) {
  tree_.reset();
  RKCgtParser parser;
  parser.Init(&tables_);
  tree_ = parser.Parse(stream);
  // Syntax errors are the input's own business; faults that would have
  // hung or overrun the parse are worth a line.
  if (!parser.Fault().empty()) kamo_log(state, KAMOParser_ParseStopped_SS, source, parser.Fault().c_str());
}

bool KAMOParser::LoadFile(const char* path, KAMOLuaState* state) {
  RKFileStream file;
  if (!file.OpenRead(path)) return false;
  Parse(file, path, state);
  return true;
}

void KAMOParser::LoadString(const char* text, size_t length, KAMOLuaState* state) {
  RKByteStream stream;
  uint32_t size = static_cast<uint32_t>(length);
  stream.SetBuffer(const_cast<char*>(text), size, size);
  Parse(stream, "a string", state);
}

void KAMOParser::SetCallbacks(KAMOLuaState& state, int index) {
  KAMOLuaOwnerRef* callbacks[] = {&onNonterminalStart_, &onNonterminalEnd_, &onTerminal_};
  for (int i = 0; i < 3; ++i) {
    callbacks[i]->Reset();
    if (!lua_isnoneornil(state, index + i)) callbacks[i]->Assign(this, state, index + i);
  }
}

void KAMOParser::Call(KAMOLuaState& state, KAMOLuaOwnerRef& callback, int nArgs) {
  if (callback.IsEmpty() || !callback.PushTo(state)) {
    state.PopValues(nArgs);
    return;
  }
  lua_insert(state, -nArgs - 1);
  state.CallWithTraceback(nArgs, 0);
}

void KAMOParser::Traverse(KAMOLuaState& state) {
  std::shared_ptr<RKSyntaxNode> tree = tree_;
  if (!tree) return;
  // Each entry: a node and the next child to visit.
  std::vector<std::pair<const RKSyntaxNode*, uint32_t>> path;
  path.push_back({tree.get(), 0});
  while (!path.empty()) {
    auto& [node, next] = path.back();
    if (!node) {
      path.pop_back();
      continue;
    }
    if (node->GetChildCount() == 0) {
      state.PushU16(node->id);
      state.PushU32(node->line);
      state.PushString(node->text);
      path.pop_back();
      Call(state, onTerminal_, 3);
      continue;
    }
    if (next == 0) {
      state.PushU16(node->id);
      state.PushU32(node->line);
      state.PushString(node->name);
      ++next;
      const RKSyntaxNode* child = node->GetChild(0);
      Call(state, onNonterminalStart_, 3);
      path.push_back({child, 0});
      continue;
    }
    if (next < node->GetChildCount()) {
      const RKSyntaxNode* child = node->GetChild(next++);
      path.push_back({child, 0});
      continue;
    }
    state.PushU16(node->id);
    path.pop_back();
    Call(state, onNonterminalEnd_, 1);
  }
}

void KAMOParser::RegisterInstanceMethods(KAMOLuaState& state) {
  static const luaL_Reg methods[] = {
      {"loadFile", &_loadFile},         {"loadRules", &_loadRules}, {"loadString", &_loadString},
      {"setCallbacks", &_setCallbacks}, {"traverse", &_traverse},   {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// loadFile(path): parses the file; the tree replaces the previous one
int KAMOParser::_loadFile(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParser, "US")
  const char* path = state.GetPath(2, "");
  if (kamo_check_file_exists(path, &state)) self->LoadFile(path, &state);
  return 0;
}

// loadRules(path): loads the grammar tables of a grammar table file
int KAMOParser::_loadRules(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParser, "US")
  const char* path = state.GetPath(2, "");
  if (kamo_check_file_exists(path, &state)) self->LoadRules(path, &state);
  return 0;
}

// loadString(text): parses every byte of the string, zero bytes included
int KAMOParser::_loadString(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParser, "US")
  size_t length = 0;
  const char* text = state.HasType(2, LUA_TSTRING) ? lua_tolstring(L, 2, &length) : "";
  self->LoadString(text, length, &state);
  return 0;
}

// setCallbacks(onNonterminalStart, onNonterminalEnd, onTerminal): nil leaves
// that one unset
int KAMOParser::_setCallbacks(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParser, "U")
  self->SetCallbacks(state, 2);
  return 0;
}

// traverse(): onNonterminalStart(id, line, name) ... onNonterminalEnd(id)
// around each reduction's children, onTerminal(id, line, text) for a leaf
int KAMOParser::_traverse(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParser, "U")
  self->Traverse(state);
  return 0;
}
