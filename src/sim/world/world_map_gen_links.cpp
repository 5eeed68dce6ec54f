// Ferries across the river mouth and the channel, portals between frontier anchors.

#include <algorithm>
#include <limits>

#include "sim/world/map_object_builders.h"
#include "sim/world/world_map_gen.h"

namespace qdr {

namespace {

// Places the paired travel objects of the map: ferries at the river mouth and, on the dual
// continent template, across the channel, then portals near fixed anchor points. Each placer looks
// for two free, reachable cells far enough from the castles and hands them to _add_travel_pair
// only when both ends are found. Finished pairs go into the shared object map at once, so later
// searches see those cells as taken.
bool far_from_castles(Cell c, const std::vector<Cell>& castles, double min_dist) {
  for (Cell k : castles) {
    if (WorldMapGen::_dist(c, k) <= min_dist) return false;
  }
  return true;
}

CellMask reach_mask(const std::vector<Cell>& reachable, int width, int height) {
  // A mask makes the later reachability test a single lookup. Cells outside the map are dropped,
  // since they would index past it.
  CellMask m(static_cast<size_t>(width) * height, 0);
  for (Cell c : reachable) {
    if (WorldMapGen::in_map(c, width, height)) m[c.r * width + c.c] = 1;
  }
  return m;
}

}  // namespace

int WorldMapGen::_min_castle_manhattan(Cell cell, const std::vector<Cell>& castles) {
  // Also the answer when there are no castles, which passes the minimum distance asked for
  // portals. The differences are taken in 64 bits so that extreme coordinates cannot overflow.
  int best = 9999;
  for (Cell k : castles) {
    int64_t d = std::abs(static_cast<int64_t>(cell.c) - k.c) + std::abs(static_cast<int64_t>(cell.r) - k.r);
    best = static_cast<int>(std::min<int64_t>(best, d));
  }
  return best;
}

void WorldMapGen::_add_travel_pair(MapObjects& objects, Cell a, Cell b, std::string_view type,
                                   std::string_view name_key) {
  // Both ends are written with their cells swapped, so each names the other as its far side.
  objects.set(a, map_objects::travel_end(a, b, type, name_key));
  objects.set(b, map_objects::travel_end(b, a, type, name_key));
}

void WorldMapGen::_place_ferry(const std::vector<int>& biomes, MapObjects& objects, const std::vector<Cell>& castles,
                               int width, int height, const std::vector<Cell>& reachable,
                               std::string_view template_id, double home_radius) {
  if (!grid_ok(biomes, width, height)) return;
  const CellMask reach = reach_mask(reachable, width, height);
  auto bio = [&](int x, int y) { return biomes[static_cast<size_t>(y) * width + x]; };
  const double min_dist = home_radius + 1.2;

  // The river mouth: the first column from the west whose bottom cell is water.
  int mouth = -1;
  for (int x = 0; x < width; ++x) {
    if (bio(x, height - 1) & WATER_BIOME_FLAG) {
      mouth = x;
      break;
    }
  }
  if (mouth >= 0) {
    Cell docks[2];
    bool found[2] = {false, false};
    const int dirs[2] = {-1, 1};
    for (int side = 0; side < 2; ++side) {
      // Offsets are tried in order of preference, not of distance. With the mouth at column 10 the
      // west side tries columns 7, 6, 8, 5 and 4.
      for (int off : {3, 4, 2, 5, 6}) {
        const int x = mouth + dirs[side] * off;
        if (x < 1 || x > width - 2) continue;
        int y = height - 1;
        while (y >= height - 3 && y >= 0 && (bio(x, y) & OCEAN_BIOME_FLAG)) --y;
        // The climb over ocean covers at most three rows. If the bottom cell is not ocean, y has
        // not moved and the column is refused, so a dock stands right above the ocean: at height
        // 28 with ocean in rows 27 and 26 it lands on row 25.
        if (y < 0 || y >= height - 1) continue;
        Cell c{x, y};
        if (!reach[y * width + x] || objects.contains(c) || !far_from_castles(c, castles, min_dist)) continue;
        docks[side] = c;
        found[side] = true;
        break;
      }
      if (!found[side]) break;
    }
    if (found[0] && found[1]) _add_travel_pair(objects, docks[0], docks[1], "FERRY", "UI_FERRY_DOCK");
  }

  if (template_id != TEMPLATE_DUAL_CONTINENT) return;
  // At height 28 this is 6.16, cut to row 6. The floor of 2 can pass the end of a very low map,
  // which the check below catches.
  const int row = std::max(2, static_cast<int>(height * 0.22));
  const int col = width / 2;
  if (row >= height) return;
  Cell docks[2];
  bool found[2] = {false, false};
  const int dirs[2] = {-1, 1};
  for (int side = 0; side < 2; ++side) {
    for (int off : {2, 3, 4, 5}) {
      const int x = col + dirs[side] * off;
      if (x < 2 || x > width - 3) continue;
      Cell c{x, row};
      if (!reach[row * width + x] || objects.contains(c)) continue;
      if (bio(x, row) & (WATER_BIOME_FLAG | OCEAN_BIOME_FLAG)) continue;
      if (!far_from_castles(c, castles, min_dist)) continue;
      docks[side] = c;
      found[side] = true;
      break;
    }
    if (!found[side]) return;
  }
  _add_travel_pair(objects, docks[0], docks[1], "FERRY", "UI_FERRY_DOCK");
}

std::vector<std::pair<Cell, Cell>> WorldMapGen::_portal_anchor_pairs(int width, int height,
                                                                     std::string_view template_id, bool large) {
  auto at = [](double x, double y) { return Cell{static_cast<int>(x), static_cast<int>(y)}; };
  std::vector<std::pair<Cell, Cell>> pairs;
  // Anchors are fractions of the map cut to whole cells: at 36 by 28 this pair is (9, 7) and (26,
  // 19).
  pairs.push_back({at(width * 0.27, height * 0.28), at(width * 0.73, height * 0.7)});
  if (template_id == TEMPLATE_DUAL_CONTINENT || large)
    pairs.push_back({at(width * 0.27, height * 0.72), at(width * 0.73, height * 0.28)});
  if (is_large_map(width, height)) pairs.push_back({at(width * 0.5, height * 0.18), at(width * 0.5, height * 0.82)});
  if (is_epic_map(width, height)) pairs.push_back({at(width * 0.18, height * 0.5), at(width * 0.82, height * 0.5)});
  return pairs;
}

void WorldMapGen::_place_portals(const std::vector<int>& biomes, MapObjects& objects,
                                 const std::vector<Cell>& castles, int width, int height,
                                 const std::vector<Cell>& reachable, std::string_view template_id, bool large,
                                 double home_radius) {
  if (!grid_ok(biomes, width, height)) return;
  const int min_manhattan = large ? 7 : 6;
  const double min_dist = home_radius + 1.5;
  const auto pairs = _portal_anchor_pairs(width, height, template_id, large);

  // A bound on the squared distance from the anchor. At 36 by 28 it is 42, so a cell 6 across and
  // 2 down (40) qualifies and one 6 across and 3 down (45) does not.
  const int64_t bound0 = std::max(42, std::max(width, height));
  for (const auto& [a0, a1] : pairs) {
    Cell ends[2];
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
      const Cell anchor = k == 0 ? a0 : a1;
      int64_t bound = bound0;
      bool found = false;
      for (Cell c : reachable) {
        if (!in_map(c, width, height)) continue;
        const int64_t dx = static_cast<int64_t>(c.c) - anchor.c;
        const int64_t dy = static_cast<int64_t>(c.r) - anchor.r;
        const int64_t d2 = dx * dx + dy * dy;
        if (d2 >= bound) continue;
        if (biomes[static_cast<size_t>(c.r) * width + c.c] & (WATER_BIOME_FLAG | OCEAN_BIOME_FLAG)) continue;
        // The first end is not in the objects yet, so the second search has to refuse it by
        // itself.
        if (objects.contains(c) || (k == 1 && c == ends[0])) continue;
        if (_min_castle_manhattan(c, castles) < min_manhattan) continue;
        if (!far_from_castles(c, castles, min_dist)) continue;
        if (_is_near_any_object(objects, c, 2)) continue;
        ends[k] = c;
        // Later cells must now be strictly nearer; of equally near cells the first in the
        // reachable list wins.
        bound = d2;
        found = true;
      }
      ok = found;
    }
    if (ok) _add_travel_pair(objects, ends[0], ends[1], "PORTAL", "UI_PORTAL_GATE");
  }
}

}  // namespace qdr
