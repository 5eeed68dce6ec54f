#pragma once
// A cell of a board or of the world map: column and row.

#include <string>

namespace qdr {

struct Cell {
  int c = 0;
  int r = 0;
  constexpr bool operator==(const Cell&) const = default;
  constexpr bool operator<(const Cell& o) const { return r != o.r ? r < o.r : c < o.c; }
};

// "(c, r)": how a cell is written into logs and digests.
std::string cell_text(Cell cell);

}  // namespace qdr
