#include "script/KAMOSerializer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaRuntime.h"
#include "util/RKFileReplacer.h"
#include "util/RKVfs.h"

namespace {

// Inline state tables nest this deep at most; deeper ones are left out. The
// script engine parses some 200 levels of nesting in all.
constexpr int kMaxStateDepth = 128;
// One script function holds at most 65,536 constants of each kind; every key,
// value, reference and inline table counts as one here, so a part of the
// chunk stays well inside that.
constexpr size_t kMaxPartConstants = 50000;
// One return list holds some 200 values; a chain of parts returns more, up to
// what the script stack takes with room to spare.
constexpr size_t kMaxValuesPerReturn = 100;
constexpr size_t kMaxReturnedValues = 8000;

// Ids as eight hex digits, "0x%08X", written in place: large graphs write
// hundreds of thousands of them.
void appendId(std::string& out, uint32_t id) {
  static const char kDigits[] = "0123456789ABCDEF";
  char text[10] = {'0', 'x'};
  for (int i = 0; i < 8; ++i) text[2 + i] = kDigits[(id >> (28 - 4 * i)) & 0xF];
  out.append(text, sizeof text);
}

void appendObjectsRef(std::string& out, uint32_t id) {
  out += "objects [ ";
  appendId(out, id);
  out += " ]";
}

std::string objectsRef(uint32_t id) {
  std::string text;
  appendObjectsRef(text, id);
  return text;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Builds the chunk text. Objects' SerializeState hooks may record further
// tables and objects while it runs; everything recorded by the end is both
// declared and initialised.
//
// A graph small enough for one script function is written as one init
// function and one declaration table. A larger one is split into parts, each
// a function of its own, run in order; a single object whose state alone is
// too large for a function makes the whole write fail.
class KAMOSerializer::ChunkWriter {
 public:
  ChunkWriter(KAMOSerializer& serializer, KAMOLuaState& state) : serializer_(serializer), state_(state) {}
  // The chunk, or "" after logging why it cannot be written.
  std::string Write();

 private:
  // Statements of the chunk, one text, each with the constants it adds to
  // its function. Entry lines name their table, which a new part sets again.
  struct Pieces {
    struct Piece {
      size_t end;
      size_t constants;
      uint32_t table;
    };
    std::string text;
    std::vector<Piece> list;
    size_t constants = 0;

    // Ends the statement appended to text since the last one.
    void Close(size_t count, uint32_t table = 0) {
      list.push_back({text.size(), count, table});
      constants += count;
    }
    std::string_view At(size_t i) const {
      size_t begin = i ? list[i - 1].end : 0;
      return std::string_view(text).substr(begin, list[i].end - begin);
    }
  };

  void WriteTableInit(uint32_t id);
  void WriteObjectInit(uint32_t id);
  void WriteDeclarations();
  std::string ReturnedValue(size_t index) const;
  bool FitsOneFunction() const;
  void AppendSingle(std::string& out) const;
  void AppendSplit(std::string& out) const;
  void AppendParts(std::string& out, const Pieces& pieces, std::string_view prefix, std::string_view suffix,
                   bool tables, size_t& number) const;

  // Texts of keys and values; false when the value is left out. Each one
  // written counts one constant.
  bool ScalarText(int index, std::string& out);
  bool ReferenceText(int index, std::string& out);
  bool TableValueText(int index, std::string& out);
  bool StateValueText(int index, int depth, std::string& out);
  bool InlineTableText(int index, int depth, std::string& out);
  void AppendStateEntries(int index, int depth, std::string& out);

  KAMOSerializer& serializer_;
  KAMOLuaState& state_;
  Pieces tableInits_;
  Pieces objectInits_;
  Pieces declarations_;                  // "0x... ] = ...": tables, then objects
  size_t constants_ = 0;                 // of the piece being written
  std::vector<const void*> inlinePath_;  // state tables being written, against cycles
};

std::string KAMOSerializer::ChunkWriter::Write() {
  size_t objectsDone = 0;
  uint32_t lastTableDone = 0;
  for (;;) {
    if (objectsDone < serializer_.initOrder_.size()) {
      WriteObjectInit(serializer_.initOrder_[objectsDone++]);
      continue;
    }
    auto next = serializer_.tables_.upper_bound(lastTableDone);
    if (next == serializer_.tables_.end()) break;
    lastTableDone = next->first;
    WriteTableInit(lastTableDone);
  }
  WriteDeclarations();

  for (const auto& piece : objectInits_.list) {
    if (piece.constants > kMaxPartConstants) {
      kamo_log(nullptr, KAMOSerializer_NothingWritten_S, "the state of one object holds too many values");
      return "";
    }
  }
  if (serializer_.returned_.size() > kMaxReturnedValues) {
    kamo_log(nullptr, KAMOSerializer_NothingWritten_S, "too many values were serialized");
    return "";
  }
  std::string text;
  text.reserve(tableInits_.text.size() + objectInits_.text.size() + 2 * declarations_.text.size() +
               40 * serializer_.returned_.size() + 4096);
  text += std::string(serializer_.GetFileHeader()) + "\n";
  text += std::string("serializer = ... or ") + serializer_.GetReaderClassName() + ".new ()\n\n";
  if (FitsOneFunction()) {
    AppendSingle(text);
  } else {
    AppendSplit(text);
  }
  text += "\n";
  text += serializer_.GetFileTrailer();
  text += "\n";
  return text;
}

void KAMOSerializer::ChunkWriter::WriteTableInit(uint32_t id) {
  int top = state_.StackTop();
  serializer_.tables_[id].PushTo(state_);
  int table = top + 1;
  std::string& out = tableInits_.text;
  out += "\ttable = ";
  appendObjectsRef(out, id);
  out += "\n";
  tableInits_.Close(1);
  std::string key, value;
  lua_pushnil(state_);
  while (lua_next(state_, table)) {
    constants_ = 0;
    if (TableValueText(-2, key) && TableValueText(-1, value)) {
      out += "\ttable [ ";
      out += key;
      out += lua_type(state_, -2) == LUA_TNUMBER ? " ]\t= " : " ] = ";
      out += value;
      out += "\n";
      tableInits_.Close(constants_, id);
    }
    lua_pop(state_, 1);
  }
  out += "\n";
  tableInits_.Close(0);
  state_.SetStackTop(top);
}

void KAMOSerializer::ChunkWriter::WriteObjectInit(uint32_t id) {
  ObjectEntry& entry = serializer_.objects_[id];
  std::string text = "\t--" + entry.className + "\n\tserializer:initObject (\n";
  int top = state_.StackTop();
  constants_ = 2;  // the object and the member table
  if (entry.singleton) {
    text += "\t\t" + entry.className + ",\n\t\tnil,\n";
  } else {
    entry.object->PushMemberTable(state_);
    std::string members;
    text += "\t\t" + objectsRef(id) + ",\n\t\t" + (ReferenceText(-1, members) ? members : "nil") + ",\n";
    state_.SetStackTop(top);
  }
  size_t constants = constants_;
  lua_newtable(state_);
  entry.object->SerializeState(state_, serializer_);
  std::string entries;
  constants_ = 0;
  AppendStateEntries(top + 1, 3, entries);
  text += "\t\t{" + entries + (entries.empty() ? "}\n" : "\t\t}\n");
  text += "\t)\n\n";
  state_.SetStackTop(top);
  objectInits_.text += text;
  objectInits_.Close(constants + constants_ + 1);
}

void KAMOSerializer::ChunkWriter::WriteDeclarations() {
  std::string& out = declarations_.text;
  for (const auto& table : serializer_.tables_) {
    appendId(out, table.first);
    out += " ] = {}";
    declarations_.Close(1);
  }
  for (const auto& [id, entry] : serializer_.objects_) {
    if (entry.singleton) continue;
    appendId(out, id);
    out += " ] = serializer:registerObjectID ( " + entry.className + ".new (), ";
    appendId(out, id);
    out += " )";
    declarations_.Close(2);
  }
}

std::string KAMOSerializer::ChunkWriter::ReturnedValue(size_t index) const {
  uint32_t id = serializer_.returned_[index];
  auto object = serializer_.objects_.find(id);
  return object != serializer_.objects_.end() && object->second.singleton ? object->second.className : objectsRef(id);
}

bool KAMOSerializer::ChunkWriter::FitsOneFunction() const {
  size_t returned = serializer_.returned_.size();
  return tableInits_.constants + objectInits_.constants <= kMaxPartConstants &&
         declarations_.constants + returned <= kMaxPartConstants && returned <= kMaxValuesPerReturn;
}

// One init function, one declaration table, one return list.
void KAMOSerializer::ChunkWriter::AppendSingle(std::string& out) const {
  out += "local function init ( objects )\n\n";
  if (!serializer_.tables_.empty()) out += "\t--Initializing Tables\n\tlocal table\n\n";
  out += tableInits_.text;
  out += objectInits_.text;
  out += "end\n\n";
  out += "--Declaring Objects\nlocal objects = {\n\n";
  size_t tables = serializer_.tables_.size();
  auto declare = [&](size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) {
      out += "\t[ ";
      out += declarations_.At(i);
      out += ",\n";
    }
  };
  if (tables > 0) {
    out += "\t--Declaring Tables\n";
    declare(0, tables);
    out += "\n";
  }
  if (!serializer_.objects_.empty()) {
    out += "\t--Declaring Instances\n";
    declare(tables, declarations_.list.size());
    out += "\n";
  }
  out += "}\n\n";
  out += "init ( objects )\n";
  if (serializer_.returned_.empty()) return;
  out += "\n--Returning Tables\nreturn ";
  for (size_t i = 0; i < serializer_.returned_.size(); ++i) out += (i > 0 ? ", " : "") + ReturnedValue(i);
  out += "\n";
}

// The same statements in parts: functions in the table "parts", run in order
// (declarations, then initialisations); the values come back through a chain
// of parts, each returning its share and then what the next one returns.
void KAMOSerializer::ChunkWriter::AppendSplit(std::string& out) const {
  out += "local parts = {}\n\n";
  size_t number = 0;
  AppendParts(out, declarations_, "\tobjects [ ", "\n", false, number);
  size_t firstInit = number + 1;
  AppendParts(out, tableInits_, "", "", true, number);
  AppendParts(out, objectInits_, "", "", false, number);
  size_t lastInit = number;
  const auto& returned = serializer_.returned_;
  for (size_t first = 0; first < returned.size(); first += kMaxValuesPerReturn) {
    size_t end = std::min(returned.size(), first + kMaxValuesPerReturn);
    out += "parts [ " + std::to_string(++number) + " ] = function ( objects )\n\treturn ";
    for (size_t i = first; i < end; ++i) out += (i > first ? ", " : "") + ReturnedValue(i);
    if (end < returned.size()) out += ", parts [ " + std::to_string(number + 1) + " ] ( objects )";
    out += "\nend\n\n";
  }

  out += "local function init ( objects )\n\n";
  if (firstInit <= lastInit) {
    out += "\tfor part = " + std::to_string(firstInit) + ", " + std::to_string(lastInit) +
           " do parts [ part ] ( objects ) end\n\n";
  }
  out += "end\n\n--Declaring Objects\nlocal objects = {}\n\n";
  if (firstInit > 1) out += "for part = 1, " + std::to_string(firstInit - 1) + " do parts [ part ] ( objects ) end\n\n";
  out += "init ( objects )\n";
  if (returned.empty()) return;
  out += "\n--Returning Tables\nreturn parts [ " + std::to_string(lastInit + 1) + " ] ( objects )\n";
}

// Writes the pieces as numbered part functions, each filled with whole
// pieces up to the constants one may hold. Table entries carried into a new
// part set their table again.
void KAMOSerializer::ChunkWriter::AppendParts(std::string& out, const Pieces& pieces, std::string_view prefix,
                                              std::string_view suffix, bool tables, size_t& number) const {
  size_t constants = 0;
  for (size_t i = 0; i < pieces.list.size(); ++i) {
    const auto& piece = pieces.list[i];
    if (i == 0 || constants + piece.constants + 1 > kMaxPartConstants) {
      if (i > 0) out += "end\n\n";
      out += "parts [ " + std::to_string(++number) + " ] = function ( objects )\n\n";
      if (tables) out += "\t--Initializing Tables\n\tlocal table\n\n";
      constants = 0;
      if (piece.table) {
        out += "\ttable = ";
        appendObjectsRef(out, piece.table);
        out += "\n";
        constants = 1;
      }
    }
    out += prefix;
    out += pieces.At(i);
    out += suffix;
    constants += piece.constants;
  }
  if (!pieces.list.empty()) out += "end\n\n";
}

bool KAMOSerializer::ChunkWriter::ScalarText(int index, std::string& out) {
  switch (lua_type(state_, index)) {
    case LUA_TBOOLEAN:
      out = lua_toboolean(state_, index) ? "true" : "false";
      return true;
    case LUA_TNUMBER:
      out = FormatNumber(lua_tonumber(state_, index));
      ++constants_;
      return true;
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(state_, index, &length);
      out = QuoteString(text, length);
      ++constants_;
      return true;
    }
    default:
      return false;
  }
}

