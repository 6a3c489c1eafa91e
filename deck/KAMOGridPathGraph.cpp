/*
 * Lets a path finder walk a grid's cells, using each cell's address as its node id. PushNeighbors
 * is handed an expanded node and turns it back into a cell. It then fills a Params from the
 * finder's weights and heuristic, and from the grid's shape through SetSteps. Last, it offers each
 * neighbour offset of that shape to PushNeighbor. PushNeighbor drops cells that are off the grid,
 * masked out or already visited, and passes the weighted step cost and estimate to
 * finder.PushState. grid_ is set through SetGrid or the script method setGrid, and is cleared on
 * destruction.
 */
#include "deck/KAMOGridPathGraph.h"

#include <cmath>
#include <cstdlib>

#include "deck/KAMOPathFinder.h"

// Clears grid_ through the same Set call that SetGrid uses.
KAMOGridPathGraph::~KAMOGridPathGraph() { grid_.Set(*this, nullptr); }

void KAMOGridPathGraph::SetSteps(const KAMOGridSpace& grid, Params& params) {
  const float cw = grid.GetCellWidth();
  const float ch = grid.GetCellHeight();
  // Zeroing first means an unknown shape leaves every step 0, and every shape but oblique leaves
  // longDiagonalStep 0.
  params.xStep = params.yStep = params.diagonalStep = params.longDiagonalStep = 0.0f;
  switch (grid.GetShape()) {
    case KAMOGridSpace::RECT_SHAPE:
    case KAMOGridSpace::OBLIQUE_SHAPE: {
      params.xStep = cw;
      params.yStep = ch;
      const float squares = cw * cw + ch * ch;
      // With cw = 3 and ch = 4, the diagonal step is sqrt(9 + 16) = 5.
      params.diagonalStep = std::sqrt(squares);
      if (grid.GetShape() == KAMOGridSpace::OBLIQUE_SHAPE) {
        // The long diagonal spans two columns of a sheared row.
        const float longSquares = static_cast<float>(static_cast<double>(0.4f) * (cw * cw) + ch * ch);
        params.longDiagonalStep = std::sqrt(longSquares);
      }
      break;
    }
    case KAMOGridSpace::DIAMOND_SHAPE:
    case KAMOGridSpace::HEX_SHAPE: {
      // Rows are staggered: a cell's row neighbours lie two rows away.
      const float rowPitch = 2.0f * ch;
      params.xStep = cw;
      params.yStep = rowPitch;
      const float squares = cw * cw + rowPitch * rowPitch;
      // With cw = 2 and ch = 1: rowPitch = 2, squares = 8, and the diagonal step is 0.5 * 2.83 ≈
      // 1.41.
      params.diagonalStep = 0.5f * std::sqrt(squares);
      break;
    }
    default:
      break;
  }
}

float KAMOGridPathGraph::ComputeHeuristic(const Params& params, const KAMOGridSpace& grid, KAMOCellCoord a,
                                          KAMOCellCoord b) {
  // The subtraction is done in 64 bits, so two far-apart int32 coordinates cannot overflow before
  // llabs.
  const float dx = static_cast<float>(std::llabs(static_cast<int64_t>(b.x) - a.x));
  const float dy = static_cast<float>(std::llabs(static_cast<int64_t>(b.y) - a.y));
  switch (params.heuristic) {
    case MANHATTAN_DISTANCE:
      return params.yStep * dy + params.xStep * dx;
    case DIAGONAL_DISTANCE:
      // With dx = 5 and dy = 2, the estimate is 2 diagonal steps plus 3 x steps.
      if (dy <= dx) return dy * params.diagonalStep + (dx - dy) * params.xStep;
      return dx * params.diagonalStep + (dy - dx) * params.yStep;
    case EUCLIDEAN_DISTANCE: {
      // Between the cells' centres; odd rows of staggered shapes sit half a
      // cell to the right. The offsets cancel out.
      const float cw = grid.GetCellWidth();
      const float ch = grid.GetCellHeight();
      auto centre = [&](KAMOCellCoord c, float& x, float& y) {
        const float shift = (grid.IsStaggered() && (c.y & 1)) ? cw * 0.5f : 0.0f;
        x = static_cast<float>(c.x) * cw + shift + cw * 0.5f;
        y = static_cast<float>(c.y) * ch + ch * 0.5f;
      };
      float ax, ay, bx, by;
      centre(a, ax, ay);
      centre(b, bx, by);
      const float squares = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
      return std::sqrt(squares);
    }
    default:
      return 0.0f;
  }
}

