#include "scene/KAMOPartitionResultBuffer.h"

#include <cstring>
#include <vector>

#include "scene/KAMOProp.h"
#include "script/KAMOLuaState.h"
#include "util/RKRadixSort.h"

uint32_t KAMOPartitionResultBuffer::FloatKey(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return (bits & 0x80000000u) ? ~bits : (bits ^ 0x80000000u);
}

void KAMOPartitionResultBuffer::Reset() {
  mResults = nullptr;
  mCount = 0;
}

KAMOPartitionResult* KAMOPartitionResultBuffer::PushResult(KAMOProp& prop, uint32_t key, uint32_t subPrimID,
                                                           int32_t priority, const RKMetaVec3D<float>& loc,
                                                           const RKBox& bounds) {
  const uint32_t count = mCount;
  if (mMain.Size() <= count) {
    // Doubling (512, 1024, 2048, ...) keeps a large first gather linear.
    // A size beyond the array's byte limit is refused before resizing: a
    // failed resize would drop what was gathered.
    const uint64_t capacity = count < BLOCK_SIZE ? BLOCK_SIZE : 2 * static_cast<uint64_t>(mMain.Size());
    if (capacity * sizeof(KAMOPartitionResult) > UINT32_MAX) return nullptr;
    mMain.Resize(static_cast<uint32_t>(capacity));
    if (mMain.Size() <= count) return nullptr;
  }
  KAMOPartitionResult& result = mMain[count];
  result.mKey = key;
  result.mProp = &prop;
  result.mSubPrimID = subPrimID;
  result.mPriority = priority;
  result.mLoc = loc;
  result.mBounds = bounds;
  mCount = count + 1;
  return &result;
}

void KAMOPartitionResultBuffer::ComputeSortKeys(uint32_t mode, float xScale, float yScale, float zScale,
                                                float priorityScale) {
  const bool descending = (mode & SORT_FLAG_DESCENDING) != 0;
  const float sign = descending ? -1.0f : 1.0f;
  const int32_t intSign = descending ? -1 : 1;
  KAMOPartitionResult* results = mMain.Data();
  for (uint32_t i = 0; i < mCount; ++i) {
    KAMOPartitionResult& r = results[i];
    switch (mode & ~SORT_FLAG_DESCENDING) {
      case SORT_KEY_ASCENDING:
        // Integer multiplication wraps as the 32-bit key does.
        r.mKey = r.mKey * static_cast<uint32_t>(intSign);
        break;
      case SORT_PRIORITY_ASCENDING:
        // Negated in unsigned arithmetic: INT32_MIN stays itself, as it does
        // in 32 bits, without the overflow of a signed negation.
        r.mKey = (static_cast<uint32_t>(r.mPriority) * static_cast<uint32_t>(intSign)) ^ 0x80000000u;
        break;
      case SORT_X_ASCENDING:
        r.mKey = FloatKey(r.mLoc.x * sign);
        break;
      case SORT_Y_ASCENDING:
        r.mKey = FloatKey(r.mLoc.y * sign);
        break;
      case SORT_Z_ASCENDING:
        r.mKey = FloatKey(r.mLoc.z * sign);
        break;
      case SORT_VECTOR_ASCENDING: {
        double sum = static_cast<double>(r.mLoc.x) * xScale + static_cast<double>(r.mLoc.y) * yScale +
                     static_cast<double>(r.mLoc.z) * zScale + static_cast<double>(r.mPriority) * priorityScale;
        r.mKey = FloatKey(static_cast<float>(sum) * sign);
        break;
      }
      default:  // none, iso, and modes without a key
        break;
    }
  }
}

uint32_t KAMOPartitionResultBuffer::Sort(uint32_t mode) {
  mResults = mMain.Data();
  if (mode == SORT_NONE) return mCount;
  if (mode == SORT_ISO) {
    SortIso();
  } else {
    SortByKey();
  }
  return mCount;
}

void KAMOPartitionResultBuffer::AffirmSwap() {
  if (mSwap.Size() < mMain.Size()) mSwap.Init(mMain.Size());
}

void KAMOPartitionResultBuffer::SortByKey() {
  AffirmSwap();
  if (mSwap.Size() < mCount) {  // no room to sort: gather order stands
    mResults = mMain.Data();
    return;
  }
  mResults = RadixSort32(mMain.Data(), mSwap.Data(), mCount);
}

// Each result is placed behind every placed result it lies beyond on some
// axis, and before every one that lies beyond it; results it neither follows
// nor precedes (overlapping, or beyond on different axes) wait in a pending
// list and travel with the next decided neighbour.
void KAMOPartitionResultBuffer::SortIso() {
  const uint32_t count = mCount;
  AffirmSwap();
  if (mSwap.Size() < count) {
    mResults = mMain.Data();
    return;
  }
  const KAMOPartitionResult* records = mMain.Data();
  std::vector<uint32_t> order;
  std::vector<uint32_t> after, before, pending;
  order.reserve(count);
  for (uint32_t r = 0; r < count; ++r) {
    const RKBox& rb = records[r].mBounds;
    after.clear();
    before.clear();
    pending.clear();
    for (uint32_t n : order) {
      const RKBox& nb = records[n].mBounds;
      bool isAfter = rb.min.x > nb.max.x || rb.min.y > nb.max.y || rb.min.z > nb.max.z;
      bool isBefore = nb.min.x > rb.max.x || nb.min.y > rb.max.y || nb.min.z > rb.max.z;
      if (isAfter == isBefore) {
        pending.push_back(n);
        continue;
      }
      std::vector<uint32_t>& side = isAfter ? after : before;
      side.insert(side.end(), pending.begin(), pending.end());
      side.push_back(n);
      pending.clear();
    }
    order.clear();
    order.insert(order.end(), after.begin(), after.end());
    order.push_back(r);
    order.insert(order.end(), before.begin(), before.end());
    order.insert(order.end(), pending.begin(), pending.end());
  }
  KAMOPartitionResult* sorted = mSwap.Data();
  for (uint32_t i = 0; i < count; ++i) {
    sorted[i] = records[order[i]];
    sorted[i].mKey = i;
  }
  mResults = sorted;
}

KAMOProp* KAMOPartitionResultBuffer::FindBest() const {
  if (mCount == 0) return nullptr;
  const KAMOPartitionResult* results = mMain.Data();
  const KAMOPartitionResult* best = &results[0];
  for (uint32_t i = 1; i < mCount; ++i) {
    if (results[i].mKey > best->mKey) best = &results[i];
  }
  return best->mProp;
}

uint32_t KAMOPartitionResultBuffer::PushToLua(KAMOLuaState& state) const {
  if (mCount >= INT32_MAX || !lua_checkstack(state, static_cast<int>(mCount + 1))) return 0;
  const KAMOPartitionResult* results = GetResults();
  for (uint32_t i = 0; i < mCount; ++i) {
    if (!results[i].mProp->PushUserdata(state)) state.PushNil();
  }
  return mCount;
}
