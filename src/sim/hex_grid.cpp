/*
 * Answers movement questions on the battle board: which cells lie around a cell, how far a unit
 * gets, by which route, and whether a new rock would split the open cells. fill_reach is the core;
 * get_reachable_cells and find_best_approach_cell both run it on a local BoardReach and differ in
 * what they make of the result. It walks a neighbour table built at compile time, while the path
 * and split searches call neighbors_of. Nothing is remembered between calls.
 */
#include "sim/hex_grid.h"

#include <cstdlib>

namespace qdr {

std::string cell_text(Cell cell) {
  return "(" + std::to_string(cell.c) + ", " + std::to_string(cell.r) + ")";
}

// Old entries in _cells may stay, since _count hides them; _steps has to be wiped because steps_at
// reads it directly.
void BoardReach::clear() {
  _steps.fill(-1);
  _count = 0;
}

namespace {

// Board indices of every cell's neighbours, in the order of neighbors_of: the walking search visits
// each cell's neighbours by index, without building cells or testing the board's edges again.
struct NeighborIndexTable {
  // Only the first count[i] entries of a row count. The rest are 0, which is also a real cell
  // index, so loops must stop at count.
  std::array<std::array<int, 6>, HexGrid::CELL_COUNT> index{};
  std::array<int, HexGrid::CELL_COUNT> count{};
};

// Cell (0, 0) keeps only its east and south-east neighbours, giving count 2 and indices 1 and 11.
constexpr NeighborIndexTable make_neighbor_index_table() {
  NeighborIndexTable t;
  for (size_t i = 0; i < t.index.size(); ++i) {
    const Cell cell = HexGrid::cell_at(static_cast<int>(i));
    const auto& dirs = (cell.r & 1) ? HexGrid::ODD_ROW_DIRS : HexGrid::EVEN_ROW_DIRS;
    for (const Cell& d : dirs) {
      const Cell n{cell.c + d.c, cell.r + d.r};
      if (!HexGrid::is_valid(n)) continue;
      int& k = t.count[i];
      t.index[i][static_cast<size_t>(k++)] = HexGrid::index_of(n);
    }
  }
  return t;
}

constexpr NeighborIndexTable NEIGHBOR_INDEX = make_neighbor_index_table();

}  // namespace

std::vector<Cell> HexGrid::get_neighbors(Cell cell) {
  const NeighborList around = neighbors_of(cell);
  return std::vector<Cell>(around.begin(), around.end());
}

// Row parity picks the offsets, and cells off the board are dropped: (0, 1) on an odd row loses
// only its west neighbour and returns five.
NeighborList HexGrid::neighbors_of(Cell cell) {
  NeighborList out;
  const auto& dirs = (cell.r & 1) ? ODD_ROW_DIRS : EVEN_ROW_DIRS;
  for (const Cell& d : dirs) {
    Cell n{cell.c + d.c, cell.r + d.r};
    if (is_valid(n)) out.cells[static_cast<size_t>(out.count++)] = n;
  }
  return out;
}

CellSteps HexGrid::get_reachable_cells(Cell start, int move_range, bool flying, bool unblockable,
                                       const CellSet& occupied, const CellSet& obstacles) {
  BoardReach reach;
  fill_reach(reach, start, move_range, flying, unblockable, occupied, obstacles);
  return reach.to_steps();
}

// The start is never part of the reach, and a range of 0 or less leaves it empty. Flyers are
// measured by straight hex distance and listed row by row; walkers are listed in order of steps.
void HexGrid::fill_reach(BoardReach& out, Cell start, int move_range, bool flying, bool unblockable,
                         const CellSet& occupied, const CellSet& obstacles) {
  out.clear();
  if (move_range <= 0) return;
  // One test per cell instead of two.
  const CellSet closed = occupied.united(obstacles);
  if (flying) {
    for (int r = 0; r < ROWS; ++r)
      for (int c = 0; c < COLS; ++c) {
        Cell cell{c, r};
        if (cell == start || closed.has(cell)) continue;
        int d = hex_distance(start, cell);
        if (d <= move_range) out.add(cell, d);
      }
    return;
  }
  // The start may lie off the board for a caller's odd request; nothing is reachable then.
  if (!is_valid(start)) return;
  // Breadth-first over board indices; `steps` also marks the blocked cells an unblockable walk passes.
  std::array<int, CELL_COUNT> steps;
  steps.fill(-1);
  std::array<int, CELL_COUNT> queue;
  size_t head = 0, tail = 0;
  steps[static_cast<size_t>(index_of(start))] = 0;
  queue[tail++] = index_of(start);
  while (head < tail) {
    const size_t cur = static_cast<size_t>(queue[head++]);
    const int s = steps[cur];
    // A cell at full range is already in the reach but is not expanded further.
    if (s >= move_range) continue;
    for (int k = 0; k < NEIGHBOR_INDEX.count[cur]; ++k) {
      const int ni = NEIGHBOR_INDEX.index[cur][static_cast<size_t>(k)];
      if (steps[static_cast<size_t>(ni)] >= 0) continue;
      const bool blocked = closed.has_index(ni);
      // An unblockable walker gets a step count on a blocked cell and goes on from it, yet cannot
      // stop there: with range 2, an open cell behind a blocker is reached in 2 steps, the blocker
      // itself is not listed.
      if (blocked && !unblockable) continue;
      steps[static_cast<size_t>(ni)] = s + 1;
      queue[tail++] = ni;
      if (!blocked) out.add(cell_at(ni), s + 1);
    }
  }
}

// The path includes both ends, and an empty one means no route. Flyers get just start and goal,
// with no test of blocked cells.
std::vector<Cell> HexGrid::trace_path(Cell start, Cell goal, bool flying, bool unblockable, const CellSet& occupied,
                                      const CellSet& obstacles) {
  if (!is_valid(start) || !is_valid(goal)) return {};
  if (start == goal) return {start};
  if (flying) return {start, goal};
  std::array<int, CELL_COUNT> parent;
  // -2 marks a cell not seen yet and -1 the start, which ends the walk back from the goal.
  parent.fill(-2);
  std::array<Cell, CELL_COUNT + 1> queue;
  size_t head = 0, tail = 0;
  parent[index_of(start)] = -1;
  queue[tail++] = start;
  bool found = false;
  while (head < tail) {
    Cell cur = queue[head++];
    if (cur == goal) {
      found = true;
      break;
    }
    for (const Cell& n : neighbors_of(cur)) {
      int ni = index_of(n);
      if (parent[ni] != -2) continue;
      bool blocked = occupied.has(n) || obstacles.has(n);
      // A blocked goal is still let in, so a path can lead to an occupied cell.
      if (blocked && !(n == goal) && !unblockable) continue;
      parent[ni] = index_of(cur);
      queue[tail++] = n;
    }
  }
  if (!found) return {};
  std::vector<Cell> path;
  for (int i = index_of(goal); i != -1; i = parent[i]) path.push_back(cell_at(i));
  return std::vector<Cell>(path.rbegin(), path.rend());
}

// Nearest to the target wins, then fewest steps. 999 is above any step count on 77 cells, so a
// reached cell as near as the start replaces it; the start is returned when nothing reached is as
// near.
Cell HexGrid::find_best_approach_cell(Cell start, Cell target, int move_range, bool flying, bool unblockable,
                                      const CellSet& occupied, const CellSet& obstacles) {
  BoardReach reach;
  fill_reach(reach, start, move_range, flying, unblockable, occupied, obstacles);
  Cell best = start;
  int best_dist = hex_distance(start, target);
  int best_steps = 999;
  for (const auto& [cell, steps] : reach) {
    int d = hex_distance(cell, target);
    if (d < best_dist || (d == best_dist && steps < best_steps)) {
      best = cell;
      best_dist = d;
      best_steps = steps;
    }
  }
  return best;
}

// Counts the open cells, floods from the first one and compares. With (1, 0) and (0, 1) closed,
// the flood from (0, 0) reaches 1 of 75, so the answer is true.
bool HexGrid::would_disconnect_board(Cell new_rock, const CellSet& obstacles) {
  auto closed = [&](Cell c) { return c == new_rock || obstacles.has(c); };
  int open = 0;
  int seed = -1;
  for (int i = 0; i < CELL_COUNT; ++i) {
    if (closed(cell_at(i))) continue;
    if (seed < 0) seed = i;
    ++open;
  }
  // Also keeps a seed of -1 from being used as an index below.
  if (open <= 1) return false;
  std::array<bool, CELL_COUNT> seen{};
  std::array<int, CELL_COUNT> stack;
  int top = 0, reached = 1;
  seen[seed] = true;
  stack[top++] = seed;
  while (top > 0) {
    Cell cur = cell_at(stack[--top]);
    for (const Cell& n : neighbors_of(cur)) {
      int ni = index_of(n);
      if (seen[ni] || closed(n)) continue;
      // Marked when pushed, so a cell enters the stack once and the fixed array cannot overflow.
      seen[ni] = true;
      ++reached;
      stack[top++] = ni;
    }
  }
  return reached < open;
}

}  // namespace qdr
