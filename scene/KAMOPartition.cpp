#include "scene/KAMOPartition.h"

#include <cmath>
#include <cstdint>

#include "scene/KAMOPartitionResultBuffer.h"
#include "scene/KAMOProp.h"
#include "script/KAMOLogMgr.h"
#include "util/RKFrustum.h"

KAMOPartition::~KAMOPartition() { Clear(); }

void KAMOPartition::InsertProp(KAMOProp& prop) {
  if (prop.GetPartition() == this) return;
  // Held here before the old partition lets go, so it never drops to none.
  AcquireMember(&prop);
  if (KAMOPartition* old = prop.GetPartition()) old->RemoveProp(prop);
  AssignPriority(prop);
  prop.SetLevel(nullptr);
  empties_.InsertProp(prop);
  prop.SetPartitionPtr(this);
  prop.MarkDirty();
}

void KAMOPartition::RemoveProp(KAMOProp& prop) {
  if (prop.GetPartition() != this) return;
  if (KAMOPartitionCell* cell = prop.GetCell()) cell->RemoveProp(prop);
  prop.SetLevel(nullptr);
  prop.SetPartitionPtr(nullptr);
  // May release the prop's last reference: nothing touches it afterwards.
  ReleaseMember(&prop);
}

KAMOPartitionLevel* KAMOPartition::FindLevel(float size) {
  KAMOPartitionLevel* best = nullptr;
  for (KAMOPartitionLevel& level : levels_) {
    // A level without cells takes no prop.
    if (!level.HasCells() || !(level.GetCellSize() >= size)) continue;
    if (!best || level.GetCellSize() < best->GetCellSize()) best = &level;
  }
  return best;
}

void KAMOPartition::UpdateProp(KAMOProp& prop, uint32_t status) {
  if (prop.GetPartition() != this) return;
  prop.SetLevel(nullptr);
  if (status == KAMOProp::BOUNDS_GLOBAL) {
    globals_.InsertProp(prop);
    return;
  }
  if (status != KAMOProp::BOUNDS_OK) {
    empties_.InsertProp(prop);
    return;
  }
  float size = prop.GetWorldBounds().GetProjectedSize(plane_);
  if (!(size > 0.0f)) {
    empties_.InsertProp(prop);
  } else if (KAMOPartitionLevel* level = FindLevel(size)) {
    level->PlaceProp(prop, plane_);
    prop.SetLevel(level);
  } else {
    biggies_.InsertProp(prop);
  }
}

void KAMOPartition::AssignPriority(KAMOProp& prop) {
  if (prop.GetPriority() != KAMOProp::UNKNOWN_PRIORITY) return;
  prop.SetPriority(static_cast<int32_t>(priorityCounter_));
  priorityCounter_ = (priorityCounter_ + 1) & 0x7FFFFFFFu;
}

bool KAMOPartition::IsEmpty(KAMOProp& prop) const { return prop.GetCell() == &empties_; }

bool KAMOPartition::IsGlobal(KAMOProp& prop) const { return prop.GetCell() == &globals_; }

void KAMOPartition::Clear() {
  for (KAMOPartitionLevel& level : levels_) level.Clear();
  biggies_.Clear();
  globals_.Clear();
  empties_.Clear();
}

void KAMOPartition::PrepareRebuild() {
  for (KAMOPartitionLevel& level : levels_) level.MovePropsTo(empties_, nullptr);
  biggies_.MovePropsTo(empties_, nullptr);
  globals_.MovePropsTo(empties_, nullptr);
}

bool KAMOPartition::ReserveLevels(uint32_t count, KAMOLuaState* state) {
  if (count > MAX_LEVELS) {
    kamo_log(state, KAMOPartition_TooManyLevels_FD, static_cast<double>(count), static_cast<int>(MAX_LEVELS));
    return false;
  }
  PrepareRebuild();
  levels_.Init(count);
  empties_.ScheduleUpdates();
  return true;
}

