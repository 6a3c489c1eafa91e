#pragma once

#include <cstdint>

#include "deck/KAMOGridSpace.h"
#include "util/RKBox.h"
#include "util/RKLeanArray.h"
#include "util/RKList.h"
#include "util/RKMetaVec.h"

class KAMOProp;
class KAMOPartitionResultBuffer;
class RKFrustum;

// The props filed in one place of a partition, in filing order. A prop lies
// in at most one cell: its own list link is the membership, and it points
// back at the cell.
class KAMOPartitionCell {
 public:
  KAMOPartitionCell() = default;
  KAMOPartitionCell(const KAMOPartitionCell&) = delete;
  KAMOPartitionCell& operator=(const KAMOPartitionCell&) = delete;
  // Every prop leaves its partition.
  ~KAMOPartitionCell();

  // Appends the prop, taking it out of its old cell; a prop already here
  // keeps its place.
  void InsertProp(KAMOProp& prop);
  // Only a prop of this cell.
  void RemoveProp(KAMOProp& prop);
  // Appends every prop, in order, behind the destination's; each gets the
  // given level.
  void MovePropsTo(KAMOPartitionCell& destination, class KAMOPartitionLevel* level);
  // Every prop leaves its partition.
  void Clear();
  void ScheduleUpdates();
  uint32_t Count() const { return props_.Count(); }

  // Each prop that passes the test (and shares a bit with a non-zero mask)
  // adds its results.
  void GatherProps(KAMOPartitionResultBuffer& buffer, uint32_t mask);
  void GatherProps(KAMOPartitionResultBuffer& buffer, const RKMetaVec3D<float>& point, uint32_t mask);
  void GatherProps(KAMOPartitionResultBuffer& buffer, const RKBox& box, uint32_t mask);
  void GatherProps(KAMOPartitionResultBuffer& buffer, const RKFrustum& frustum, uint32_t mask);
  // Keyed by where the ray enters each prop's bounds: nearer, smaller.
  void GatherProps(KAMOPartitionResultBuffer& buffer, const RKMetaVec3D<float>& origin,
                   const RKMetaVec3D<float>& direction, uint32_t mask);

 private:
  template <typename Test>
  void Gather(KAMOPartitionResultBuffer& buffer, uint32_t mask, Test test);

  RKList<KAMOProp*> props_;
};

// A wrapping grid of square cells of one size: a prop whose projected bounds
// fit the cell size is filed in the cell under their centre, so its bounds
// reach at most half a cell beyond that cell, and every query pads its region
// by half a cell. Points beyond the grid wrap back into it. A level with no
// cells takes no prop and answers no query.
class KAMOPartitionLevel {
 public:
  KAMOPartitionLevel();
  KAMOPartitionLevel(const KAMOPartitionLevel&) = delete;
  KAMOPartitionLevel& operator=(const KAMOPartitionLevel&) = delete;

  // The caller has moved every prop out first.
  void Init(float cellSize, uint32_t width, uint32_t height);
  float GetCellSize() const { return cellSize_; }
  bool HasCells() const { return cells_.Size() != 0; }
  uint32_t GetWidth() const { return static_cast<uint32_t>(grid_.GetWidth()); }
  uint32_t GetHeight() const { return static_cast<uint32_t>(grid_.GetHeight()); }
  const KAMOGridSpace& GetGridSpace() const { return grid_; }

  KAMOPartitionCell& GetCell(const KAMOProp& prop, uint32_t plane);
  void PlaceProp(KAMOProp& prop, uint32_t plane);
  void Clear();
  void MovePropsTo(KAMOPartitionCell& destination, KAMOPartitionLevel* level);

  void GatherProps(KAMOPartitionResultBuffer& buffer, const RKMetaVec3D<float>& point, uint32_t plane, uint32_t mask);
  void GatherProps(KAMOPartitionResultBuffer& buffer, const RKBox& box, uint32_t plane, uint32_t mask);
  void GatherProps(KAMOPartitionResultBuffer& buffer, const RKFrustum& frustum, uint32_t plane, uint32_t mask);
  void GatherProps(KAMOPartitionResultBuffer& buffer, const RKMetaVec3D<float>& origin,
                   const RKMetaVec3D<float>& direction, uint32_t mask);

 private:
  // The cell of a point on the partition's plane, wrapped into the grid.
  KAMOPartitionCell& CellAt(int64_t x, int64_t y);
  KAMOCellCoord CellCoordOf(float u, float v) const;
  // Calls visit on every cell of the padded range over a projected box.
  template <typename Visit>
  void VisitCells(const RKBox& box, uint32_t plane, Visit visit);

  KAMOGridSpace grid_;
  RKLeanArray<KAMOPartitionCell> cells_;
  float cellSize_ = 0.0f;
};