bool KAMOSerializer::ChunkWriter::ReferenceText(int index, std::string& out) {
  if (!state_.HoldsTableOrUserdata(index)) return false;
  // Already recorded, unless a hook or a script changed a table since.
  uint32_t id = serializer_.AffirmLuaValue(state_, index);
  if (id == 0) return false;
  auto object = serializer_.objects_.find(id);
  out.clear();
  if (object != serializer_.objects_.end() && object->second.singleton) {
    out = object->second.className;
  } else {
    appendObjectsRef(out, id);
  }
  ++constants_;
  return true;
}

bool KAMOSerializer::ChunkWriter::TableValueText(int index, std::string& out) {
  if (ScalarText(index, out) || ReferenceText(index, out)) return true;
  if (lua_type(state_, index) == LUA_TLIGHTUSERDATA) kamo_log(nullptr, KAMOSerializer_ValueLeftOut_S, "lightuserdata");
  return false;  // functions and coroutines are left out quietly
}

bool KAMOSerializer::ChunkWriter::StateValueText(int index, int depth, std::string& out) {
  if (ScalarText(index, out)) return true;
  if (lua_type(state_, index) != LUA_TTABLE) return false;
  if (serializer_.ids_.count(lua_topointer(state_, index))) return ReferenceText(index, out);
  return InlineTableText(index, depth, out);
}

