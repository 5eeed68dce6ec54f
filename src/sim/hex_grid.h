#pragma once
// Geometry of the 11x7 battle board (odd rows shifted half a hex right).

#include <array>
#include <bitset>
#include <string>
#include <utility>
#include <vector>

#include "sim/cell.h"

namespace qdr {

// Presence set over the board's cells (only membership counts).
class CellSet {
 public:
  static constexpr int SIZE = 77;
  bool has(Cell cell) const;
  void add(Cell cell);
  void remove(Cell cell);
  void clear() { _bits.reset(); }
  bool empty() const { return _bits.none(); }
  size_t count() const { return _bits.count(); }

 private:
  std::bitset<SIZE> _bits;
};

// Cells with their step counts, in insertion order.
using CellSteps = std::vector<std::pair<Cell, int>>;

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
  static std::array<int, 3> offset_to_cube(Cell cell);
  static int hex_distance(Cell a, Cell b);
  static std::vector<Cell> get_neighbors(Cell cell);

  static CellSteps get_reachable_cells(Cell start, int move_range, bool flying, bool unblockable,
                                       const CellSet& occupied, const CellSet& obstacles);
  static std::vector<Cell> trace_path(Cell start, Cell goal, bool flying, bool unblockable, const CellSet& occupied,
                                      const CellSet& obstacles);
  static Cell find_best_approach_cell(Cell start, Cell target, int move_range, bool flying, bool unblockable,
                                      const CellSet& occupied, const CellSet& obstacles);
  static bool would_disconnect_board(Cell new_rock, const CellSet& obstacles);
};

}  // namespace qdr