bool KAMOPartition::SetLevel(uint32_t index, float cellSize, uint32_t width, uint32_t height, KAMOLuaState* state) {
  if (index >= levels_.Size()) {
    kamo_log(state, KAMOPartition_NoSuchLevel_FD, static_cast<double>(index) + 1.0, static_cast<int>(levels_.Size()));
    return false;
  }
  uint64_t cells = static_cast<uint64_t>(width) * height;
  if (width > INT32_MAX || height > INT32_MAX || cells > UINT32_MAX) {
    kamo_log(state, KAMOPartition_LevelRefused_FF, static_cast<double>(width), static_cast<double>(height));
    return false;
  }
  PrepareRebuild();
  KAMOPartitionLevel& level = levels_[index];
  level.Init(cellSize, width, height);
  empties_.ScheduleUpdates();
  if (cells != 0 && !level.HasCells()) {
    kamo_log(state, KAMOPartition_LevelRefused_FF, static_cast<double>(width), static_cast<double>(height));
    return false;
  }
  return true;
}

void KAMOPartition::SetPlane(uint32_t plane) {
  if (plane == plane_) return;
  PrepareRebuild();
  plane_ = plane;
  empties_.ScheduleUpdates();
}

uint32_t KAMOPartition::GatherProps(KAMOPartitionResultBuffer& buffer, const RKMetaVec3D<float>& point, uint32_t mask) {
  buffer.Reset();
  for (KAMOPartitionLevel& level : levels_) level.GatherProps(buffer, point, plane_, mask);
  biggies_.GatherProps(buffer, point, mask);
  globals_.GatherProps(buffer, mask);
  return buffer.GetCount();
}

uint32_t KAMOPartition::GatherProps(KAMOPartitionResultBuffer& buffer, RKBox box, uint32_t mask) {
  buffer.Reset();
  box.Normalize();
  for (KAMOPartitionLevel& level : levels_) level.GatherProps(buffer, box, plane_, mask);
  biggies_.GatherProps(buffer, box, mask);
  globals_.GatherProps(buffer, mask);
  return buffer.GetCount();
}

uint32_t KAMOPartition::GatherProps(KAMOPartitionResultBuffer& buffer, const RKFrustum& frustum, uint32_t mask) {
  buffer.Reset();
  for (KAMOPartitionLevel& level : levels_) level.GatherProps(buffer, frustum, plane_, mask);
  biggies_.GatherProps(buffer, frustum, mask);
  globals_.GatherProps(buffer, mask);
  return buffer.GetCount();
}

uint32_t KAMOPartition::GatherProps(KAMOPartitionResultBuffer& buffer, const RKMetaVec3D<float>& origin,
                                    const RKMetaVec3D<float>& direction, uint32_t mask) {
  buffer.Reset();
  for (KAMOPartitionLevel& level : levels_) level.GatherProps(buffer, origin, direction, mask);
  biggies_.GatherProps(buffer, origin, direction, mask);
  globals_.GatherProps(buffer, origin, direction, mask);
  return buffer.GetCount();
}

KAMOPartitionResultBuffer& KAMOPartition::GetResultBuffer() { return KAMOPartitionResultMgr::Affirm()->GetBuffer(); }

// The cell under the centre of the prop's world bounds, from its level's grid.
bool KAMOProp::GetCellRect(RKMetaRect<float>* cell, RKMetaRect<float>* grown) {
  if (!cell && !grown) return false;
  KAMOPartitionLevel* level = GetLevel();
  if (!level) {
    if (cell) cell->Init(0.0f, 0.0f, 0.0f, 0.0f);
    if (grown) grown->Init(0.0f, 0.0f, 0.0f, 0.0f);
    return false;
  }
  RKMetaVec3D<float> center;
  GetWorldBounds().GetCenter(center);
  const KAMOGridSpace& grid = level->GetGridSpace();
  KAMOCellCoord coord = grid.GetCellCoord(center.x, center.y);
  RKMetaRect<float> rect = grid.GetCellRect(coord.x, coord.y);
  if (cell) *cell = rect;
  if (grown) {
    float half = level->GetCellSize() * 0.5f;
    grown->Init(rect.xMin - half, rect.yMin - half, rect.xMax + half, rect.yMax + half);
  }
  return true;
}

// --- Script interface ---