bool KAMOSerializer::ChunkWriter::InlineTableText(int index, int depth, std::string& out) {
  const void* table = lua_topointer(state_, index);
  if (std::find(inlinePath_.begin(), inlinePath_.end(), table) != inlinePath_.end()) {
    kamo_log(nullptr, KAMOSerializer_ValueLeftOut_S, "a state table that contains itself");
    return false;
  }
  if (depth >= kMaxStateDepth || !lua_checkstack(state_, 8)) {
    kamo_log(nullptr, KAMOSerializer_ValueLeftOut_S, "a state table nested too deep");
    return false;
  }
  inlinePath_.push_back(table);
  std::string entries;
  AppendStateEntries(state_.ToAbsoluteIndex(index), depth + 1, entries);
  inlinePath_.pop_back();
  out = "{" + entries + (entries.empty() ? "}" : std::string(depth, '\t') + "}");
  ++constants_;
  return true;
}

void KAMOSerializer::ChunkWriter::AppendStateEntries(int index, int depth, std::string& out) {
  index = state_.ToAbsoluteIndex(index);
  const std::string indent(depth, '\t');
  lua_pushnil(state_);
  while (lua_next(state_, index)) {
    std::string key, value;
    if (StateValueText(-2, depth, key) && StateValueText(-1, depth, value)) {
      if (out.empty()) out = "\n";
      const char* separator = lua_type(state_, -2) == LUA_TNUMBER ? " ]\t= " : " ] = ";
      out += indent + "[ " + key + separator + value + ",\n";
    }
    lua_pop(state_, 1);
  }
}

