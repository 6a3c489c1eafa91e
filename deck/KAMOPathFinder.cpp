#include "deck/KAMOPathFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "deck/KAMODeck.h"
#include "deck/KAMOGrid.h"
#include "deck/KAMOGridPathGraph.h"
#include "deck/KAMOPathGraph.h"
#include "deck/KAMOPathTerrainDeck.h"
#include "script/KAMOLogMgr.h"

KAMOPathFinder::~KAMOPathFinder() {
  ClearStates();
  graph_.Set(*this, nullptr);
  terrainDeck_.Set(*this, nullptr);
}

void KAMOPathFinder::PushState(uint32_t node, float stepCost, float estimate) {
  states_.emplace_back();
  KAMOPathState& state = states_.back();
  state.node = node;
  state.parent = current_;
  state.cost = (current_ ? current_->cost : 0.0f) + stepCost;
  state.score = state.cost + estimate;
  state.place = headAtLow_ ? --lowPlace_ : ++highPlace_;
  openByPlace_.emplace(state.place, &state);
  if (!std::isnan(state.score)) openByScore_.emplace(std::make_pair(state.score, state.place), &state);
  visited_.insert(node);
}

bool KAMOPathFinder::CheckMask(uint32_t tile) const {
  if (tile == 0 || (tile & KAMODeck::HIDDEN_BIT)) return false;
  KAMOPathTerrainDeck* deck = terrainDeck_.Get();
  if (!deck) return true;
  // An index the deck has no entry for has mask 0: impassable.
  return (deck->GetMask(tile & KAMODeck::ITEM_MASK) & terrainMask_) != 0;
}

bool KAMOPathFinder::CanLeave(uint32_t tile) const {
  KAMOPathTerrainDeck* deck = terrainDeck_.Get();
  return !deck || deck->HasIndex(tile & KAMODeck::ITEM_MASK);
}

float KAMOPathFinder::ComputeTerrainCost(float moveCost, uint32_t fromTile, uint32_t toTile) const {
  KAMOPathTerrainDeck* deck = terrainDeck_.Get();
  if (!deck || (fromTile & KAMODeck::HIDDEN_BIT) || (toTile & KAMODeck::HIDDEN_BIT)) return 0.0f;
  const float* a = deck->GetTerrainVec(fromTile & KAMODeck::ITEM_MASK);
  const float* b = deck->GetTerrainVec(toTile & KAMODeck::ITEM_MASK);
  if (!a || !b) return 0.0f;
  const uint32_t n = std::min(deck->GetVectorSize(), weights_.Size());
  float sum = 0.0f;
  for (uint32_t i = 0; i < n; ++i) {
    const float mean = (a[i] + b[i]) * 0.5f * weights_[i].mean;
    const float delta = (b[i] - a[i]) * weights_[i].delta;
    sum = sum + moveCost * mean + moveCost * delta;
  }
  return sum;
}

void KAMOPathFinder::Init(uint32_t start, uint32_t target) {
  start_ = start;
  target_ = target;
  path_.Clear();
  ClearStates();
  started_ = false;
  examined_ = 0;
}

bool KAMOPathFinder::CanSearch() {
  const char* reason = nullptr;
  char text[96];
  KAMOPathGraph* graph = graph_.Get();
  if (!graph) {
    reason = "no graph is set";
  } else if (!graph->HasNode(start_) || !graph->HasNode(target_)) {
    std::snprintf(text, sizeof text, "the %s node is outside the graph of %u nodes",
                  graph->HasNode(start_) ? "target" : "start", graph->GetNodeCount());
    reason = text;
  }
  if (!reason) return true;
  // Script ids are 1-based; an id beyond an int shows as it wraps.
  kamo_log(nullptr, KAMOPathFinder_NoSearch_DDS, static_cast<int>(start_ + 1u), static_cast<int>(target_ + 1u), reason);
  return false;
}

bool KAMOPathFinder::FindPath(int32_t budget) {
  if (!started_) {
    started_ = true;
    if (!CanSearch()) return false;
    PushState(start_, 0.0f, 0.0f);
  }
  const bool unlimited = budget <= 0;
  while (!openByPlace_.empty()) {
    if (!unlimited && budget <= 0) break;
    KAMOPathState* best = GetBestState();
    current_ = best;
    ++examined_;
    if (best->node == target_) {
      BuildPath(best);
      return false;
    }
    CloseState(best);
    // A graph taken away in mid-search leaves the open states unexpanded.
    if (KAMOPathGraph* graph = graph_.Get()) graph->PushNeighbors(*this, best->node);
    if (!unlimited) --budget;
  }
  return !openByPlace_.empty();
}

KAMOPathState* KAMOPathFinder::GetBestState() const {
  // Walking the list from the head, a state would replace the best so far
  // only with a strictly lower score: the first state of the lowest number
  // score wins, unless the head's score is NaN, which nothing replaces.
  KAMOPathState* head = headAtLow_ ? openByPlace_.begin()->second : openByPlace_.rbegin()->second;
  if (std::isnan(head->score) || openByScore_.empty()) return head;
  if (headAtLow_) return openByScore_.begin()->second;
  const float lowest = openByScore_.begin()->first.first;
  return std::prev(openByScore_.upper_bound(std::make_pair(lowest, INT64_MAX)))->second;
}

void KAMOPathFinder::CloseState(KAMOPathState* best) {
  openByPlace_.erase(best->place);
  if (!std::isnan(best->score)) openByScore_.erase(std::make_pair(best->score, best->place));
  headAtLow_ = !headAtLow_;
}

