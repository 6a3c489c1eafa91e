#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_set>

#include "script/KAMOLuaClass.h"
#include "script/KAMOSerializerBase.h"

// The object a running serialized chunk talks to: it records the objects the
// chunk creates under their ids and hands each its member table and state.
//
// deserializeFromString and deserializeFromFile run a chunk as data, never
// as code with the script's powers:
// - source text only, between the "--KAMO" first line and the "--KAMO END"
//   last line (without which it was cut off);
// - no globals but the factory classes, whose new makes instances that show
//   no methods until the chunk has finished, and handles of the singletons;
// - no methods on strings (nor any metatable on values other than tables and
//   userdata);
// - bounds on the steps it may take (native work for it included), its time
//   and the memory it may take;
// - values that hold no functions, in what it returns, in the objects'
//   member tables and in every state it hands to initObject.
class KAMODeserializer : public KAMOSerializerBase {
  KAMO_LUA_FACTORY_CLASS(KAMODeserializer)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Runs the chunk as above and pushes the values it returns; returns their
  // count, or -1 (nothing pushed) after logging why nothing was loaded.
  static int LoadChunk(KAMOLuaState& state, const char* text, size_t length, const char* name);
  static int LoadFile(KAMOLuaState& state, const char* path);

 private:
  struct CreatedObject {
    KAMOLuaStrongRef userdata;
    KAMOLuaStrongRef interface;  // hidden from the chunk while it runs
  };

  bool HasFileHeader(const char* text, size_t length) const;
  bool HasFileTrailer(const char* text, size_t length) const;
  class LoadBounds;

  int RunChunk(KAMOLuaState& state, int self, const char* text, size_t length, const char* name, std::string& failure);
  void PushEnvironment(KAMOLuaState& state, int self);
  void PushReaderProxy(KAMOLuaState& state, int self);
  bool PushClassProxy(KAMOLuaState& state, int self, const char* name);
  static bool PushNativeClassTable(KAMOLuaState& state, const char* name);
  static KAMOLuaObject* FindSingleton(const char* name);
  void HideInterface(KAMOLuaState& state, int index);
  void RestoreInterfaces(KAMOLuaState& state);
  bool HoldsOnlyData(KAMOLuaState& state, int first, int last, bool created, std::string& failure);
  bool IsData(KAMOLuaState& state, int first, int last);

  static KAMODeserializer* SandboxReader(lua_State* L);
  static int _resolveName(lua_State* L);
  static int _sandboxNew(lua_State* L);
  static int _sandboxMethod(lua_State* L);

  static int _deserializeFromFile(lua_State* L);
  static int _deserializeFromString(lua_State* L);
  static int _initObject(lua_State* L);
  static int _registerObjectID(lua_State* L);

  std::list<CreatedObject> created_;  // a list: references must not move
  std::unordered_set<const KAMOLuaObject*> createdObjects_;
  bool sandboxed_ = false;  // a sandboxed chunk is running
};
