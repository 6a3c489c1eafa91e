/*
 * Files props into the cells of a partition and answers queries against them. A KAMOPartitionCell
 * keeps its props in a list threaded through each prop's own link, and the prop points back at its
 * cell. A KAMOPartitionLevel owns a wrapping grid of such cells and places a prop by the projected
 * centre of its world bounds. Point, box and frustum queries visit only a neighbourhood of cells
 * padded by half a cell, while rays walk every cell. Each cell query filters props by mask, runs
 * its own test and lets each passing prop add its results to the buffer; Init clears the cells, so
 * the level must be empty first.
 */
#include "scene/KAMOPartitionLevel.h"

#include <algorithm>

#include "scene/KAMOPartitionResultBuffer.h"
#include "scene/KAMOProp.h"
#include "util/RKFrustum.h"
#include "util/RKGeometry.h"

namespace {
// A point on the partition's plane, as RKBox::GetRect projects boxes.
RKMetaVec2D<float> projectPoint(const RKMetaVec3D<float>& p, uint32_t plane) {
  // Any plane other than XZ or YZ falls to the default and projects onto XY.
  switch (plane) {
    case RKBox::PLANE_XZ:
      return {p.x, p.z};
    case RKBox::PLANE_YZ:
      return {p.z, p.y};
    default:
      return {p.x, p.y};
  }
}

bool masksMatch(uint32_t mask, const KAMOProp& prop) { return mask == 0 || (prop.GetQueryMask() & mask) != 0; }
}  // namespace

// --- Cells ---

KAMOPartitionCell::~KAMOPartitionCell() {
  Clear();
  props_.Clear();
}

void KAMOPartitionCell::InsertProp(KAMOProp& prop) {
  // Returning early keeps a prop that is already here in its place, instead of moving it to the
  // end.
  if (prop.GetCell() == this) return;
  // Removing through the old cell keeps that cell's list and the prop's back pointer in step
  // before the prop is filed here.
  if (KAMOPartitionCell* old = prop.GetCell()) old->RemoveProp(prop);
  props_.PushBack(prop.GetCellLink());
  prop.SetCell(this);
}

void KAMOPartitionCell::RemoveProp(KAMOProp& prop) {
  if (prop.GetCell() != this) return;
  props_.Remove(prop.GetCellLink());
  prop.SetCell(nullptr);
}

void KAMOPartitionCell::MovePropsTo(KAMOPartitionCell& destination, KAMOPartitionLevel* level) {
  // Moving into itself would keep refilling this list, so the loop below would never end.
  if (&destination == this) return;
  // Each PushBack removes the head, so this takes props in order: A, B moved behind C leave the
  // destination as C, A, B.
  while (KAMOProp::CellLink* link = props_.Head()) {
    KAMOProp& prop = *link->data;
    destination.props_.PushBack(*link);  // takes the link out of this list first
    prop.SetCell(&destination);
    prop.SetLevel(level);
  }
}

void KAMOPartitionCell::Clear() {
  for (KAMOProp::CellLink* link = props_.Head(); link;) {
    // The next link is read first, since the prop leaves this list during the step.
    KAMOProp::CellLink* next = link->next;
    KAMOProp* prop = link->data;
    // Leaving its partition unfiles the prop and may release its last
    // reference: it is not touched afterwards.
    if (prop->GetPartition()) {
      prop->SetPartition(nullptr);
    } else {
      // A prop with no partition is only unfiled.
      RemoveProp(*prop);
    }
    link = next;
  }
}

void KAMOPartitionCell::ScheduleUpdates() {
  for (KAMOProp::CellLink* link = props_.Head(); link; link = link->next) link->data->MarkDirty();
}

template <typename Test>
void KAMOPartitionCell::Gather(KAMOPartitionResultBuffer& buffer, uint32_t mask, Test test) {
  for (KAMOProp::CellLink* link = props_.Head(); link; link = link->next) {
    KAMOProp& prop = *link->data;
    if (!masksMatch(mask, prop)) continue;
    // Only the ray test writes the key, so every other query reports key 0.
    uint32_t key = 0;
    if (test(prop, key)) prop.AddQueryResults(buffer, key);
  }
}

