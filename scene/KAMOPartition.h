#pragma once

#include <cstdint>

#include "scene/KAMOPartitionLevel.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaObject.h"
#include "util/RKBox.h"
#include "util/RKLeanArray.h"
#include "util/RKMetaVec.h"

class KAMOPartitionResultBuffer;
class KAMOProp;
class RKFrustum;

// The spatial index of props, which layers ask for the props in view and
// scripts for the props under the pointer. A prop with box bounds is filed in
// the level with the smallest cell size that fits it (the first of equal
// sizes); props without bounds, with global bounds or too big for every level
// have a cell of their own (empties, globals, biggies). A new partition has
// no levels, so its props land in biggies. The partition holds every filed
// prop as a member and hands out the draw priorities of props without one.
//
// Every query writes into the context's one result buffer, so its results
// live until the next query of any partition.
class KAMOPartition : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOPartition)

 public:
  // Where levels project positions (RKBox::GetRect's planes); any other value
  // is PLANE_XY.
  enum Plane : uint32_t { PLANE_XY = RKBox::PLANE_XY, PLANE_XZ = RKBox::PLANE_XZ, PLANE_YZ = RKBox::PLANE_YZ };
  // The most levels a partition takes.
  static constexpr uint32_t MAX_LEVELS = 0xFFFF;
  // The query mask of script queries.
  static constexpr uint32_t SCRIPT_QUERY_MASK = 0xFFFFFFFFu;

  KAMOPartition() = default;
  // Every prop leaves.
  ~KAMOPartition() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Makes this the prop's partition: held, given a priority, filed with the
  // empties until its next update computes its bounds.
  void InsertProp(KAMOProp& prop);
  // Only a prop of this partition leaves; any other is left alone.
  void RemoveProp(KAMOProp& prop);
  // Re-files a prop of this partition after its world bounds changed.
  void UpdateProp(KAMOProp& prop, uint32_t status);
  // A prop without priority takes the counter's next value (0 after
  // 0x7FFFFFFF).
  void AssignPriority(KAMOProp& prop);
  bool IsEmpty(KAMOProp& prop) const;
  bool IsGlobal(KAMOProp& prop) const;
  // Every prop leaves; the levels stay configured.
  void Clear();
  uint32_t GetPriorityCounter() const { return priorityCounter_; }
  void SetPriorityCounter(uint32_t counter) { priorityCounter_ = counter & 0x7FFFFFFFu; }

  // Configuration. Each moves every prop into empties and schedules it, so
  // it is filed again at its next update. A level index beyond the levels,
  // or a level whose cells do not fit in 32 bits, is refused (false, logged).
  bool ReserveLevels(uint32_t count, KAMOLuaState* state);
  bool SetLevel(uint32_t index, float cellSize, uint32_t width, uint32_t height, KAMOLuaState* state);
  void SetPlane(uint32_t plane);
  uint32_t GetPlane() const { return plane_; }
  uint32_t GetLevelCount() const { return levels_.Size(); }

  // Queries: the buffer is reset, then levels, biggies and globals add their
  // matches in that order; the count. Globals match every point, box and
  // frustum; rays test them like the others and key each hit by where the
  // ray enters it.
  uint32_t GatherProps(KAMOPartitionResultBuffer& buffer, const RKMetaVec3D<float>& point, uint32_t mask);
  uint32_t GatherProps(KAMOPartitionResultBuffer& buffer, RKBox box, uint32_t mask);
  uint32_t GatherProps(KAMOPartitionResultBuffer& buffer, const RKFrustum& frustum, uint32_t mask);
  uint32_t GatherProps(KAMOPartitionResultBuffer& buffer, const RKMetaVec3D<float>& origin,
                       const RKMetaVec3D<float>& direction, uint32_t mask);

  static KAMOPartitionResultBuffer& GetResultBuffer();

 private:
  // Every filed prop into empties, in order, without a level.
  void PrepareRebuild();
  // The level with the smallest cell size of at least size; null for none.
  KAMOPartitionLevel* FindLevel(float size);

  static int _clear(lua_State* L);
  static int _insertProp(lua_State* L);
  static int _propForPoint(lua_State* L);
  static int _propForRay(lua_State* L);
  static int _propListForPoint(lua_State* L);
  static int _propListForRay(lua_State* L);
  static int _propListForRect(lua_State* L);
  static int _removeProp(lua_State* L);
  static int _reserveLevels(lua_State* L);
  static int _setLevel(lua_State* L);
  static int _setPlane(lua_State* L);

  RKLeanArray<KAMOPartitionLevel> levels_;
  KAMOPartitionCell empties_;
  KAMOPartitionCell globals_;
  KAMOPartitionCell biggies_;
  uint32_t priorityCounter_ = 0;
  uint32_t plane_ = PLANE_XY;
};
