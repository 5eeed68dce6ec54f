#include "sim/hex_grid.h"

#include <cstdlib>

namespace qdr {

std::string cell_text(Cell cell) {
  return "(" + std::to_string(cell.c) + ", " + std::to_string(cell.r) + ")";
}

bool CellSet::has(Cell cell) const { return HexGrid::is_valid(cell) && _bits.test(HexGrid::index_of(cell)); }
void CellSet::add(Cell cell) {
  if (HexGrid::is_valid(cell)) _bits.set(HexGrid::index_of(cell));
}
void CellSet::remove(Cell cell) {
  if (HexGrid::is_valid(cell)) _bits.reset(HexGrid::index_of(cell));
}

std::array<int, 3> HexGrid::offset_to_cube(Cell cell) {
  int q = cell.c - ((cell.r - (cell.r & 1)) >> 1);
  int r = cell.r;
  return {q, r, -q - r};
}

int HexGrid::hex_distance(Cell a, Cell b) {
  auto ca = offset_to_cube(a), cb = offset_to_cube(b);
  return (std::abs(ca[0] - cb[0]) + std::abs(ca[1] - cb[1]) + std::abs(ca[2] - cb[2])) / 2;
}

std::vector<Cell> HexGrid::get_neighbors(Cell cell) {
  std::vector<Cell> out;
  out.reserve(6);
  const auto& dirs = (cell.r & 1) ? ODD_ROW_DIRS : EVEN_ROW_DIRS;
  for (const Cell& d : dirs) {
    Cell n{cell.c + d.c, cell.r + d.r};
    if (is_valid(n)) out.push_back(n);
  }
  return out;
}

CellSteps HexGrid::get_reachable_cells(Cell start, int move_range, bool flying, bool unblockable,
                                       const CellSet& occupied, const CellSet& obstacles) {
  CellSteps out;
  if (move_range <= 0) return out;
  if (flying) {
    for (int r = 0; r < ROWS; ++r)
      for (int c = 0; c < COLS; ++c) {
        Cell cell{c, r};
        if (cell == start || occupied.has(cell) || obstacles.has(cell)) continue;
        int d = hex_distance(start, cell);
        if (d <= move_range) out.emplace_back(cell, d);
      }
    return out;
  }
  std::array<int, CELL_COUNT> steps;
  steps.fill(-1);
  std::array<Cell, CELL_COUNT + 1> queue;
  size_t head = 0, tail = 0;
  // The start may lie off the board for a caller's odd request; nothing is reachable then.
  if (!is_valid(start)) return out;
  steps[index_of(start)] = 0;
  queue[tail++] = start;
  while (head < tail) {
    Cell cur = queue[head++];
    int s = steps[index_of(cur)];
    if (s >= move_range) continue;
    for (const Cell& n : get_neighbors(cur)) {
      int ni = index_of(n);
      if (steps[ni] >= 0) continue;
      bool blocked = occupied.has(n) || obstacles.has(n);
      if (blocked && !unblockable) continue;
      steps[ni] = s + 1;
      queue[tail++] = n;
      if (!blocked) out.emplace_back(n, s + 1);
    }
  }
  return out;
}

std::vector<Cell> HexGrid::trace_path(Cell start, Cell goal, bool flying, bool unblockable, const CellSet& occupied,
                                      const CellSet& obstacles) {
  if (!is_valid(start) || !is_valid(goal)) return {};
  if (start == goal) return {start};
  if (flying) return {start, goal};
  std::array<int, CELL_COUNT> parent;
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
    for (const Cell& n : get_neighbors(cur)) {
      int ni = index_of(n);
      if (parent[ni] != -2) continue;
      bool blocked = occupied.has(n) || obstacles.has(n);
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

Cell HexGrid::find_best_approach_cell(Cell start, Cell target, int move_range, bool flying, bool unblockable,
                                      const CellSet& occupied, const CellSet& obstacles) {
  CellSteps reach = get_reachable_cells(start, move_range, flying, unblockable, occupied, obstacles);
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

bool HexGrid::would_disconnect_board(Cell new_rock, const CellSet& obstacles) {
  auto closed = [&](Cell c) { return c == new_rock || obstacles.has(c); };
  int open = 0;
  int seed = -1;
  for (int i = 0; i < CELL_COUNT; ++i) {
    if (closed(cell_at(i))) continue;
    if (seed < 0) seed = i;
    ++open;
  }
  if (open <= 1) return false;
  std::array<bool, CELL_COUNT> seen{};
  std::array<int, CELL_COUNT> stack;
  int top = 0, reached = 1;
  seen[seed] = true;
  stack[top++] = seed;
  while (top > 0) {
    Cell cur = cell_at(stack[--top]);
    for (const Cell& n : get_neighbors(cur)) {
      int ni = index_of(n);
      if (seen[ni] || closed(n)) continue;
      seen[ni] = true;
      ++reached;
      stack[top++] = ni;
    }
  }
  return reached < open;
}

}  // namespace qdr