void KAMOPartitionCell::GatherProps(KAMOPartitionResultBuffer& buffer, uint32_t mask) {
  Gather(buffer, mask, [](KAMOProp&, uint32_t&) { return true; });
}

void KAMOPartitionCell::GatherProps(KAMOPartitionResultBuffer& buffer, const RKMetaVec3D<float>& point, uint32_t mask) {
  Gather(buffer, mask, [&point](KAMOProp& prop, uint32_t&) {
    // The bounds test runs first, and && skips the prop's own Inside test for points outside its
    // bounds.
    return prop.GetWorldBounds().Contains(point) && prop.Inside(point.x, point.y, point.z, 0.0f);
  });
}

void KAMOPartitionCell::GatherProps(KAMOPartitionResultBuffer& buffer, const RKBox& box, uint32_t mask) {
  Gather(buffer, mask, [&box](KAMOProp& prop, uint32_t&) { return prop.GetWorldBounds().Overlap(box); });
}

void KAMOPartitionCell::GatherProps(KAMOPartitionResultBuffer& buffer, const RKFrustum& frustum, uint32_t mask) {
  Gather(buffer, mask, [&frustum](KAMOProp& prop, uint32_t&) { return !frustum.Cull(prop.GetWorldBounds()); });
}

void KAMOPartitionCell::GatherProps(KAMOPartitionResultBuffer& buffer, const RKMetaVec3D<float>& origin,
                                    const RKMetaVec3D<float>& direction, uint32_t mask) {
  Gather(buffer, mask, [&origin, &direction](KAMOProp& prop, uint32_t& key) {
    float t = 0.0f;
    // A non-zero return is a miss; on a hit t is the entry distance, and its FloatKey keeps order,
    // so t 1.5 keys below t 4.0.
    if (rk_ray_box_intersect(prop.GetWorldBounds(), origin, direction, t) != 0) return false;
    key = KAMOPartitionResultBuffer::FloatKey(t);
    return true;
  });
}

// --- Levels ---

KAMOPartitionLevel::KAMOPartitionLevel() { grid_.SetShape(KAMOGridSpace::RECT_SHAPE); }

void KAMOPartitionLevel::Init(float cellSize, uint32_t width, uint32_t height) {
  cellSize_ = cellSize;
  cells_.Clear();
  // The caller has checked that the cells fit in 32 bits; storage that
  // cannot be had leaves the level without cells.
  if (!grid_.SetSize(width, height, cellSize, cellSize, 0.0f, 0.0f, cellSize, cellSize)) {
    grid_.SetSize(0, 0, cellSize, cellSize, 0.0f, 0.0f, cellSize, cellSize);
    return;
  }
  uint64_t count = static_cast<uint64_t>(width) * height;
  // A zero width or height leaves no cells, and HasCells then turns away every prop and query.
  if (count == 0) return;
  cells_.Init(static_cast<uint32_t>(count));
  // A failed allocation shrinks the grid to match, keeping HasCells and the grid's size
  // consistent.
  if (cells_.Size() == 0) grid_.SetSize(0, 0, cellSize, cellSize, 0.0f, 0.0f, cellSize, cellSize);
}

KAMOCellCoord KAMOPartitionLevel::CellCoordOf(float u, float v) const { return grid_.GetCellCoord(u, v); }

KAMOPartitionCell& KAMOPartitionLevel::CellAt(int64_t x, int64_t y) { return cells_[grid_.GetCellAddr(x, y)]; }

KAMOPartitionCell& KAMOPartitionLevel::GetCell(const KAMOProp& prop, uint32_t plane) {
  RKMetaVec3D<float> center;
  prop.GetWorldBounds().GetCenter(center);
  RKMetaVec2D<float> p = projectPoint(center, plane);
  KAMOCellCoord c = CellCoordOf(p.x, p.y);
  return CellAt(c.x, c.y);
}

