#pragma once

#include <cstdint>

#include "script/KAMOContextGlobals.h"
#include "script/RTTIBase.h"
#include "util/RKBox.h"
#include "util/RKLeanArray.h"
#include "util/RKMetaVec.h"

class KAMOLuaState;
class KAMOProp;

// One match of a partition query: the prop (not retained), the part of it
// the match stands for, and what the sorts read.
struct KAMOPartitionResult {
  uint32_t mKey = 0;  // gathered key (0, or a ray distance key), then the sort key
  KAMOProp* mProp = nullptr;
  uint32_t mSubPrimID = 0xFFFFFFFFu;  // the whole prop, or a grid cell's address
  int32_t mPriority = 0;
  RKMetaVec3D<float> mLoc{0.0f, 0.0f, 0.0f};
  RKBox mBounds{};
};

// The results of the last partition query of the context. Gathers reset it
// and push; the caller then computes the sort keys, sorts, and reads the
// results in order (or takes the best one) before anything gathers again.
// Storage only grows, from 512 records by doubling, so a frame's gather
// allocates nothing once the buffer has grown.
class KAMOPartitionResultBuffer {
 public:
  // Sort modes: the low 31 bits choose the key, bit 31 asks for descending
  // order (the key is made from the value times -1).
  enum SortMode : uint32_t {
    SORT_NONE = 0,
    SORT_ISO = 1,
    SORT_KEY_ASCENDING = 2,
    SORT_PRIORITY_ASCENDING = 3,
    SORT_X_ASCENDING = 4,
    SORT_Y_ASCENDING = 5,
    SORT_Z_ASCENDING = 6,
    SORT_VECTOR_ASCENDING = 7,
    SORT_FLAG_DESCENDING = 0x80000000u,
    SORT_KEY_DESCENDING = SORT_KEY_ASCENDING | SORT_FLAG_DESCENDING,
    SORT_PRIORITY_DESCENDING = SORT_PRIORITY_ASCENDING | SORT_FLAG_DESCENDING,
    SORT_X_DESCENDING = SORT_X_ASCENDING | SORT_FLAG_DESCENDING,
    SORT_Y_DESCENDING = SORT_Y_ASCENDING | SORT_FLAG_DESCENDING,
    SORT_Z_DESCENDING = SORT_Z_ASCENDING | SORT_FLAG_DESCENDING,
    SORT_VECTOR_DESCENDING = SORT_VECTOR_ASCENDING | SORT_FLAG_DESCENDING,
  };
  static constexpr uint32_t BLOCK_SIZE = 512;

  // A key whose unsigned order is the numeric order of the floats
  // (-0.0 just below +0.0).
  static uint32_t FloatKey(float f);

  void Reset();
  // The record written; null (nothing pushed) when the storage cannot grow.
  KAMOPartitionResult* PushResult(KAMOProp& prop, uint32_t key, uint32_t subPrimID, int32_t priority,
                                  const RKMetaVec3D<float>& loc, const RKBox& bounds);
  // Rewrites the keys of the gathered records by the sort mode.
  void ComputeSortKeys(uint32_t mode, float xScale, float yScale, float zScale, float priorityScale);
  // Orders the results: mode 0 keeps gather order, mode 1 sorts by box
  // precedence, any other mode by key. Returns the count.
  uint32_t Sort(uint32_t mode);
  void SortByKey();
  void SortIso();
  // The prop of the gathered record with the largest key (the first of
  // equals); null when there is none.
  KAMOProp* FindBest() const;
  // Pushes the prop of every current result, in order, and returns how many
  // values it pushed: the count, or 0 when the script stack cannot take them.
  uint32_t PushToLua(KAMOLuaState& state) const;

  uint32_t GetCount() const { return mCount; }
  uint32_t GetCapacity() const { return mMain.Size(); }
  // The current results (sorted once Sort ran): count records.
  const KAMOPartitionResult* GetResults() const { return mResults ? mResults : mMain.Data(); }
  const KAMOPartitionResult& GetResult(uint32_t i) const { return GetResults()[i]; }

 private:
  void AffirmSwap();

  RKLeanArray<KAMOPartitionResult> mMain;
  RKLeanArray<KAMOPartitionResult> mSwap;
  KAMOPartitionResult* mResults = nullptr;
  uint32_t mCount = 0;
};

// Holds the context's one result buffer; scripts never see it.
class KAMOPartitionResultMgr : public KAMOGlobalClass<KAMOPartitionResultMgr, RTTIBase> {
 public:
  const char* ClassName() const override { return "KAMOPartitionResultMgr"; }
  KAMOPartitionResultBuffer& GetBuffer() { return mBuffer; }

 private:
  KAMOPartitionResultBuffer mBuffer;
};
