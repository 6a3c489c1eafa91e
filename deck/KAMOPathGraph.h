#pragma once

#include <cstdint>

#include "script/KAMOLuaObject.h"

class KAMOPathFinder;

// What the path finder searches: a graph tells which neighbours a node has
// and what stepping to each costs, by pushing them onto the finder. Scripts
// make the graphs derived from it (grid and vector graphs); the base itself
// has no class object.
class KAMOPathGraph : public virtual KAMOLuaObject {
 public:
  const char* ClassName() const override { return "KAMOPathGraph"; }

  // Calls the finder's PushState once for each neighbour of node that the
  // finder has not visited yet.
  virtual void PushNeighbors(KAMOPathFinder& finder, uint32_t node) = 0;
  // Node ids run from 0 to the count less 1; a search between other ids
  // finds nothing.
  virtual uint32_t GetNodeCount() const = 0;
  bool HasNode(uint32_t node) const { return node < GetNodeCount(); }
};