void KAMOPartitionLevel::PlaceProp(KAMOProp& prop, uint32_t plane) { GetCell(prop, plane).InsertProp(prop); }

void KAMOPartitionLevel::Clear() {
  for (KAMOPartitionCell& cell : cells_) cell.Clear();
}

void KAMOPartitionLevel::MovePropsTo(KAMOPartitionCell& destination, KAMOPartitionLevel* level) {
  for (KAMOPartitionCell& cell : cells_) cell.MovePropsTo(destination, level);
}

// The cells whose props can contain the point: the (at most) four cells
// under the square of one cell's side centred on it.
void KAMOPartitionLevel::GatherProps(KAMOPartitionResultBuffer& buffer, const RKMetaVec3D<float>& point, uint32_t plane,
                                     uint32_t mask) {
  if (!HasCells()) return;
  RKMetaVec2D<float> p = projectPoint(point, plane);
  float half = cellSize_ * 0.5f;
  // The cell under the top-left corner of the one-cell square around the point; the loop steps
  // right in x and down in y from it.
  KAMOCellCoord c = CellCoordOf(p.x - half, p.y + half);
  // A grid one cell wide or high visits that row or column once, because wrapping would revisit
  // the same cell and report its props twice.
  int64_t columns = GetWidth() >= 2 ? 2 : 1;
  int64_t rows = GetHeight() >= 2 ? 2 : 1;
  for (int64_t j = 0; j < rows; ++j) {
    for (int64_t i = 0; i < columns; ++i) CellAt(c.x + i, c.y - j).GatherProps(buffer, point, mask);
  }
}

template <typename Visit>
void KAMOPartitionLevel::VisitCells(const RKBox& box, uint32_t plane, Visit visit) {
  if (!HasCells()) return;
  RKMetaRect<float> r;
  box.GetRect(r, plane);
  float half = cellSize_ * 0.5f;
  // Each side is padded by half a cell, because a prop's bounds reach at most that far beyond the
  // cell it is filed in.
  KAMOCellCoord c0 = CellCoordOf(r.xMin - half, r.yMin - half);
  KAMOCellCoord c1 = CellCoordOf(r.xMax + half, r.yMax + half);
  // Capped at the grid, so no cell is visited twice.
  int64_t nx = std::min<int64_t>(int64_t(c1.x) - c0.x + 1, GetWidth());
  int64_t ny = std::min<int64_t>(int64_t(c1.y) - c0.y + 1, GetHeight());
  for (int64_t y = 0; y < ny; ++y) {
    for (int64_t x = 0; x < nx; ++x) visit(CellAt(c0.x + x, c0.y + y));
  }
}

void KAMOPartitionLevel::GatherProps(KAMOPartitionResultBuffer& buffer, const RKBox& box, uint32_t plane,
                                     uint32_t mask) {
  VisitCells(box, plane, [&](KAMOPartitionCell& cell) { cell.GatherProps(buffer, box, mask); });
}

void KAMOPartitionLevel::GatherProps(KAMOPartitionResultBuffer& buffer, const RKFrustum& frustum, uint32_t plane,
                                     uint32_t mask) {
  // Cells are chosen from the frustum's bounding box, and each cell then runs the frustum's own
  // cull on each prop.
  VisitCells(frustum.box, plane, [&](KAMOPartitionCell& cell) { cell.GatherProps(buffer, frustum, mask); });
}

// Rays are not pruned by cells.
void KAMOPartitionLevel::GatherProps(KAMOPartitionResultBuffer& buffer, const RKMetaVec3D<float>& origin,
                                     const RKMetaVec3D<float>& direction, uint32_t mask) {
  // Every cell is visited, so the cost grows with the level's cell count and not with the ray's
  // length.
  for (KAMOPartitionCell& cell : cells_) cell.GatherProps(buffer, origin, direction, mask);
}