void KAMOSerializer::Clear() {
  KAMOSerializerBase::Clear();
  ids_.clear();
  objectIds_.clear();
  lastId_ = 0;
  initOrder_.clear();
  returned_.clear();
  queue_.clear();
}

uint32_t KAMOSerializer::AffirmLuaValue(KAMOLuaState& state, int index) {
  uint32_t id = Record(state, state.ToAbsoluteIndex(index));
  RecordQueued(state);
  return id;
}

uint32_t KAMOSerializer::AffirmObject(KAMOLuaObject* object) {
  if (!object) return 0;
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime || !runtime->GetMainState().IsValid()) return 0;
  KAMOScopedLuaState state = runtime->GetScopedState();
  if (object->IsSingletonObject() && !object->IsBound()) {
    // Binding a singleton would hand it to the collector, which deletes
    // what it collects; a plain handle names it as well.
    state.PushPointerUserdata(static_cast<RTTIBase*>(object));
  } else if (!object->PushUserdata(state)) {
    return 0;
  }
  return AffirmLuaValue(state, -1);
}

void KAMOSerializer::Serialize(KAMOLuaState& state, int index) {
  if (!state.HoldsTableOrUserdata(index)) return;
  if (uint32_t id = AffirmLuaValue(state, index)) returned_.push_back(id);
}