void KAMOGridPathGraph::PushNeighbors(KAMOPathFinder& finder, uint32_t node) {
  KAMOGrid* grid = grid_.Get();
  // Without a grid, or with an address past the last cell, the node gets no neighbours.
  if (!grid || node >= grid->GetTotalCells()) return;
  const KAMOCellCoord from = grid->CellAddrToCoord(node);
  const uint32_t fromTile = grid->GetTile(from.x, from.y);
  // The finder can forbid leaving the current tile, and then nothing is pushed.
  if (!finder.CanLeave(fromTile)) return;

  Params params;
  params.gWeight = finder.GetGWeight();
  params.hWeight = finder.GetHWeight();
  params.heuristic = finder.GetHeuristic();
  // Steps are recomputed on every expansion, so they follow the grid's current shape and cell
  // size.
  SetSteps(*grid, params);
  const KAMOCellCoord target = grid->CellAddrToCoord(finder.GetTargetNode());
  const bool diagonals = (finder.GetFlags() & NO_DIAGONALS) == 0;
  const int64_t x = from.x;
  const int64_t y = from.y;
  // Column offsets of the upper and lower neighbours in staggered rows.
  const int64_t l = (y & 1) ? 0 : -1;
  const int64_t r = (y & 1) ? 1 : 0;
  auto push = [&](int64_t cx, int64_t cy, float cost) { PushNeighbor(finder, params, target, fromTile, cx, cy, cost); };

  switch (grid->GetShape()) {
    case KAMOGridSpace::RECT_SHAPE:
      push(x - 1, y, params.xStep);
      push(x + 1, y, params.xStep);
      push(x, y + 1, params.yStep);
      push(x, y - 1, params.yStep);
      // With NO_DIAGONALS set, only the four orthogonal neighbours are pushed.
      if (!diagonals) break;
      push(x - 1, y - 1, params.diagonalStep);
      push(x - 1, y + 1, params.diagonalStep);
      push(x + 1, y - 1, params.diagonalStep);
      push(x + 1, y + 1, params.diagonalStep);
      break;
    case KAMOGridSpace::DIAMOND_SHAPE:
      push(x + l, y - 1, params.diagonalStep);
      push(x + r, y - 1, params.diagonalStep);
      push(x + l, y + 1, params.diagonalStep);
      push(x + r, y + 1, params.diagonalStep);
      // With NO_DIAGONALS set, only the four neighbours in the staggered rows above and below are
      // pushed.
      if (!diagonals) break;
      push(x - 1, y, params.xStep);
      push(x + 1, y, params.xStep);
      push(x, y - 2, params.yStep);
      push(x, y + 2, params.yStep);
      break;
    case KAMOGridSpace::OBLIQUE_SHAPE:
      push(x - 1, y, params.xStep);
      push(x + 1, y, params.xStep);
      push(x - 1, y - 1, params.diagonalStep);
      push(x + 1, y + 1, params.diagonalStep);
      // With NO_DIAGONALS set, only the row neighbours and the two sheared ones are pushed.
      if (!diagonals) break;
      push(x, y - 1, params.yStep);
      push(x, y + 1, params.yStep);
      push(x - 2, y - 1, params.longDiagonalStep);
      push(x + 2, y + 1, params.longDiagonalStep);
      break;
    // Hexagonal grids always push these six cells; the NO_DIAGONALS flag is not checked here.
    case KAMOGridSpace::HEX_SHAPE:
      push(x, y - 2, params.yStep);
      push(x, y + 2, params.yStep);
      push(x + l, y - 1, params.diagonalStep);
      push(x + r, y - 1, params.diagonalStep);
      push(x + l, y + 1, params.diagonalStep);
      push(x + r, y + 1, params.diagonalStep);
      break;
    default:
      break;
  }
}

void KAMOGridPathGraph::PushNeighbor(KAMOPathFinder& finder, const Params& params, KAMOCellCoord target,
                                     uint32_t fromTile, int64_t x, int64_t y, float moveCost) {
  // Dereferenced without a check; this relies on PushNeighbors having already returned early when
  // grid_ is null.
  KAMOGrid& grid = *grid_.Get();
  if (!grid.IsValidCoord(x, y)) return;
  const uint32_t toTile = grid.GetTile(x, y);
  if (!finder.CheckMask(toTile)) return;
  const uint32_t node = grid.GetCellAddr(x, y);
  if (finder.IsVisited(node)) return;
  // Terrain cost is added to the move cost before weighting: with a move cost of 1, a terrain cost
  // of 2 and a gWeight of 1.5, the step costs 4.5.
  const float stepCost = (finder.ComputeTerrainCost(moveCost, fromTile, toTile) + moveCost) * params.gWeight;
  KAMOCellCoord cell;
  // IsValidCoord has passed, so x and y lie inside the grid and fit the int32 fields.
  cell.x = static_cast<int32_t>(x);
  cell.y = static_cast<int32_t>(y);
  const float estimate = ComputeHeuristic(params, grid, cell, target) * params.hWeight;
  finder.PushState(node, stepCost, estimate);
}

// --- Script methods ---

void KAMOGridPathGraph::RegisterClassTable(KAMOLuaState& state) {
  // Gives scripts the heuristic ids and the flag bit that the finder's settings are compared
  // against.
  state.SetFields({{"MANHATTAN_DISTANCE", MANHATTAN_DISTANCE},
                   {"DIAGONAL_DISTANCE", DIAGONAL_DISTANCE},
                   {"EUCLIDEAN_DISTANCE", EUCLIDEAN_DISTANCE},
                   {"NO_DIAGONALS", NO_DIAGONALS}});
}

void KAMOGridPathGraph::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOPathGraph::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"setGrid", &_setGrid},
      {nullptr, nullptr},
  };
  // With a null name, luaL_register puts the methods into the table on top of the stack, next to
  // those the base class added.
  luaL_register(state, nullptr, methods);
}

// setGrid(grid or nil): another object clears it, with the bad-cast message
int KAMOGridPathGraph::_setGrid(lua_State* L) {
  KAMO_LUA_SETUP(KAMOGridPathGraph, "Uu")
  self->SetGrid(state.GetObject<KAMOGrid>(2, true));
  return 0;
}
