#pragma once
// Failed expectations print cells as "(c, r)". Included into every test unit by the test build.

#include <ostream>

#include "sim/cell.h"

namespace qdr {
inline void PrintTo(const Cell& cell, std::ostream* os) { *os << cell_text(cell); }
}  // namespace qdr