namespace {
// The direction of a ray made a unit vector; false for one of no length.
bool normalizeDirection(RKMetaVec3D<float>& direction) {
  float length = std::sqrt(direction.Dot(direction));
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  direction.Scale(1.0f / length);
  return true;
}

// Keys and sort from the sort-mode arguments at index: mode, x, y, z and
// priority scales; the result count.
uint32_t sortResults(KAMOLuaState& state, KAMOPartitionResultBuffer& buffer, int index, uint32_t defaultMode) {
  uint32_t mode = state.GetU32(index, defaultMode);
  buffer.ComputeSortKeys(mode, state.GetFloat(index + 1, 0.0f), state.GetFloat(index + 2, 0.0f),
                         state.GetFloat(index + 3, 0.0f), state.GetFloat(index + 4, 1.0f));
  return buffer.Sort(mode);
}

RKMetaVec3D<float> vectorArgs(KAMOLuaState& state, int index) {
  return {state.GetFloat(index, 0.0f), state.GetFloat(index + 1, 0.0f), state.GetFloat(index + 2, 0.0f)};
}

int pushResults(KAMOLuaState& state, const KAMOPartitionResultBuffer& buffer) {
  buffer.PushToLua(state);
  return static_cast<int>(buffer.GetCount());
}
}  // namespace

void KAMOPartition::RegisterClassTable(KAMOLuaState& state) {
  state.SetFields({{"PLANE_XY", PLANE_XY}, {"PLANE_XZ", PLANE_XZ}, {"PLANE_YZ", PLANE_YZ}});
}

void KAMOPartition::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"clear", &_clear},
      {"insertProp", &_insertProp},
      {"propForPoint", &_propForPoint},
      {"propForRay", &_propForRay},
      {"propListForPoint", &_propListForPoint},
      {"propListForRay", &_propListForRay},
      {"propListForRect", &_propListForRect},
      {"removeProp", &_removeProp},
      {"reserveLevels", &_reserveLevels},
      {"setLevel", &_setLevel},
      {"setPlane", &_setPlane},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// clear(): every prop leaves
int KAMOPartition::_clear(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPartition, "U")
  self->Clear();
  return 0;
}

// insertProp(prop): files the prop here, out of any other partition
int KAMOPartition::_insertProp(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPartition, "UU")
  KAMOProp* prop = state.GetObject<KAMOProp>(2, true);
  if (!prop) return 0;
  self->InsertProp(*prop);
  prop->MarkDirty();
  return 0;
}

// propForPoint(x, y, z = 0, mode = SORT_PRIORITY_ASCENDING, x/y/z/priority
// scales) -> the prop under the point with the largest key (by default the
// highest priority), or nothing
int KAMOPartition::_propForPoint(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPartition, "UNNnnnnnn")
  KAMOPartitionResultBuffer& buffer = GetResultBuffer();
  if (self->GatherProps(buffer, vectorArgs(state, 2), SCRIPT_QUERY_MASK) == 0) return 0;
  buffer.Sort(0);
  buffer.ComputeSortKeys(state.GetU32(5, 3), state.GetFloat(6, 0.0f), state.GetFloat(7, 0.0f), state.GetFloat(8, 0.0f),
                         state.GetFloat(9, 1.0f));
  KAMOProp* best = buffer.FindBest();
  if (!best) return 0;
  best->PushUserdata(state);
  return 1;
}

// propForRay(origin x, y, z, direction x, y, z) -> the first prop the ray
// enters, or nothing (also for a direction of no length)
int KAMOPartition::_propForRay(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPartition, "UNNnnnn")
  RKMetaVec3D<float> direction = vectorArgs(state, 5);
  if (!normalizeDirection(direction)) return 0;
  KAMOPartitionResultBuffer& buffer = GetResultBuffer();
  if (self->GatherProps(buffer, vectorArgs(state, 2), direction, SCRIPT_QUERY_MASK) == 0) return 0;
  // Nearest first, the first of equal distances kept.
  if (buffer.Sort(KAMOPartitionResultBuffer::SORT_KEY_ASCENDING) == 0) return 0;
  KAMOProp* nearest = buffer.GetResult(0).mProp;
  nearest->PushUserdata(state);
  return 1;
}

