#pragma once

#include <cstdint>

#include "deck/KAMOPathGraph.h"
#include "script/KAMOLuaClass.h"
#include "util/RKLeanArray.h"
#include "util/RKMetaVec.h"

// Free 3-D points as a path graph: neighbours are pairs set in a matrix of
// count x count flags, and step costs and estimates are straight-line
// distances. The matrix is indexed in 32 bits, so a graph holds at most
// MAX_NODES nodes.
class KAMOVecPathGraph : public KAMOPathGraph {
  KAMO_LUA_FACTORY_CLASS(KAMOVecPathGraph)

 public:
  static constexpr uint32_t MAX_NODES = 65535;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // count nodes at the origin, none neighbours. A count above MAX_NODES is
  // refused with a message and changes nothing; one beyond memory leaves the
  // graph without nodes.
  bool ReserveNodes(uint32_t count);
  uint32_t GetNodeCount() const override { return nodes_.Size(); }
  // The origin for an index outside the graph.
  RKMetaVec3D<float> GetNode(uint32_t index) const;
  // False (nothing changed) for an index outside the graph.
  bool SetNode(uint32_t index, const RKMetaVec3D<float>& point);
  bool AreNeighbors(uint32_t from, uint32_t to) const;
  // Sets both directions.
  bool SetNeighbors(uint32_t a, uint32_t b, bool value);

  void PushNeighbors(KAMOPathFinder& finder, uint32_t node) override;

 private:
  uint32_t Entry(uint32_t from, uint32_t to) const { return from * nodes_.Size() + to; }

  static int _areNeighbors(lua_State* L);
  static int _getNode(lua_State* L);
  static int _getNodeCount(lua_State* L);
  static int _reserveNodes(lua_State* L);
  static int _setNeighbors(lua_State* L);
  static int _setNode(lua_State* L);

  RKLeanArray<RKMetaVec3D<float>> nodes_;
  RKLeanArray<bool> neighbours_;
};
