#pragma once
// Geometry of the 11x7 battle board (odd rows shifted half a hex right).

#include <array>
#include <bitset>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "sim/cell.h"

namespace qdr {

// Presence set over the board's cells (only membership counts).
class CellSet {
 public:
  static constexpr int SIZE = 77;
  // Inline below: the board searches test a cell at every step.
  bool has(Cell cell) const;
  void add(Cell cell);
  void remove(Cell cell);
  // Membership by board index (0 .. SIZE-1).
  bool has_index(int index) const { return _bits.test(static_cast<size_t>(index)); }
  // The cells of both sets.
  CellSet united(const CellSet& other) const {
    CellSet u = *this;
    u._bits |= other._bits;
    return u;
  }
  void clear() { _bits.reset(); }
  bool empty() const { return _bits.none(); }
  size_t count() const { return _bits.count(); }

 private:
  std::bitset<SIZE> _bits;
};

// Cells with their step counts, in insertion order.
using CellSteps = std::vector<std::pair<Cell, int>>;

// The up to six neighbours of a cell, held in place: the board searches ask for them at every cell they
// visit, and a vector per call made allocation the largest cost of an AI battle.
struct NeighborList {
  std::array<Cell, 6> cells{};
  int count = 0;
  const Cell* begin() const { return cells.data(); }
  const Cell* end() const { return cells.data() + count; }
};

// A reach held in place: the cells in the order the search found them, with their step counts, and a
// steps table by cell for lookups. The AI asks for several reaches a turn; none of them allocates.
class BoardReach {
 public:
  static constexpr int CAPACITY = 77;
  BoardReach() { _steps.fill(-1); }
  // Steps to a reached cell, -1 for cells not in the reach (the start among them) and cells off the board.
  inline int steps_at(Cell cell) const;
  bool has(Cell cell) const { return steps_at(cell) >= 0; }
  bool empty() const { return _count == 0; }
  size_t size() const { return static_cast<size_t>(_count); }
  const std::pair<Cell, int>* begin() const { return _cells.data(); }
  const std::pair<Cell, int>* end() const { return _cells.data() + _count; }
  void clear();
  // Cells are added at most once each (the searches see to it).
  inline void add(Cell cell, int steps);
  CellSteps to_steps() const { return CellSteps(begin(), end()); }

 private:
  std::array<std::pair<Cell, int>, CAPACITY> _cells{};
  std::array<int, CAPACITY> _steps;
  int _count = 0;
};

class HexGrid {
 public:
  static constexpr int COLS = 11;
  static constexpr int ROWS = 7;
  static constexpr int CELL_COUNT = COLS * ROWS;
  // east, north-east, north-west, west, south-west, south-east
  static constexpr std::array<Cell, 6> EVEN_ROW_DIRS{{{1, 0}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}}};
  static constexpr std::array<Cell, 6> ODD_ROW_DIRS{{{1, 0}, {1, -1}, {0, -1}, {-1, 0}, {0, 1}, {1, 1}}};

  HexGrid() = delete;

  static constexpr bool is_valid(Cell cell) { return cell.c >= 0 && cell.c < COLS && cell.r >= 0 && cell.r < ROWS; }
  static constexpr int index_of(Cell cell) { return cell.r * COLS + cell.c; }
  static constexpr Cell cell_at(int index) { return Cell{index % COLS, index / COLS}; }
  static constexpr std::array<int, 3> offset_to_cube(Cell cell) {
    int q = cell.c - ((cell.r - (cell.r & 1)) >> 1);
    int r = cell.r;
    return {q, r, -q - r};
  }
  static constexpr int hex_distance(Cell a, Cell b) {
    auto ca = offset_to_cube(a), cb = offset_to_cube(b);
    return (std::abs(ca[0] - cb[0]) + std::abs(ca[1] - cb[1]) + std::abs(ca[2] - cb[2])) / 2;
  }
  static std::vector<Cell> get_neighbors(Cell cell);
  // The same cells in the same order, without allocating.
  static NeighborList neighbors_of(Cell cell);

  static CellSteps get_reachable_cells(Cell start, int move_range, bool flying, bool unblockable,
                                       const CellSet& occupied, const CellSet& obstacles);
  // The same reach, written into `out` (cleared first) without allocating.
  static void fill_reach(BoardReach& out, Cell start, int move_range, bool flying, bool unblockable,
                         const CellSet& occupied, const CellSet& obstacles);
  static std::vector<Cell> trace_path(Cell start, Cell goal, bool flying, bool unblockable, const CellSet& occupied,
                                      const CellSet& obstacles);
  static Cell find_best_approach_cell(Cell start, Cell target, int move_range, bool flying, bool unblockable,
                                      const CellSet& occupied, const CellSet& obstacles);
  static bool would_disconnect_board(Cell new_rock, const CellSet& obstacles);
};

inline bool CellSet::has(Cell cell) const { return HexGrid::is_valid(cell) && has_index(HexGrid::index_of(cell)); }
inline void CellSet::add(Cell cell) {
  if (HexGrid::is_valid(cell)) _bits.set(static_cast<size_t>(HexGrid::index_of(cell)));
}
inline void CellSet::remove(Cell cell) {
  if (HexGrid::is_valid(cell)) _bits.reset(static_cast<size_t>(HexGrid::index_of(cell)));
}

inline int BoardReach::steps_at(Cell cell) const {
  return HexGrid::is_valid(cell) ? _steps[static_cast<size_t>(HexGrid::index_of(cell))] : -1;
}
inline void BoardReach::add(Cell cell, int steps) {
  if (!HexGrid::is_valid(cell) || _count >= CAPACITY) return;
  _cells[static_cast<size_t>(_count++)] = {cell, steps};
  _steps[static_cast<size_t>(HexGrid::index_of(cell))] = steps;
}

}  // namespace qdr