// propListForPoint(x, y, z = 0, mode = SORT_NONE, x/y/z/priority scales) ->
// every prop under the point, sorted
int KAMOPartition::_propListForPoint(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPartition, "UNNnnnnnn")
  KAMOPartitionResultBuffer& buffer = GetResultBuffer();
  if (self->GatherProps(buffer, vectorArgs(state, 2), SCRIPT_QUERY_MASK) == 0) return 0;
  sortResults(state, buffer, 5, KAMOPartitionResultBuffer::SORT_NONE);
  return pushResults(state, buffer);
}

// propListForRay(origin x, y, z, direction x, y, z, mode = nearest first,
// x/y/z/priority scales) -> every prop the ray enters, sorted
int KAMOPartition::_propListForRay(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPartition, "UNNnnnnnnnnn")
  RKMetaVec3D<float> direction = vectorArgs(state, 5);
  if (!normalizeDirection(direction)) return 0;
  KAMOPartitionResultBuffer& buffer = GetResultBuffer();
  if (self->GatherProps(buffer, vectorArgs(state, 2), direction, SCRIPT_QUERY_MASK) == 0) return 0;
  sortResults(state, buffer, 8, KAMOPartitionResultBuffer::SORT_KEY_ASCENDING);
  return pushResults(state, buffer);
}

// propListForRect(x0, y0, x1, y1, mode = SORT_NONE, x/y/z/priority scales)
// -> every prop whose bounds meet the rectangle on z = 0, sorted
int KAMOPartition::_propListForRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPartition, "UNNNNnnnnn")
  RKBox box;
  box.min.Init(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), 0.0f);
  box.max.Init(state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f), 0.0f);
  KAMOPartitionResultBuffer& buffer = GetResultBuffer();
  if (self->GatherProps(buffer, box, SCRIPT_QUERY_MASK) == 0) return 0;
  sortResults(state, buffer, 6, KAMOPartitionResultBuffer::SORT_NONE);
  return pushResults(state, buffer);
}

// removeProp(prop): a prop of this partition leaves; the prop is scheduled
// in any case
int KAMOPartition::_removeProp(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPartition, "UU")
  KAMOProp* prop = state.GetObject<KAMOProp>(2, true);
  if (!prop) return 0;
  // Held across the removal, which may release the partition's reference.
  prop->RetainObject();
  self->RemoveProp(*prop);
  prop->MarkDirty();
  prop->ReleaseObject();
  return 0;
}

namespace {
// An unsigned 32-bit count from a script number; false for one outside
// (negative, too large, not a number).
bool countArg(KAMOLuaState& state, int index, double fallback, uint32_t& out) {
  double value = std::trunc(state.GetDouble(index, fallback));
  if (!(value >= 0.0) || value > 4294967295.0) return false;
  out = static_cast<uint32_t>(value);
  return true;
}
}  // namespace

// reserveLevels(count = 0): that many levels without cells
int KAMOPartition::_reserveLevels(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPartition, "Un")
  uint32_t count = 0;
  if (!countArg(state, 2, 0.0, count)) {
    kamo_log(&state, KAMOPartition_TooManyLevels_FD, state.GetDouble(2, 0.0), static_cast<int>(MAX_LEVELS));
    return 0;
  }
  self->ReserveLevels(count, &state);
  return 0;
}

// setLevel(index = 1, cell size = 1, width = 0, height = 0): the level's
// cells, in cells across and down
int KAMOPartition::_setLevel(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPartition, "Unnnn")
  uint32_t index = 0;
  if (!countArg(state, 2, 1.0, index) || index == 0) {
    kamo_log(&state, KAMOPartition_NoSuchLevel_FD, state.GetDouble(2, 1.0), static_cast<int>(self->GetLevelCount()));
    return 0;
  }
  uint32_t width = 0;
  uint32_t height = 0;
  if (!countArg(state, 4, 0.0, width) || !countArg(state, 5, 0.0, height)) {
    kamo_log(&state, KAMOPartition_LevelRefused_FF, state.GetDouble(4, 0.0), state.GetDouble(5, 0.0));
    return 0;
  }
  self->SetLevel(index - 1, state.GetFloat(3, 1.0f), width, height, &state);
  return 0;
}

// setPlane(plane = PLANE_XY): where levels project positions
int KAMOPartition::_setPlane(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPartition, "Un")
  self->SetPlane(state.GetU32(2, PLANE_XY));
  return 0;
}
