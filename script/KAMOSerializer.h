#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/KAMOLuaClass.h"
#include "script/KAMOSerializerBase.h"

// Writes a graph of script tables and engine objects as a script chunk whose
// first line is "--KAMO"; running the chunk (KAMODeserializer) rebuilds the
// graph and returns the serialized values. Every table and object is written
// once under an id, so shared and cyclic references survive.
//
// Object classes take part through their SerializeState hook: it fills the
// table on top of the stack with numbers, booleans, strings and tables, and
// refers to another object by the number AffirmObject returns (0 for none);
// DeserializeState reads that table back and resolves the numbers through
// FindObjectById.
class KAMOSerializer : public KAMOSerializerBase {
  KAMO_LUA_FACTORY_CLASS(KAMOSerializer)

 public:
  void Clear() override;
  // The class a chunk creates when it is run without a reader.
  virtual const char* GetReaderClassName() const { return "KAMODeserializer"; }

  // Records the table or engine object at index and everything reachable
  // from it (keys included); returns its id, or 0 for any other value.
  uint32_t AffirmLuaValue(KAMOLuaState& state, int index);
  // For SerializeState hooks: records a referenced object; 0 for null.
  uint32_t AffirmObject(KAMOLuaObject* object);
  // Records the value at index as one of the values the chunk returns.
  void Serialize(KAMOLuaState& state, int index);

  // The chunk, or "" after logging why it cannot be written (a chunk the
  // script engine could not load is never written).
  std::string SerializeToString();
  // Writes the chunk next to the file, then moves it into place, so a failed
  // write never leaves a cut-off file behind. Failures are logged.
  bool ExportToFile(const char* path);

  // A double-quoted script string literal that reads back as exactly the bytes.
  static std::string QuoteString(const char* text, size_t length);
  // The shortest text that reads back as exactly the number.
  static std::string FormatNumber(double value);
  // A name the chunk can use as a global: an identifier that is no keyword.
  static bool IsScriptName(const std::string& name);

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

 private:
  class ChunkWriter;

  // Records one value and queues its contents; returns its id or 0.
  uint32_t Record(KAMOLuaState& state, int index);
  uint32_t RecordObject(KAMOLuaState& state, int index);
  void RecordQueued(KAMOLuaState& state);
  std::string ReadClassName(KAMOLuaState& state, int index, KAMOLuaObject& object);

  static int _serializeToFile(lua_State* L);
  static int _serializeToString(lua_State* L);
  static int _exportToFile(lua_State* L);
  static int _exportToString(lua_State* L);
  static int _serialize(lua_State* L);

  std::unordered_map<const void*, uint32_t> ids_;  // recorded value -> id
  std::unordered_map<const KAMOLuaObject*, uint32_t> objectIds_;
  uint32_t lastId_ = 0;
  std::vector<uint32_t> initOrder_;  // objects, in recording order
  std::vector<uint32_t> returned_;   // one per Serialize call
  std::vector<uint32_t> queue_;      // recorded values whose contents are not yet recorded
};
