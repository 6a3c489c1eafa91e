#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "script/KAMOLuaObject.h"
#include "script/KAMOLuaRef.h"

// What the serializer and the deserializer share: the objects and tables of
// one serialized graph, each under an id. Ids are small numbers from 1 up,
// handed out in recording order; 0 stands for "no object".
class KAMOSerializerBase : public virtual KAMOLuaObject {
 public:
  // The first line of every serialized chunk.
  virtual const char* GetFileHeader() const { return "--KAMO"; }
  // The last line: a chunk without it was cut off.
  virtual const char* GetFileTrailer() const { return "--KAMO END"; }
  // Forgets every recorded value, releasing the references.
  virtual void Clear();

  // The object recorded under the id, or null (always null for id 0).
  KAMOLuaObject* FindObjectById(uint32_t id) const;

 protected:
  struct ObjectEntry {
    KAMOLuaObject* object = nullptr;
    KAMOLuaStrongRef userdata;  // keeps the object's script side alive while recorded
    std::string className;
    uint32_t memberTableId = 0;
    bool singleton = false;  // written by its global name, never declared
  };

  // Records the engine object at index under the id; null when it is none.
  ObjectEntry* RecordObject(KAMOLuaState& state, int index, uint32_t id);

  // Walked in ascending id order.
  std::map<uint32_t, ObjectEntry> objects_;
  std::map<uint32_t, KAMOLuaStrongRef> tables_;
};
