#include "scene/KAMOPartition.h"

#include "scene/KAMOPartitionResultBuffer.h"
#include "scene/KAMOProp.h"

KAMOPartition::~KAMOPartition() = default;

void KAMOPartition::InsertProp(KAMOProp& prop) {
  if (prop.GetPartition() == this) return;
  AcquireMember(&prop);
  if (KAMOPartition* old = prop.GetPartition()) old->RemoveProp(prop);
  AssignPriority(prop);
  prop.SetPartitionPtr(this);
  prop.MarkDirty();
}

void KAMOPartition::RemoveProp(KAMOProp& prop) {
  if (prop.GetPartition() != this) return;
  prop.SetPartitionPtr(nullptr);
  prop.SetCell(nullptr);
  prop.SetLevel(nullptr);
  ReleaseMember(&prop);
}

void KAMOPartition::UpdateProp(KAMOProp& prop, uint32_t) { prop.SetLevel(nullptr); }

void KAMOPartition::AssignPriority(KAMOProp& prop) {
  if (prop.GetPriority() != KAMOProp::UNKNOWN_PRIORITY) return;
  prop.SetPriority(static_cast<int32_t>(mPriorityCounter));
  mPriorityCounter = (mPriorityCounter + 1) & 0x7FFFFFFFu;
}

bool KAMOPartition::IsEmpty(KAMOProp&) const { return false; }

bool KAMOPartition::IsGlobal(KAMOProp&) const { return false; }

KAMOPartitionResultBuffer& KAMOPartition::GetResultBuffer() { return KAMOPartitionResultMgr::Affirm()->GetBuffer(); }

// Without levels no prop lies in a level cell.
bool KAMOProp::GetCellRect(RKMetaRect<float>* cell, RKMetaRect<float>* grown) {
  if (!cell && !grown) return false;
  if (cell) cell->Init(0.0f, 0.0f, 0.0f, 0.0f);
  if (grown) grown->Init(0.0f, 0.0f, 0.0f, 0.0f);
  return false;
}
