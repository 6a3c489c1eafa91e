#pragma once

#include <cstdint>

#include "deck/KAMOGrid.h"
#include "deck/KAMOPathGraph.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMORetainedPtr.h"

// The cells of a grid as a path graph: node ids are cell addresses, the
// neighbours of a cell and the cost of each step follow from the grid's shape
// and cell size, passability and terrain cost from the finder's terrain deck
// and mask, and the estimate from the finder's heuristic. Cells beyond the
// edge are never neighbours, even in a repeating grid.
class KAMOGridPathGraph : public KAMOPathGraph {
  KAMO_LUA_FACTORY_CLASS(KAMOGridPathGraph)

 public:
  enum Heuristic : uint32_t { MANHATTAN_DISTANCE = 0, DIAGONAL_DISTANCE = 1, EUCLIDEAN_DISTANCE = 2 };
  // A bit of the finder's flags: only the orthogonal steps of rectangular,
  // diamond and oblique grids (hexagonal grids ignore it).
  static constexpr uint32_t NO_DIAGONALS = 1;

  // What one expansion knows about its steps.
  struct Params {
    float xStep = 0.0f;
    float yStep = 0.0f;
    float diagonalStep = 0.0f;
    float longDiagonalStep = 0.0f;
    float gWeight = 1.0f;
    float hWeight = 1.0f;
    uint32_t heuristic = MANHATTAN_DISTANCE;
  };

  ~KAMOGridPathGraph() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void SetGrid(KAMOGrid* grid) { grid_.Set(*this, grid); }
  KAMOGrid* GetGrid() const { return grid_.Get(); }

  void PushNeighbors(KAMOPathFinder& finder, uint32_t node) override;
  uint32_t GetNodeCount() const override { return grid_ ? grid_->GetTotalCells() : 0u; }

  // The step costs of a grid's shape (all 0 for an unknown shape).
  static void SetSteps(const KAMOGridSpace& grid, Params& params);
  // The estimate between two cells, before the h weight.
  static float ComputeHeuristic(const Params& params, const KAMOGridSpace& grid, KAMOCellCoord a, KAMOCellCoord b);

 private:
  void PushNeighbor(KAMOPathFinder& finder, const Params& params, KAMOCellCoord target, uint32_t fromTile, int64_t x,
                    int64_t y, float moveCost);

  static int _setGrid(lua_State* L);

  KAMORetainedPtr<KAMOGrid> grid_;
};
