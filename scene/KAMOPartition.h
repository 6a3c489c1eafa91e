#pragma once

#include <cstdint>

#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaObject.h"

class KAMOPartitionCell;
class KAMOPartitionLevel;
class KAMOPartitionResultBuffer;
class KAMOProp;

// The spatial index of props. Placeholder: it only keeps the props' partition
// pointers and priorities; cells, levels and queries come later.
class KAMOPartition : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOPartition)

 public:
  KAMOPartition() = default;
  ~KAMOPartition() override;

  void InsertProp(KAMOProp& prop);
  void RemoveProp(KAMOProp& prop);
  void UpdateProp(KAMOProp& prop, uint32_t status);
  void AssignPriority(KAMOProp& prop);
  bool IsEmpty(KAMOProp& prop) const;
  bool IsGlobal(KAMOProp& prop) const;
  static KAMOPartitionResultBuffer& GetResultBuffer();

 private:
  uint32_t mPriorityCounter = 0;
};
