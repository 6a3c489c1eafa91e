#include "script/KAMOSerializer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaRuntime.h"
#include "util/RKVfs.h"

namespace {

// Inline state tables nest this deep at most; deeper ones are left out.
constexpr int kMaxStateDepth = 200;

std::string idText(uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", id);
  return text;
}

std::string objectsRef(uint32_t id) { return "objects [ " + idText(id) + " ]"; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Builds the chunk text. Objects' SerializeState hooks may record further
// tables and objects while it runs; everything recorded by the end is both
// declared and initialised.
class KAMOSerializer::ChunkWriter {
 public:
  ChunkWriter(KAMOSerializer& serializer, KAMOLuaState& state) : serializer_(serializer), state_(state) {}
  std::string Write();

 private:
  void WriteTableInit(uint32_t id);
  void WriteObjectInit(uint32_t id);
  std::string DeclarationsText() const;
  std::string ReturnText() const;

  // Texts of keys and values; false when the value is left out.
  bool ScalarText(int index, std::string& out) const;
  bool ReferenceText(int index, std::string& out);
  bool TableValueText(int index, std::string& out);
  bool StateValueText(int index, int depth, std::string& out);
  bool InlineTableText(int index, int depth, std::string& out);
  void AppendStateEntries(int index, int depth, std::string& out);

  KAMOSerializer& serializer_;
  KAMOLuaState& state_;
  std::string tableInits_;
  std::string objectInits_;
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

  std::string text = std::string(serializer_.GetFileHeader()) + "\n";
  text += std::string("serializer = ... or ") + serializer_.GetReaderClassName() + ".new ()\n\n";
  text += "local function init ( objects )\n\n";
  if (!serializer_.tables_.empty()) text += "\t--Initializing Tables\n\tlocal table\n\n" + tableInits_;
  text += objectInits_;
  text += "end\n\n";
  text += DeclarationsText();
  text += "init ( objects )\n";
  text += ReturnText();
  return text + "\n" + serializer_.GetFileTrailer() + "\n";
}

void KAMOSerializer::ChunkWriter::WriteTableInit(uint32_t id) {
  int top = state_.StackTop();
  serializer_.tables_[id].PushTo(state_);
  int table = top + 1;
  tableInits_ += "\ttable = " + objectsRef(id) + "\n";
  lua_pushnil(state_);
  while (lua_next(state_, table)) {
    std::string key, value;
    if (TableValueText(-2, key) && TableValueText(-1, value)) {
      const char* separator = lua_type(state_, -2) == LUA_TNUMBER ? " ]\t= " : " ] = ";
      tableInits_ += "\ttable [ " + key + separator + value + "\n";
    }
    lua_pop(state_, 1);
  }
  tableInits_ += "\n";
  state_.SetStackTop(top);
}

void KAMOSerializer::ChunkWriter::WriteObjectInit(uint32_t id) {
  ObjectEntry& entry = serializer_.objects_[id];
  std::string text = "\t--" + entry.className + "\n\tserializer:initObject (\n";
  int top = state_.StackTop();
  if (entry.singleton) {
    text += "\t\t" + entry.className + ",\n\t\tnil,\n";
  } else {
    entry.object->PushMemberTable(state_);
    std::string members;
    text += "\t\t" + objectsRef(id) + ",\n\t\t" + (ReferenceText(-1, members) ? members : "nil") + ",\n";
    state_.SetStackTop(top);
  }
  lua_newtable(state_);
  entry.object->SerializeState(state_, serializer_);
  std::string entries;
  AppendStateEntries(top + 1, 3, entries);
  text += "\t\t{" + entries + (entries.empty() ? "}\n" : "\t\t}\n");
  text += "\t)\n\n";
  state_.SetStackTop(top);
  objectInits_ += text;
}

std::string KAMOSerializer::ChunkWriter::DeclarationsText() const {
  std::string text = "--Declaring Objects\nlocal objects = {\n\n";
  if (!serializer_.tables_.empty()) {
    text += "\t--Declaring Tables\n";
    for (const auto& table : serializer_.tables_) text += "\t[ " + idText(table.first) + " ] = {},\n";
    text += "\n";
  }
  if (!serializer_.objects_.empty()) {
    text += "\t--Declaring Instances\n";
    for (const auto& [id, entry] : serializer_.objects_) {
      if (entry.singleton) continue;
      text += "\t[ " + idText(id) + " ] = serializer:registerObjectID ( " + entry.className + ".new (), " + idText(id) +
              " ),\n";
    }
    text += "\n";
  }
  return text + "}\n\n";
}

std::string KAMOSerializer::ChunkWriter::ReturnText() const {
  if (serializer_.returned_.empty()) return "";
  std::string text = "\n--Returning Tables\nreturn ";
  for (size_t i = 0; i < serializer_.returned_.size(); ++i) {
    uint32_t id = serializer_.returned_[i];
    auto object = serializer_.objects_.find(id);
    if (i > 0) text += ", ";
    text +=
        object != serializer_.objects_.end() && object->second.singleton ? object->second.className : objectsRef(id);
  }
  return text + "\n";
}

bool KAMOSerializer::ChunkWriter::ScalarText(int index, std::string& out) const {
  switch (lua_type(state_, index)) {
    case LUA_TBOOLEAN:
      out = lua_toboolean(state_, index) ? "true" : "false";
      return true;
    case LUA_TNUMBER:
      out = FormatNumber(lua_tonumber(state_, index));
      return true;
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(state_, index, &length);
      out = QuoteString(text, length);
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
  out = object != serializer_.objects_.end() && object->second.singleton ? object->second.className : objectsRef(id);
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
  std::string temporary = std::string(path) + ".tmp";
  RKVfsFile* file = rk_fopen(temporary.c_str(), "wb");
  if (!file) {
    kamo_log(nullptr, KAMO_CouldNotOpenFile_S, path);
    return false;
  }
  bool written = rk_fwrite(text.data(), 1, text.size(), file) == text.size();
  written = rk_fclose(file) == 0 && written;
  if (!written || rk_rename(temporary.c_str(), path) != 0) {
    rk_remove(temporary.c_str());
    kamo_log(nullptr, KAMO_CouldNotOpenFile_S, path);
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
  serializer.ExportToFile(lua_tostring(L, 1));
  return 0;
}

// serializeToString(value) -> the value's chunk
int KAMOSerializer::_serializeToString(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  if (!state.HoldsTableOrUserdata(1)) return 0;
  KAMOSerializer serializer;
  serializer.Serialize(state, 1);
  state.PushString(serializer.SerializeToString());
  return 1;
}

// exportToFile(filename): writes the chunk of everything serialized so far
int KAMOSerializer::_exportToFile(lua_State* L) {
  KAMO_LUA_SETUP(KAMOSerializer, "US")
  self->ExportToFile(state.GetCString(2, ""));
  return 0;
}

// exportToString() -> the chunk of everything serialized so far
int KAMOSerializer::_exportToString(lua_State* L) {
  KAMO_LUA_SETUP(KAMOSerializer, "U")
  state.PushString(self->SerializeToString());
  return 1;
}

// serialize(value): the chunk will return the value, after the earlier ones
int KAMOSerializer::_serialize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOSerializer, "U")
  self->Serialize(state, 2);
  return 0;
}