void KAMOPathFinder::BuildPath(const KAMOPathState* state) {
  uint32_t count = 0;
  for (const KAMOPathState* s = state; s; s = s->parent) ++count;
  path_.Init(count);
  if (path_.Size() == count) {
    uint32_t i = count;
    for (const KAMOPathState* s = state; s; s = s->parent) path_[--i] = s->node;
  }
  ClearStates();
}

void KAMOPathFinder::ClearStates() {
  openByPlace_.clear();
  openByScore_.clear();
  headAtLow_ = true;
  lowPlace_ = 0;
  highPlace_ = 0;
  current_ = nullptr;
  states_.clear();
  visited_.clear();
}

void KAMOPathFinder::ReserveTerrainWeights(uint32_t count) {
  weights_.Init(count);
  std::fill(weights_.begin(), weights_.end(), KAMOPathWeight{});
}

void KAMOPathFinder::SetTerrainWeight(uint32_t index, float delta, float mean) {
  if (index >= weights_.Size()) return;
  weights_[index].delta = delta;
  weights_[index].mean = mean;
}

// --- Script methods ---

void KAMOPathFinder::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"findPath", &_findPath},
      {"getGraph", &_getGraph},
      {"getPathEntry", &_getPathEntry},
      {"getPathSize", &_getPathSize},
      {"init", &_init},
      {"reserveTerrainWeights", &_reserveTerrainWeights},
      {"setFlags", &_setFlags},
      {"setGraph", &_setGraph},
      {"setHeuristic", &_setHeuristic},
      {"setTerrainDeck", &_setTerrainDeck},
      {"setTerrainMask", &_setTerrainMask},
      {"setTerrainWeight", &_setTerrainWeight},
      {"setWeight", &_setWeight},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

namespace {

// A 1-based script node id as a 0-based one; ids outside 1..2^32 - 1 become
// an id no graph holds.
uint32_t nodeArg(KAMOLuaState& state, int index) {
  int64_t id = state.GetInt64(index, 1);
  return (id >= 1 && id <= static_cast<int64_t>(UINT32_MAX)) ? static_cast<uint32_t>(id - 1) : UINT32_MAX;
}

}  // namespace

// findPath(iterations = -1) -> true while the search goes on; at most
// iterations examinations, any number when it is not positive
int KAMOPathFinder::_findPath(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathFinder, "Un")
  state.PushBoolean(self->FindPath(state.GetInt(2, -1)));
  return 1;
}

// getGraph() -> the graph searched (for a grid, the grid graph made for it)
int KAMOPathFinder::_getGraph(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathFinder, "U")
  KAMOPathGraph* graph = self->GetGraph();
  if (!graph) return 0;
  state.PushObjectOrNil(graph);
  return 1;
}

// getPathEntry(index = 1) -> the 1-based node id at that place of the path
int KAMOPathFinder::_getPathEntry(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathFinder, "Un")
  uint32_t index = state.GetU32(2, 1) - 1u;
  if (index >= self->GetPathSize()) return 0;
  state.PushDouble(static_cast<double>(self->GetPathEntry(index)) + 1.0);
  return 1;
}

// getPathSize() -> the nodes of the path found, start and target included
int KAMOPathFinder::_getPathSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathFinder, "U")
  state.PushU32(self->GetPathSize());
  return 1;
}

// init(start = 1, target = 1): a new search between two 1-based node ids
int KAMOPathFinder::_init(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathFinder, "Unn")
  self->Init(nodeArg(state, 2), nodeArg(state, 3));
  return 0;
}

// reserveTerrainWeights(count = 0): one pair per terrain-vector component
int KAMOPathFinder::_reserveTerrainWeights(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathFinder, "Un")
  self->ReserveTerrainWeights(state.GetU32(2, 0));
  return 0;
}

// setFlags(flags = 0): KAMOGridPathGraph.NO_DIAGONALS
int KAMOPathFinder::_setFlags(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathFinder, "Un")
  self->SetFlags(state.GetU32(2, 0));
  return 0;
}

// setGraph(graph or grid): a grid is searched through a grid graph made for
// it; anything else leaves the finder without a graph
int KAMOPathFinder::_setGraph(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathFinder, "Uu")
  self->SetGraph(nullptr);
  if (KAMOGrid* grid = state.GetObject<KAMOGrid>(2, false)) {
    auto* graph = new KAMOGridPathGraph();
    graph->SetGrid(grid);
    self->SetGraph(graph);
  } else {
    self->SetGraph(state.GetObject<KAMOPathGraph>(2, false));
  }
  return 0;
}

// setHeuristic(heuristic = MANHATTAN_DISTANCE): the estimate of grid graphs
int KAMOPathFinder::_setHeuristic(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathFinder, "Un")
  self->SetHeuristic(state.GetU32(2, 0));
  return 0;
}

// setTerrainDeck(deck or nil): another object clears it, with the bad-cast
// message
int KAMOPathFinder::_setTerrainDeck(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathFinder, "Uu")
  self->SetTerrainDeck(state.GetObject<KAMOPathTerrainDeck>(2, true));
  return 0;
}

// setTerrainMask(mask = all ones)
int KAMOPathFinder::_setTerrainMask(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathFinder, "Un")
  self->SetTerrainMask(state.GetU32(2, 0xFFFFFFFFu));
  return 0;
}

// setTerrainWeight(index = 1, delta = 0, mean = 0): ignored outside the
// reserved pairs
int KAMOPathFinder::_setTerrainWeight(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathFinder, "Unnn")
  self->SetTerrainWeight(state.GetU32(2, 1) - 1u, state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f));
  return 0;
}

// setWeight(g = 1, h = 1): multiply step costs and estimates
int KAMOPathFinder::_setWeight(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathFinder, "Unn")
  self->SetWeight(state.GetFloat(2, 1.0f), state.GetFloat(3, 1.0f));
  return 0;
}
