/*
 * Stores, for one serialized graph, each recorded engine object under its id with a strong
 * reference to its script side; FindObjectById resolves ids back, giving null for 0 or unrecorded
 * ids.
 */
#include "script/KAMOSerializerBase.h"

void KAMOSerializerBase::Clear() {
  objects_.clear();
  tables_.clear();
}

KAMOLuaObject* KAMOSerializerBase::FindObjectById(uint32_t id) const {
  if (id == 0) return nullptr;
  auto found = objects_.find(id);
  return found == objects_.end() ? nullptr : found->second.object;
}

// Records nothing when the value is no bound object or the id is 0; a repeated id overwrites the
// entry's object, reference and class name.
KAMOSerializerBase::ObjectEntry* KAMOSerializerBase::RecordObject(KAMOLuaState& state, int index, uint32_t id) {
  KAMOLuaObject* object = state.GetBoundObject(index, false);
  if (!object || id == 0) return nullptr;
  ObjectEntry& entry = objects_[id];
  entry.object = object;
  entry.userdata.Assign(state, index);
  entry.className = object->ClassName();
  return &entry;
}