uint32_t KAMOSerializer::Record(KAMOLuaState& state, int index) {
  index = state.ToAbsoluteIndex(index);
  int type = lua_type(state, index);
  if (type != LUA_TTABLE && type != LUA_TUSERDATA) return 0;
  auto known = ids_.find(lua_topointer(state, index));
  if (known != ids_.end()) return known->second;
  if (type == LUA_TUSERDATA) return RecordObject(state, index);
  uint32_t id = ++lastId_;
  tables_[id].Assign(state, index);
  ids_[lua_topointer(state, index)] = id;
  queue_.push_back(id);
  return id;
}

uint32_t KAMOSerializer::RecordObject(KAMOLuaState& state, int index) {
  KAMOLuaObject* object = state.GetBoundObject(index, false);
  if (!object) {
    kamo_log(nullptr, KAMOSerializer_ValueLeftOut_S, "a userdata that is no engine object");
    return 0;
  }
  // A singleton may be met through several userdata; it is one object.
  if (auto known = objectIds_.find(object); known != objectIds_.end()) return known->second;
  // A singleton is written by the name of the global its class registered.
  bool singleton = object->IsSingletonObject();
  std::string className = singleton ? object->ClassName() : ReadClassName(state, index, *object);
  // The class name may come from script code, which may have recorded it.
  const void* pointer = lua_topointer(state, index);
  if (auto known = ids_.find(pointer); known != ids_.end()) return known->second;
  uint32_t id = ++lastId_;
  ObjectEntry* entry = KAMOSerializerBase::RecordObject(state, index, id);
  entry->className = className;
  entry->singleton = singleton;
  ids_[pointer] = id;
  objectIds_[object] = id;
  initOrder_.push_back(id);
  if (!entry->singleton) queue_.push_back(id);
  return id;
}

void KAMOSerializer::RecordQueued(KAMOLuaState& state) {
  int top = state.StackTop();
  while (!queue_.empty()) {
    uint32_t id = queue_.back();
    queue_.pop_back();
    if (auto object = objects_.find(id); object != objects_.end()) {
      if (object->second.object->PushMemberTable(state)) object->second.memberTableId = Record(state, -1);
    } else if (auto table = tables_.find(id); table != tables_.end() && table->second.PushTo(state)) {
      int walked = state.StackTop();
      lua_pushnil(state);
      while (lua_next(state, walked)) {
        Record(state, -2);
        Record(state, -1);
        lua_pop(state, 1);
      }
    }
    state.SetStackTop(top);
  }
}

std::string KAMOSerializer::ReadClassName(KAMOLuaState& state, int index, KAMOLuaObject& object) {
  std::string name = object.ClassName();
  int top = state.StackTop();
  lua_getfield(state, index, "getClassName");
  if (lua_isfunction(state, -1)) {
    lua_pushvalue(state, index);
    if (state.CallWithTraceback(1, 1) == 0) {
      size_t length = 0;
      const char* text = lua_type(state, -1) == LUA_TSTRING ? lua_tolstring(state, -1, &length) : "";
      name.assign(text, length);
    }
  }
  state.SetStackTop(top);
  // The name becomes code in the chunk: anything but a plain name would
  // inject text into it.
  if (!IsScriptName(name)) {
    kamo_log(nullptr, KAMOSerializer_BadClassName_SS, name.c_str(), object.ClassName());
    name = object.ClassName();
  }
  return name;
}

