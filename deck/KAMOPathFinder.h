#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <unordered_set>
#include <utility>

#include "deck/KAMOPathGraph.h"
#include "deck/KAMOPathTerrainDeck.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaObject.h"
#include "script/KAMORetainedPtr.h"
#include "util/RKLeanArray.h"

// One search state: a node reached from its parent at a cost, scored by the
// cost plus the weighted estimate of the rest of the way.
struct KAMOPathState {
  uint32_t node = 0;
  KAMOPathState* parent = nullptr;
  float cost = 0.0f;
  float score = 0.0f;
  int64_t place = 0;  // its place in the open list (see KAMOPathFinder)
};

// How one component of the terrain vectors weighs into a move's cost.
struct KAMOPathWeight {
  float delta = 0.0f;  // times the component's change from the tile left to the tile entered
  float mean = 0.0f;   // times the component's mean over the two tiles
};

// A best-first search (A*) from a start node to a target node of a path
// graph. The open states (waiting to be examined) form a list: new states go
// to its head, and each examination takes the state of the lowest score, the
// one nearest the head among equals (a NaN score wins only at the head), and
// then reverses the rest of the list. That order decides between paths of
// equal cost. The list is kept as places in a fixed frame: states pushed at
// a head at the low end get ever lower places, at the high end ever higher
// ones, and a reversal only swaps the ends; indexes by place and by score
// find the head and the best state without walking the list. Nodes once
// pushed are never pushed again. A search can run whole in one FindPath call
// or a budget of examinations per call, spread over frames.
//
// Node ids are 0-based here and 1-based in scripts; for a grid graph they
// are cell addresses. With a terrain deck set, a tile can be entered only
// when its deck index has an entry whose mask meets the finder's mask, and
// left only when it has an entry (so a start cell of tile 0 is a dead end).
class KAMOPathFinder : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOPathFinder)

 public:
  KAMOPathFinder() = default;
  ~KAMOPathFinder() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // --- For the graphs ---
  // Opens node, reached from the state being expanded at stepCost.
  void PushState(uint32_t node, float stepCost, float estimate);
  // Whether node was pushed in this search.
  bool IsVisited(uint32_t node) const { return visited_.count(node) != 0; }
  // Whether a grid tile can be entered: not empty, not hidden, and with a
  // terrain deck an entry whose mask meets the finder's.
  bool CheckMask(uint32_t tile) const;
  // Whether a grid tile can be left: without a terrain deck always, with one
  // only when the deck has an entry for it.
  bool CanLeave(uint32_t tile) const;
  // The terrain part of a move's cost (0 without a terrain deck); it may be
  // negative.
  float ComputeTerrainCost(float moveCost, uint32_t fromTile, uint32_t toTile) const;
  float GetGWeight() const { return gWeight_; }
  float GetHWeight() const { return hWeight_; }
  uint32_t GetHeuristic() const { return heuristic_; }
  uint32_t GetFlags() const { return flags_; }
  uint32_t GetTargetNode() const { return target_; }

  // --- The search ---
  // Starts over between two node ids: the lists and the path emptied.
  void Init(uint32_t start, uint32_t target);
  // Examines at most budget states (any number when budget <= 0). True while
  // the search goes on; false once it has ended, with the path found or none.
  // A search without a graph, or from or to a node outside it, ends at once
  // with no path and a message.
  bool FindPath(int32_t budget);
  uint32_t GetPathSize() const { return path_.Size(); }
  // Node id at position i of the path (0 the start).
  uint32_t GetPathEntry(uint32_t i) const { return path_[i]; }
  // Examinations since Init, the target's included.
  uint64_t GetExaminedCount() const { return examined_; }

  // --- Settings ---
  void SetGraph(KAMOPathGraph* graph) { graph_.Set(*this, graph); }
  KAMOPathGraph* GetGraph() const { return graph_.Get(); }
  void SetTerrainDeck(KAMOPathTerrainDeck* deck) { terrainDeck_.Set(*this, deck); }
  KAMOPathTerrainDeck* GetTerrainDeck() const { return terrainDeck_.Get(); }
  // count weight pairs, each 0 until set.
  void ReserveTerrainWeights(uint32_t count);
  uint32_t GetTerrainWeightCount() const { return weights_.Size(); }
  // Ignored for an index outside the reserved pairs.
  void SetTerrainWeight(uint32_t index, float delta, float mean);
  void SetTerrainMask(uint32_t mask) { terrainMask_ = mask; }
  void SetHeuristic(uint32_t heuristic) { heuristic_ = heuristic; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  void SetWeight(float g, float h) {
    gWeight_ = g;
    hWeight_ = h;
  }

 private:
  // Checks the graph and the two ends, logging why no search can run.
  bool CanSearch();
  KAMOPathState* GetBestState() const;
  // Takes best off the open list; the other open states end up in reverse
  // order.
  void CloseState(KAMOPathState* best);
  void BuildPath(const KAMOPathState* state);
  void ClearStates();

  static int _findPath(lua_State* L);
  static int _getGraph(lua_State* L);
  static int _getPathEntry(lua_State* L);
  static int _getPathSize(lua_State* L);
  static int _init(lua_State* L);
  static int _reserveTerrainWeights(lua_State* L);
  static int _setFlags(lua_State* L);
  static int _setGraph(lua_State* L);
  static int _setHeuristic(lua_State* L);
  static int _setTerrainDeck(lua_State* L);
  static int _setTerrainMask(lua_State* L);
  static int _setTerrainWeight(lua_State* L);
  static int _setWeight(lua_State* L);

  KAMORetainedPtr<KAMOPathTerrainDeck> terrainDeck_;
  KAMORetainedPtr<KAMOPathGraph> graph_;
  RKLeanArray<KAMOPathWeight> weights_;
  RKLeanArray<uint32_t> path_;
  // Every state of the search; freed together.
  std::deque<KAMOPathState> states_;
  // The open states by place, and those of a number score by (score, place).
  std::map<int64_t, KAMOPathState*> openByPlace_;
  std::map<std::pair<float, int64_t>, KAMOPathState*> openByScore_;
  // Whether the list's head is at its lowest place (else at its highest),
  // and the places taken so far at each end.
  bool headAtLow_ = true;
  int64_t lowPlace_ = 0;
  int64_t highPlace_ = 0;
  // The node ids on either list, so the neighbour test need not walk them.
  std::unordered_set<uint32_t> visited_;
  uint32_t start_ = 0;
  uint32_t target_ = 0;
  KAMOPathState* current_ = nullptr;
  // Whether the search since Init has pushed its start (or found it could
  // not): only Init starts another.
  bool started_ = false;
  uint64_t examined_ = 0;
  uint32_t terrainMask_ = 0xFFFFFFFFu;
  uint32_t heuristic_ = 0;
  uint32_t flags_ = 0;
  float gWeight_ = 1.0f;
  float hWeight_ = 1.0f;
};
