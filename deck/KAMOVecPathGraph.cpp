/*
 * Stores free 3-D nodes and a flat row-major flag matrix in which row from starts at from times
 * the node count, and feeds a path finder the unvisited neighbours of a node with distance-based
 * costs. ReserveNodes has to run first: it sizes and clears both arrays, and every other method
 * checks indices against the node count before touching the matrix. The script methods turn
 * 1-based Lua indices into 0-based ones and check them with kamo_check_index, so index 0 wraps to
 * 4294967295 and fails there.
 */
#include "deck/KAMOVecPathGraph.h"

#include <algorithm>
#include <cmath>

#include "deck/KAMOPathFinder.h"
#include "script/KAMOLogMgr.h"

namespace {

float distance(const RKMetaVec3D<float>& a, const RKMetaVec3D<float>& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  // Straight-line distance: (0,0,0) to (3,4,0) gives sqrt(25) = 5.
  const float squares = dx * dx + dy * dy + dz * dz;
  return std::sqrt(squares);
}

}  // namespace

bool KAMOVecPathGraph::ReserveNodes(uint32_t count) {
  // count * count is computed in 32 bits: 65535 squared is 4294836225 and fits, while 65536
  // squared is 2 to the 32nd and wraps to 0.
  if (count > MAX_NODES) {
    kamo_log(nullptr, KAMOVecPathGraph_NodesRefused_FS, static_cast<double>(count),
             "a neighbour matrix of count x count entries must be countable in 32 bits (at most 65535 nodes); "
             "the graph is unchanged");
    return false;
  }
  nodes_.Init(count);
  neighbours_.Init(count * count);
  // A size other than the one asked is taken as a failed allocation; both arrays are cleared
  // together so Entry never indexes a matrix sized for another count.
  if (nodes_.Size() != count || neighbours_.Size() != count * count) {
    nodes_.Clear();
    neighbours_.Clear();
    kamo_log(nullptr, KAMOVecPathGraph_NodesRefused_FS, static_cast<double>(count),
             "out of memory; the graph is left without nodes");
    return false;
  }
  for (RKMetaVec3D<float>& node : nodes_) node.Init(0.0f, 0.0f, 0.0f);
  std::fill(neighbours_.begin(), neighbours_.end(), false);
  return true;
}

RKMetaVec3D<float> KAMOVecPathGraph::GetNode(uint32_t index) const {
  // PushNeighbors relies on this fallback when the finder's target is outside the graph: its
  // estimates are then measured to the origin.
  if (index < nodes_.Size()) return nodes_[index];
  RKMetaVec3D<float> origin;
  origin.Init(0.0f, 0.0f, 0.0f);
  return origin;
}

bool KAMOVecPathGraph::SetNode(uint32_t index, const RKMetaVec3D<float>& point) {
  if (index >= nodes_.Size()) return false;
  nodes_[index] = point;
  return true;
}

bool KAMOVecPathGraph::AreNeighbors(uint32_t from, uint32_t to) const {
  // Both indices are checked before Entry, so an index outside the graph never reads past the
  // matrix.
  return from < nodes_.Size() && to < nodes_.Size() && neighbours_[Entry(from, to)];
}

bool KAMOVecPathGraph::SetNeighbors(uint32_t a, uint32_t b, bool value) {
  if (a >= nodes_.Size() || b >= nodes_.Size()) return false;
  // Writing both entries keeps the matrix symmetric, so PushNeighbors, which reads only one row,
  // finds b from a and a from b.
  neighbours_[Entry(a, b)] = value;
  neighbours_[Entry(b, a)] = value;
  return true;
}

void KAMOVecPathGraph::PushNeighbors(KAMOPathFinder& finder, uint32_t node) {
  const uint32_t count = nodes_.Size();
  if (node >= count) return;
  const RKMetaVec3D<float> current = nodes_[node];
  const RKMetaVec3D<float> target = GetNode(finder.GetTargetNode());
  // Row node of the matrix holds one flag per node, so i below is both a column and a node index.
  const bool* row = neighbours_.Data() + Entry(node, 0);
  for (uint32_t i = 0; i < count; ++i) {
    if (!row[i] || finder.IsVisited(i)) continue;
    // With both weights 1, current (0,0,0), neighbour (3,4,0) and target (3,8,0), the pushed step
    // cost is 5 and the estimate 4.
    const float estimate = distance(nodes_[i], target) * finder.GetHWeight();
    const float stepCost = distance(nodes_[i], current) * finder.GetGWeight();
    finder.PushState(i, stepCost, estimate);
  }
}

// --- Script methods ---

void KAMOVecPathGraph::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOPathGraph::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"areNeighbors", &_areNeighbors},
      {"getNode", &_getNode},
      {"getNodeCount", &_getNodeCount},
      {"reserveNodes", &_reserveNodes},
      {"setNeighbors", &_setNeighbors},
      {"setNode", &_setNode},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// areNeighbors(from = 1, to = 1) -> whether to is a neighbour of from
int KAMOVecPathGraph::_areNeighbors(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVecPathGraph, "Unn")
  uint32_t from = state.GetU32(2, 1) - 1u;
  uint32_t to = state.GetU32(3, 1) - 1u;
  // On a failed check the method returns no results to Lua.
  if (!kamo_check_index(from, self->GetNodeCount(), &state)) return 0;
  if (!kamo_check_index(to, self->GetNodeCount(), &state)) return 0;
  state.PushBoolean(self->AreNeighbors(from, to));
  return 1;
}

// getNode(index = 1) -> x, y, z
int KAMOVecPathGraph::_getNode(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVecPathGraph, "Un")
  uint32_t index = state.GetU32(2, 1) - 1u;
  if (!kamo_check_index(index, self->GetNodeCount(), &state)) return 0;
  RKMetaVec3D<float> point = self->GetNode(index);
  state.PushFloat(point.x);
  state.PushFloat(point.y);
  state.PushFloat(point.z);
  return 3;
}

// getNodeCount() -> the nodes reserved
int KAMOVecPathGraph::_getNodeCount(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVecPathGraph, "U")
  state.PushU32(self->GetNodeCount());
  return 1;
}

// reserveNodes(count = 0): count nodes at the origin, none neighbours
int KAMOVecPathGraph::_reserveNodes(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVecPathGraph, "Un")
  self->ReserveNodes(state.GetU32(2, 0));
  return 0;
}

// setNeighbors(a = 1, b = 1, value = true): both directions
int KAMOVecPathGraph::_setNeighbors(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVecPathGraph, "Unn")
  uint32_t a = state.GetU32(2, 1) - 1u;
  uint32_t b = state.GetU32(3, 1) - 1u;
  if (!kamo_check_index(a, self->GetNodeCount(), &state)) return 0;
  if (!kamo_check_index(b, self->GetNodeCount(), &state)) return 0;
  // value defaults to true, so setNeighbors(a, b) links the pair.
  self->SetNeighbors(a, b, state.GetBoolean(4, true));
  return 0;
}

// setNode(index = 1, x = 0, y = 0, z = 0)
int KAMOVecPathGraph::_setNode(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVecPathGraph, "Unnnn")
  uint32_t index = state.GetU32(2, 1) - 1u;
  if (!kamo_check_index(index, self->GetNodeCount(), &state)) return 0;
  RKMetaVec3D<float> point;
  point.Init(state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f));
  self->SetNode(index, point);
  return 0;
}