std::string KAMOSerializer::SerializeToString() {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime || !runtime->GetMainState().IsValid()) return "";
  KAMOScopedLuaState state = runtime->GetScopedState();
  return ChunkWriter(*this, state).Write();
}

bool KAMOSerializer::ExportToFile(const char* path) {
  if (!path || !*path) {
    kamo_log(nullptr, KAMO_CouldNotOpenFile_S, "");
    return false;
  }
  std::string text = SerializeToString();
  if (text.empty()) return false;  // logged: the previous file stays as it was
  // An existing file is replaced only by a complete new one.
  RKFileReplacer replacer;
  std::string failure;
  const auto size = static_cast<uint32_t>(text.size());
  if (!replacer.Begin(path, failure) || replacer.Stream().WriteBytes(text.data(), size) != size ||
      !replacer.Commit(failure)) {
    kamo_log(nullptr, KAMO_CouldNotOpenFile_S, path);
    if (!failure.empty()) kamo_log(nullptr, KAMOSerializer_NothingWritten_S, failure.c_str());
    return false;
  }
  return true;
}

std::string KAMOSerializer::QuoteString(const char* text, size_t length) {
  std::string out = "\"";
  out.reserve(length + 2);
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\%03u", static_cast<unsigned>(c));  // three digits: never runs on
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string KAMOSerializer::FormatNumber(double value) {
  if (std::isnan(value)) return "0/0";
  if (std::isinf(value)) return value > 0 ? "1/0" : "-1/0";
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);  // shortest exact form, no locale
  return std::string(text, result.ptr);
}

bool KAMOSerializer::IsScriptName(const std::string& name) {
  static const char* const kKeywords[] = {"and",      "break",  "do",   "else", "elseif", "end",  "false", "for",
                                          "function", "goto",   "if",   "in",   "local",  "nil",  "not",   "or",
                                          "repeat",   "return", "then", "true", "until",  "while"};
  if (name.empty() || !isAsciiLetter(name[0])) return false;
  for (char c : name) {
    if (!isAsciiLetter(c) && !isAsciiDigit(c)) return false;
  }
  for (const char* keyword : kKeywords) {
    if (name == keyword) return false;
  }
  return true;
}

void KAMOSerializer::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"serializeToFile", &_serializeToFile},
      {"serializeToString", &_serializeToString},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

void KAMOSerializer::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOSerializerBase::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"exportToFile", &_exportToFile},
      {"exportToString", &_exportToString},
      {"serialize", &_serialize},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// serializeToFile(filename, value): writes the value's chunk to the file
int KAMOSerializer::_serializeToFile(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  if (lua_type(L, 1) != LUA_TSTRING || !state.HoldsTableOrUserdata(2)) return 0;
  KAMOSerializer serializer;
  serializer.Serialize(state, 2);
  if (const char* path = state.GetPath(1, nullptr)) serializer.ExportToFile(path);
  return 0;
}

// serializeToString(value) -> the value's chunk
int KAMOSerializer::_serializeToString(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  if (!state.HoldsTableOrUserdata(1)) return 0;
  KAMOSerializer serializer;
  serializer.Serialize(state, 1);
  std::string text = serializer.SerializeToString();
  if (text.empty()) return 0;
  state.PushString(text);
  return 1;
}

// exportToFile(filename): writes the chunk of everything serialized so far
int KAMOSerializer::_exportToFile(lua_State* L) {
  KAMO_LUA_SETUP(KAMOSerializer, "US")
  if (const char* path = state.GetPath(2, "")) self->ExportToFile(path);
  return 0;
}

// exportToString() -> the chunk of everything serialized so far
int KAMOSerializer::_exportToString(lua_State* L) {
  KAMO_LUA_SETUP(KAMOSerializer, "U")
  std::string text = self->SerializeToString();
  if (text.empty()) return 0;
  state.PushString(text);
  return 1;
}

// serialize(value): the chunk will return the value, after the earlier ones
int KAMOSerializer::_serialize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOSerializer, "U")
  self->Serialize(state, 2);
  return 0;
}
