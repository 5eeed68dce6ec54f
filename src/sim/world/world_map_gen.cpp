// Map generation: seats, valleys, roads, core, frontier, guards, ridges,
// water, ocean fringe, links, reconnection and sealing, attempt by attempt.

#include "sim/world/world_map_gen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/world/map_object_builders.h"

namespace qdr {

namespace {

// Has to match the unit id in the sanctum's army, because the guard roll compares against it.
constexpr const char* LEVIATHAN = "NEU_T7_LEVIATHAN";

// Adds as unsigned, since signed overflow is undefined while unsigned sums wrap.
int64_t wrap_add(int64_t a, uint64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + b); }

// Unlike the plain remainder, this stays in 0 to m - 1 for negative seeds: -3 with m = 13 gives
// 10. It needs m above zero.
int64_t mod_nonneg(int64_t v, int64_t m) { return ((v % m) + m) % m; }

int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

int round_int(double v) { return static_cast<int>(std::round(v)); }

int size_class(int width, int height) {
  // Epic is tested first because an epic map also passes the test for large.
  if (WorldMapGen::is_epic_map(width, height)) return 2;
  if (WorldMapGen::is_large_map(width, height)) return 1;
  return 0;
}

// True on a home site and on its four straight neighbours, so a gate neither replaces a home
// object nor stands right beside one.
bool gate_overlaps_home_site(Cell c, const std::vector<std::vector<Cell>>& home_sites) {
  for (const auto& sites : home_sites) {
    for (Cell s : sites) {
      if (std::abs(s.c - c.c) + std::abs(s.r - c.r) <= 1) return true;
    }
  }
  return false;
}

// Working state of one attempt.
struct Attempt {
  int w = 0;
  int h = 0;
  Cell centre;
  std::vector<int> tiles;
  std::vector<int> biomes;
  MapObjects objects;

  // Does no range check; callers pass cells known to lie inside the map.
  int idx(Cell c) const { return c.r * w + c.c; }
  int tile(Cell c) const { return tiles[idx(c)]; }
  bool obstacle(Cell c) const { return tile(c) == WorldMapGen::TILE_OBSTACLE; }
  bool road(Cell c) const { return tile(c) == WorldMapGen::TILE_ROAD; }
  bool has_obj(Cell c) const { return objects.contains(c); }

  // Takes the first cell that fits, so any randomness comes from the list having been shuffled.
  // Callers recognise failure by a negative column.
  Cell pick_spaced(const std::vector<Cell>& list, int spacing, bool avoid_road) const {
    for (Cell c : list) {
      if (has_obj(c) || obstacle(c) || (avoid_road && road(c))) continue;
      if (spacing > 1 && WorldMapGen::_is_near_any_object(objects, c, spacing)) continue;
      return c;
    }
    return Cell{-1, -1};
  }

  // Gives up one demand at a time: full spacing off the road, one less but at least 2, then 2 with
  // roads allowed, and at last any free cell. A preferred spacing of 4 tries 4, 3, 2 and 1.
  Cell pick_fallback(const std::vector<Cell>& list, int preferred) const {
    Cell c = pick_spaced(list, preferred, true);
    if (c.c >= 0) return c;
    c = pick_spaced(list, std::max(2, preferred - 1), true);
    if (c.c >= 0) return c;
    c = pick_spaced(list, 2, false);
    if (c.c >= 0) return c;
    return pick_spaced(list, 1, false);
  }

  // A snapshot of what can be reached from the centre; it goes stale as soon as tiles change.
  CellMask reach4() const {
    CellMask m(tiles.size(), 0);
    for (Cell c : WorldMapGen::_bfs_reachable(tiles, w, h, centre)) m[idx(c)] = 1;
    return m;
  }

  // An object whose cell lies outside the map counts as unreachable.
  bool all_objects_reachable(const CellMask& reach) const {
    for (const auto& e : objects) {
      Cell c = WorldMapGen::object_cell(e.obj);
      if (!WorldMapGen::in_map(c, w, h) || !reach[idx(c)]) return false;
    }
    return true;
  }
};

}  // namespace

void WorldMapGen::_shuffle_cells(std::vector<Cell>& cells, Rng& rng) {
  // The body sees i from size - 1 down to 1, so lists of zero or one cell make no draw. Longer
  // lists use one draw per step, so a change in list length shifts later results of the same
  // generator.
  for (size_t i = cells.size(); i-- > 1;) {
    const auto j = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(i)));
    std::swap(cells[i], cells[j]);
  }
}

int WorldMapGen::_ridge_count(int seat_count, int width, int height) {
  // A 36 by 28 map has 1008 cells and gets 32 ridges; the floor of two per seat matters only on
  // small maps.
  return std::max(2 * seat_count, static_cast<int>(width * height * 0.032));
}

// The anchors run in order around the map, which lets the generator join each to the next by road.
// Fewer than two seats still yield two anchors. With two seats on 36 by 28 they are (3,14) and
// (32,14).
std::vector<Cell> WorldMapGen::_compute_castle_anchors(int seat_count, int width, int height,
                                                       std::string_view /*template_id*/) {
  const int mx = width >= 60 ? 5 : width >= 40 ? 4 : width >= 26 ? 3 : 2;
  const int my = height >= 44 ? 4 : height >= 20 ? 3 : 2;
  const int cx = width / 2;
  const int cy = height / 2;
  std::vector<Cell> out;
  if (seat_count <= 2) {
    out = {{mx, height / 2}, {width - 1 - mx, height / 2}};
  } else if (seat_count == 3) {
    // Kept at least four columns right of the centre and inside the margin. On width 36 this is 18
    // + 10 = 28.
    const int xr = clampi(cx + round_int(width * 0.29), cx + 4, width - 1 - mx);
    out = {{mx, cy}, {xr, my}, {xr, height - 1 - my}};
  } else if (seat_count == 4) {
    out = {{mx, my}, {width - 1 - mx, my}, {width - 1 - mx, height - 1 - my}, {mx, height - 1 - my}};
  } else {
    const double ex = (width - 1) * 0.5;
    const double ey = (height - 1) * 0.5;
    const double rx = width * 0.39;
    const double ry = height * 0.38;
    for (int i = 0; i < seat_count; ++i) {
      // Rows grow downwards, so -150 degrees is the upper left. Five seats stand 72 degrees apart
      // on an ellipse, and the clamp below keeps them off the edges.
      const double angle = (-150.0 + i * 360.0 / seat_count) * (std::numbers::pi / 180.0);
      out.push_back(Cell{clampi(round_int(ex + std::cos(angle) * rx), mx, width - 1 - mx),
                         clampi(round_int(ey + std::sin(angle) * ry), my, height - 1 - my)});
    }
  }
  return out;
}

// Joins two cells by two legs through a corner 54 percent of the way along, and returns the cells
// in walking order; the corner is listed twice. From (3,3) to (18,14), horizontal first, the
// corner is (11,14): along row 3, down column 11, then along row 14. Whatever tile was there is
// overwritten, while biomes stay as they are, which is how a road across water becomes a bridge.
std::vector<Cell> WorldMapGen::_carve_road(std::vector<int>& tiles, int width, int height, Cell from, Cell to,
                                           bool horizontal_first) {
  std::vector<Cell> carved;
  if (!grid_ok(tiles, width, height) || !in_map(from, width, height) || !in_map(to, width, height)) return carved;
  const Cell corner = horizontal_first
                          ? Cell{from.c + static_cast<int>((to.c - from.c) * 0.54), to.r}
                          : Cell{to.c, from.r + static_cast<int>((to.r - from.r) * 0.54)};
  auto leg = [&](Cell cur, Cell end) {
    while (!(cur == end)) {
      tiles[cur.r * width + cur.c] = TILE_ROAD;
      carved.push_back(cur);
      // One axis changes per step, so the road holds together without diagonal moves.
      // Vertical-first roads turn sideways only once the row matches.
      if (cur.c != end.c && (horizontal_first || cur.r == end.r)) {
        cur.c += end.c > cur.c ? 1 : -1;
      } else {
        cur.r += end.r > cur.r ? 1 : -1;
      }
    }
    tiles[end.r * width + end.c] = TILE_ROAD;
    carved.push_back(end);
  };
  leg(from, corner);
  leg(corner, to);
  return carved;
}

// Thins 2 by 2 blocks of road by removing a cell whose road neighbours stay joined without it.
// Cells with objects are kept, and a block where no cell can go stays whole.
void WorldMapGen::_simplify_road_blocks(std::vector<int>& tiles, const std::vector<int>& biomes, int width, int height,
                                        const MapObjects& objects) {
  if (!grid_ok(tiles, width, height)) return;
  auto on_water = [&](int i) {
    // Cells beyond the end of biomes count as dry, so an empty list means no water.
    return static_cast<size_t>(i) < biomes.size() && (biomes[i] & (WATER_BIOME_FLAG | OCEAN_BIOME_FLAG)) != 0;
  };
  auto is_road = [&](int x, int y) { return tiles[y * width + x] == TILE_ROAD; };
  std::vector<int> seen(tiles.size(), 0);
  int stamp = 0;
  std::vector<int> queue;
  // Whether the given road cells are joined through road cells (four-way).
  auto connected = [&](const std::vector<Cell>& cells) {
    if (cells.size() <= 1) return true;
    // A new stamp makes the marks of earlier searches stale without clearing the whole array.
    ++stamp;
    size_t left = cells.size() - 1;
    std::vector<uint8_t> want_found(cells.size(), 0);
    queue.clear();
    const int s = cells[0].r * width + cells[0].c;
    seen[s] = stamp;
    queue.push_back(s);
    for (size_t head = 0; head < queue.size(); ++head) {
      const int cur = queue[head];
      const int x = cur % width;
      const int y = cur / width;
      for (size_t k = 1; k < cells.size(); ++k) {
        if (!want_found[k] && cells[k].c == x && cells[k].r == y) {
          want_found[k] = 1;
          // Stops once the last neighbour is met, which usually spares a walk over the whole
          // network.
          if (--left == 0) return true;
        }
      }
      for (Cell d : DIRS_4) {
        const int nx = x + d.c;
        const int ny = y + d.r;
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        const int ni = ny * width + nx;
        if (seen[ni] == stamp || tiles[ni] != TILE_ROAD) continue;
        seen[ni] = stamp;
        queue.push_back(ni);
      }
    }
    return false;
  };
  for (int y = 0; y <= height - 2; ++y) {
    for (int x = 0; x <= width - 2; ++x) {
      if (!(is_road(x, y) && is_road(x + 1, y) && is_road(x, y + 1) && is_road(x + 1, y + 1))) continue;
      const Cell block[4] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
      for (Cell c : block) {
        if (objects.contains(c)) continue;
        // Gathered while the cell is still road, but tested after its removal; otherwise the cell
        // itself would join them.
        std::vector<Cell> nbrs;
        for (Cell d : DIRS_4) {
          Cell nb{c.c + d.c, c.r + d.r};
          if (in_map(nb, width, height) && is_road(nb.c, nb.r)) nbrs.push_back(nb);
        }
        // A bridge that goes is water again: what is drawn as water is never walked.
        tiles[c.r * width + c.c] = on_water(c.r * width + c.c) ? TILE_OBSTACLE : TILE_PLAIN;
        if (connected(nbrs)) break;
        // The cell was the link between its neighbours, so it becomes road again and the next of
        // the four is tried.
        tiles[c.r * width + c.c] = TILE_ROAD;
      }
    }
  }
}

// Lists plain tiles that carry a water or ocean flag. Roads on water are bridges and obstacles
// cannot be walked, so neither is reported. A grid of the wrong size also gives an empty list.
std::vector<std::string> WorldMapGen::audit_walkable_water(const std::vector<int>& tiles,
                                                           const std::vector<int>& biomes, int width, int height) {
  std::vector<std::string> out;
  if (!grid_ok(tiles, width, height)) return out;
  const size_t n = std::min(tiles.size(), biomes.size());
  for (size_t i = 0; i < n; ++i) {
    if (tiles[i] != TILE_PLAIN || (biomes[i] & (WATER_BIOME_FLAG | OCEAN_BIOME_FLAG)) == 0) continue;
    const int x = static_cast<int>(i % static_cast<size_t>(width));
    const int y = static_cast<int>(i / static_cast<size_t>(width));
    out.push_back("walkable_water cell=" + std::to_string(x) + "," + std::to_string(y));
  }
  return out;
}

GeneratedWorld WorldMapGen::generate(int64_t seed, const std::vector<std::string>& faction_ids, int width,
                                     int height, double guard_multiplier, std::string_view template_id,
                                     std::string_view difficulty) {
  int attempt = -1;
  return generate_counted(seed, faction_ids, width, height, guard_multiplier, template_id, difficulty, attempt);
}

// Tries one derived seed after another until an attempt gives a map. The world keeps both the seed
// that worked and the one asked for: seed 10 succeeding on the third attempt stores 10 + 2 x 7919
// = 15848. If all attempts fail, the world is empty and attempt_used stays -1.
GeneratedWorld WorldMapGen::generate_counted(int64_t seed, const std::vector<std::string>& faction_ids, int width,
                                             int height, double guard_multiplier, std::string_view template_id,
                                             std::string_view difficulty, int& attempt_used) {
  attempt_used = -1;
  for (int attempt = 0; attempt < GENERATION_ATTEMPTS; ++attempt) {
    const int64_t s = wrap_add(seed, static_cast<uint64_t>(attempt) * ATTEMPT_SEED_STEP);
    GeneratedWorld world = _generate_attempt(s, faction_ids, width, height, guard_multiplier, template_id, difficulty);
    if (!world.empty()) {
      world.requested_seed = seed;
      attempt_used = attempt;
      return world;
    }
  }
  return GeneratedWorld{};
}

// Builds one map in a fixed order of steps, each relying on the tiles and objects left by those
// before it. An empty result means this seed failed and the caller should move on to the next. The
// generators made here are seeded from s, so adding, removing or moving a draw changes everything
// drawn later from that generator.
GeneratedWorld WorldMapGen::_generate_attempt(int64_t s, const std::vector<std::string>& faction_ids, int width,
                                              int height, double guard_multiplier, std::string_view template_in,
                                              std::string_view difficulty) {
  // Maps smaller than this cannot hold a valley, a core and a frontier.
  if (width < 12 || height < 12 || width > 512 || height > 512) return {};
  // Unsigned, so the seed arithmetic below wraps instead of overflowing.
  const uint64_t us = static_cast<uint64_t>(s);
  Attempt a;
  a.w = width;
  a.h = height;
  a.centre = Cell{width / 2, height / 2};
  const Cell centre = a.centre;
  const int cx = centre.c;
  const int cy = centre.r;

  // Seats.
  const std::string tpl = normalize_template(template_in);
  const bool rich = tpl == TEMPLATE_RICH_CORE;
  const bool dual = tpl == TEMPLATE_DUAL_CONTINENT;
  const bool outer = tpl == TEMPLATE_OUTER_FRONTIER;
  // Names beyond the fifth are ignored, and a seat without a name gets the first faction in the
  // fixed order.
  const int n = std::clamp(static_cast<int>(faction_ids.size()), 2, 5);
  std::vector<std::string> factions(static_cast<size_t>(n), std::string(FACTION_ORDER[0]));
  for (int i = 0; i < n && i < static_cast<int>(faction_ids.size()); ++i) factions[i] = faction_ids[i];
  const bool large = is_large_map(width, height);
  const int k = size_class(width, height);
  const std::vector<Cell> anchors = _compute_castle_anchors(n, width, height, tpl);
  // Entry p is the castle of seat p, while anchors keep their order around the map for the ring
  // roads. The shuffle has its own generator and so takes no draws from main_rng.
  std::vector<Cell> castles = anchors;
  Rng seat_rng(us * 2654435761ULL + 1013904223ULL);
  _shuffle_cells(castles, seat_rng);
  Rng main_rng(us);

  // Radii.
  const double hr = _home_radius_for(width, height, tpl);
  const double cr = _core_radius_for(width, height, tpl);

  // Tiles and zones.
  a.tiles.assign(static_cast<size_t>(width) * height, TILE_PLAIN);
  a.biomes.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Cell c{x, y};
      int zone = CORE_ZONE;
      if (_dist(c, centre) > cr) {
        int64_t best = -1;
        for (int p = 0; p < n; ++p) {
          const int64_t dx = x - castles[p].c;
          const int64_t dy = y - castles[p].r;
          const int64_t d2 = dx * dx + dy * dy;
          // Squared whole numbers compare exactly, and the strict test gives a tie to the lower
          // seat.
          if (best < 0 || d2 < best) {
            best = d2;
            zone = p;
          }
        }
      }
      a.biomes[a.idx(c)] = zone;
    }
  }

  // Roads.
  std::vector<std::vector<Cell>> centre_roads(static_cast<size_t>(n));
  for (int p = 0; p < n; ++p) {
    // The parity of seed plus seat makes the roads of neighbouring seats bend in opposite ways.
    // The returned cells run outwards from the castle, which the gate search depends on.
    centre_roads[p] = _carve_road(a.tiles, width, height, castles[p], centre, ((us + p) & 1u) == 0);
  }
  // With two seats the ring would only join the same pair twice.
  if (n > 2) {
    for (int p = 0; p < n; ++p) {
      const Cell from = anchors[p];
      const Cell to = anchors[(p + 1) % n];
      // On two continents, a ring road across the middle column would bridge the channel dug there
      // later.
      if (dual && ((from.c < cx && to.c > cx) || (from.c > cx && to.c < cx))) continue;
      _carve_road(a.tiles, width, height, from, to, ((us + p) & 1u) == 1);
    }
  }

  // The sanctum.
  a.objects.set(centre, map_objects::sanctum(centre));

  // Central ring.
  {
    const int dx = k == 2 ? 7 : k == 1 ? 5 : 4;
    const int dy = k == 2 ? 5 : k == 1 ? 4 : 3;
    // The order matters, because the position in this list is the index that chooses the kind of
    // object.
    std::vector<Cell> ring = {{cx - dx, cy - dy}, {cx + dx, cy - dy}, {cx, cy + dy + 1}, {cx - dx, cy + dy},
                              {cx + dx, cy + dy}};
    if (rich) {
      ring.push_back({cx, cy - dy - 1});
      ring.push_back({cx - dx - 1, cy});
      ring.push_back({cx + dx + 1, cy});
    }
    for (size_t i = 0; i < ring.size(); ++i) {
      const Cell c = _clamp_cell(ring[i], width, height);
      // Clamping on a small map can put two entries on one cell. The first stays, and the later
      // ones keep their own index and kind.
      if (a.has_obj(c)) continue;
      a.tiles[a.idx(c)] = TILE_PLAIN;
      a.objects.set(c, map_objects::central_item(c, static_cast<int>(i)));
    }
  }

  // Home valleys.
  std::vector<std::vector<Cell>> home_sites(static_cast<size_t>(n));
  for (int p = 0; p < n; ++p) {
    const Cell castle = castles[p];
    a.objects.set(castle, map_objects::seat_castle(castle, p, factions[p]));
    // One step towards the centre along the longer axis, with side a quarter turn from it. A
    // castle at (3,3) and a centre at (18,14) give in = (1,0) and side = (0,1).
    Cell in{cx >= castle.c ? 1 : -1, 0};
    if (std::abs(cy - castle.r) > std::abs(cx - castle.c)) in = Cell{0, cy >= castle.r ? 1 : -1};
    const Cell side{-in.r, in.c};
    const int r = static_cast<int>(std::ceil(hr));
    std::vector<Cell> near_list, middle_list;
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        Cell c{castle.c + dx, castle.r + dy};
        if (c.c < 1 || c.c > width - 2 || c.r < 1 || c.r > height - 2) continue;
        if (c == castle || a.has_obj(c)) continue;
        const double d = _dist(c, castle);
        // The upper bound keeps home objects inside the ring of obstacles, which starts at hr -
        // 0.25.
        if (d < 1.5 || d > hr - 0.7) continue;
        if (_dist(c, centre) <= cr + 0.5) continue;
        (d <= 3.3 ? near_list : middle_list).push_back(c);
      }
    }
    _shuffle_cells(near_list, main_rng);
    _shuffle_cells(middle_list, main_rng);
    // Cells within 3.3 of the castle come first, so the mines and vault, which are placed before
    // the pickups, tend to stand closest.
    std::vector<Cell> sites = near_list;
    sites.insert(sites.end(), middle_list.begin(), middle_list.end());
    auto off = [&](int i_mult, int s_mult) {
      return Cell{castle.c + in.c * i_mult + side.c * s_mult, castle.r + in.r * i_mult + side.r * s_mult};
    };
    // Fixed offsets used after the shuffled cells, for valleys squeezed by the map edge or the
    // core. Clamping can move one onto the castle, which place() skips.
    const Cell fallback[13] = {off(2, -1), off(1, 2),  off(-1, 2), off(3, 1), off(2, 1), off(-1, -2), off(3, -1),
                               off(-1, 1), off(2, 0),  off(0, 2),  off(0, -2), off(1, 1), off(1, -1)};
    for (Cell f : fallback) {
      Cell c = _clamp_cell(f, width, height);
      if (std::find(sites.begin(), sites.end(), c) == sites.end()) sites.push_back(c);
    }
    // Three passes with falling demands: off the road with space around, off the road, then on
    // roads too. The running count is the index given to make, so item kinds come out in order
    // without gaps whichever pass places them.
    auto place = [&](int count, auto make) {
      int placed = 0;
      for (int pass = 0; pass < 3 && placed < count; ++pass) {
        for (Cell c : sites) {
          if (placed >= count) break;
          if (a.has_obj(c) || c == castle || a.obstacle(c)) continue;
          if (pass <= 1 && a.road(c)) continue;
          if (pass == 0 && _is_near_any_object(a.objects, c, 2)) continue;
          a.objects.set(c, make(c, placed));
          home_sites[p].push_back(c);
          ++placed;
        }
      }
      return placed;
    };
    const int items = place(4, [&](Cell c, int i) { return map_objects::home_item(c, i, factions[p]); });
    const int pickups = place(6, [&](Cell c, int i) { return map_objects::home_pickup(c, i, p, factions[p]); });
    // Each seat needs its full set of four items and six pickups, so a shortfall drops the
    // attempt.
    if (items < 4 || pickups < 6) return {};
  }

  // Road thinning.
  _simplify_road_blocks(a.tiles, a.biomes, width, height, a.objects);

  // Valley rings.
  for (int p = 0; p < n; ++p) {
    const Cell castle = castles[p];
    const int r = static_cast<int>(std::ceil(hr + 1.0));
    for (int y = std::max(0, castle.r - r); y <= std::min(height - 1, castle.r + r); ++y) {
      for (int x = std::max(0, castle.c - r); x <= std::min(width - 1, castle.c + r); ++x) {
        Cell c{x, y};
        // Roads stay open through the ring, which is where the main gates go.
        if (a.tile(c) != TILE_PLAIN || a.has_obj(c)) continue;
        const double d = _dist(c, castle);
        if (d < hr - 0.25 || d > hr + 0.85) continue;
        if (_dist(c, centre) <= cr + 0.6) continue;
        bool near_other = false;
        for (int q = 0; q < n; ++q) {
          // Keeps this ring from cutting through the valley of another seat.
          if (q != p && _dist(c, castles[q]) < hr - 0.4) near_other = true;
        }
        if (near_other || _is_near_any_object(a.objects, c, 2)) continue;
        a.tiles[a.idx(c)] = TILE_OBSTACLE;
      }
    }
  }

  // Main gates.
  std::vector<Cell> gate_cells;
  for (int p = 0; p < n; ++p) {
    const Cell castle = castles[p];
    const std::vector<Cell>& road = centre_roads[p];
    Cell gate{-1, -1};
    for (Cell c : road) {
      const double d = _dist(c, castle);
      // The road is walked outwards, so the first cell in this band is where it leaves the valley.
      if (d < hr - 0.35 || d > hr + 1.8 || a.has_obj(c) || gate_overlaps_home_site(c, home_sites)) continue;
      if (_dist(c, centre) <= cr + 0.6) continue;
      gate = c;
      break;
    }
    if (gate.c < 0 && road.size() >= 3) {
      double best = 0;
      for (size_t i = 1; i + 1 < road.size(); ++i) {
        const Cell c = road[i];
        if (c == castle || c == centre || a.has_obj(c) || gate_overlaps_home_site(c, home_sites)) continue;
        const double d = _dist(c, castle);
        if (d < 2.2) continue;
        // Without a cell in the band, takes the one nearest the home radius; the extra 4 makes
        // cells in the core a last resort.
        const double score = std::abs(d - hr) + (_dist(c, centre) <= cr ? 4.0 : 0.0);
        if (gate.c < 0 || score < best) {
          best = score;
          gate = c;
        }
      }
    }
    // A seat without a fitting cell gets no gate at this point, so an index into gate_cells is not
    // a seat number. The seat is in the gate's owner_zone.
    if (gate.c >= 0) {
      a.objects.set(gate, map_objects::gate_guard(gate, p, "MAIN"));
      gate_cells.push_back(gate);
    }
  }

  // Frontier cells.
  std::vector<Cell> buffer;
  for (int y = 2; y <= height - 3; ++y) {
    for (int x = 2; x <= width - 3; ++x) {
      Cell c{x, y};
      // Only the inner three quarters of the core radius are excluded, so frontier objects may
      // stand on the core's rim.
      if (a.obstacle(c) || a.has_obj(c) || _dist(c, centre) <= 0.75 * cr) continue;
      bool far = true;
      for (Cell castle : castles) {
        if (_dist(c, castle) <= hr + 0.9) far = false;
      }
      if (far) buffer.push_back(c);
    }
  }
  // The single shuffle decides all frontier placement below, which takes cells in this order and
  // makes no further draws.
  _shuffle_cells(buffer, main_rng);

  // Frontier objects.
  std::vector<NeutralCastle> neutral_castles;
  {
    const int castle_count = (k == 2 ? 6 : k == 1 ? 4 : 2) + (rich ? 1 : 0);
    for (int i = 0; i < castle_count; ++i) {
      Cell c = a.pick_spaced(buffer, 4, true);
      if (c.c < 0) c = a.pick_spaced(buffer, 2, false);
      // Objects are only being added, so once no cell fits, later turns would fail too.
      if (c.c < 0) break;
      // Steps of two visit all five factions before one repeats: a seed of 0 gives indices 0, 2,
      // 4, 1, 3.
      const std::string faction(FACTION_ORDER[mod_nonneg(wrap_add(s, 2u * i), 5)]);
      a.objects.set(c, map_objects::neutral_castle(c, n + i, faction));
      neutral_castles.push_back(NeutralCastle{n + i, faction, c});
    }
    int barracks = (k == 2 ? 8 : k == 1 ? 5 : 3) + (rich ? 1 : 0);
    // This template has barracks of its own, placed at the end of the attempt, so it gets fewer
    // here.
    if (outer) barracks = std::max(0, barracks - n);
    for (int i = 0; i < barracks; ++i) {
      Cell c = a.pick_spaced(buffer, 3, true);
      if (c.c < 0) c = a.pick_spaced(buffer, 2, false);
      if (c.c < 0) break;
      a.objects.set(c, map_objects::wild_barracks(c, i % 3));
    }
    // The count is an upper limit: a crowded map gets fewer objects and the attempt goes on.
    auto scatter = [&](int count, int spacing, auto make) {
      for (int i = 0; i < count; ++i) {
        Cell c = a.pick_fallback(buffer, spacing);
        if (c.c < 0) break;
        a.objects.set(c, make(c, i));
      }
    };
    scatter(k == 2 ? 6 : k == 1 ? 4 : 2, 3, [](Cell c, int) { return map_objects::charge_station(c); });
    scatter(k == 2 ? 6 : k == 1 ? 4 : 2, 3, [](Cell c, int) { return map_objects::watchtower(c); });
    scatter(k == 2 ? 7 : k == 1 ? 5 : std::min(n, 4), 2, [](Cell c, int) { return map_objects::compute_mill(c); });
    scatter(k == 2 ? 6 : k == 1 ? 3 : 0, 3, [](Cell c, int i) { return map_objects::frontier_mine(c, i); });
    scatter(k == 2 ? 4 : k == 1 ? 2 : 0, 4, [](Cell c, int i) { return map_objects::frontier_vault(c, i); });
    scatter(k == 2 ? 12 : k == 1 ? 6 : 2, 2, [](Cell c, int i) { return map_objects::frontier_loot(c, i); });
  }

  // Guards.
  const double gm = clamp_guard_mult(guard_multiplier);
  // Draws follow the insertion order of the objects, so placing them in another order changes
  // their guard counts even with the same seed.
  Rng guard_rng(us * 40503u + 977u);
  // Gates are built without an army and the loop skips objects that have none, so this has to come
  // first.
  assign_land_gate_armies(a.objects, tpl);
  // Sealing appends more gates later; this marks where they begin.
  const size_t main_gate_count = gate_cells.size();
  for (auto& e : a.objects) {
    MapObject& o = e.obj;
    if (!o.has_guard()) continue;
    if (o.type == "GATE_GUARD") {
      _scale_gate_army(*o.guard_army, gm, difficulty, guard_rng);
      continue;
    }
    for (ArmyStack& st : *o.guard_army) {
      // Skipped before the draw, so this stack keeps its count and uses up no random number.
      if (st.unit_id == LEVIATHAN) continue;
      const double factor = GUARD_ROLL_MIN + guard_rng.randf() * (GUARD_ROLL_MAX - GUARD_ROLL_MIN);
      st.count = scaled_count(st.count, gm, factor);
    }
  }
  // Comes after the loop, so armies added here are not scaled by it as well.
  apply_pickup_guards(a.objects, castles, difficulty, gm, s, width, height, tpl);

  // Random ridges.
  {
    // One list for each seat, with the core's in the last slot. Taking the lists in turn spreads
    // the ridges evenly instead of by area.
    std::vector<std::vector<Cell>> origins(static_cast<size_t>(n + 1));
    for (int y = 1; y <= height - 2; ++y) {
      for (int x = 1; x <= width - 2; ++x) {
        Cell c{x, y};
        if (a.tile(c) != TILE_PLAIN || a.has_obj(c)) continue;
        const int zone = a.biomes[a.idx(c)] & ZONE_MASK;
        if (zone == CORE_ZONE) origins[n].push_back(c);
        else if (zone < n) origins[zone].push_back(c);
      }
    }
    const int ridges = _ridge_count(n, width, height);
    static constexpr Cell RIDGE_DIRS[4] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < ridges; ++i) {
      std::vector<Cell>& list = origins[i % (n + 1)];
      if (list.empty()) continue;
      const auto pick = static_cast<size_t>(main_rng.randi_range(0, static_cast<int64_t>(list.size()) - 1));
      const Cell origin = list[pick];
      // Removed so that it is not drawn twice. Cells covered by other ridges stay listed, so a
      // later ridge may add fewer tiles than its length.
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(pick));
      const Cell dir = RIDGE_DIRS[main_rng.randi_range(0, 3)];
      const int length = static_cast<int>(main_rng.randi_range(2, 4));
      const int zone = a.biomes[a.idx(origin)] & ZONE_MASK;
      for (int step = 0; step < length; ++step) {
        Cell c{origin.c + step * dir.c, origin.r + step * dir.r};
        if (c.c < 1 || c.c > width - 2 || c.r < 1 || c.r > height - 2) break;
        // Skips unsuitable cells but carries on past them, so a ridge can continue beyond a road
        // without blocking it.
        if ((a.biomes[a.idx(c)] & ZONE_MASK) == zone && a.tile(c) == TILE_PLAIN && !a.has_obj(c))
          a.tiles[a.idx(c)] = TILE_OBSTACLE;
      }
    }
  }

  // Water.
  const double phase = static_cast<double>(mod_nonneg(s, 13)) * 0.13;
  auto wet = [&](Cell c) {
    a.biomes[a.idx(c)] |= WATER_BIOME_FLAG;
    // A road keeps its tile and becomes a bridge; other ground turns into an obstacle.
    if (!a.road(c)) a.tiles[a.idx(c)] = TILE_OBSTACLE;
  };
  if (dual) {
    for (int y = 0; y < height; ++y) {
      const int m = clampi(round_int(cx + std::sin(0.27 * y + phase) * 1.6), 3, width - 4);
      // The channel is two cells wide and leaves the area around the centre dry.
      for (int x : {m - 1, m}) {
        Cell c{x, y};
        if (_dist(c, centre) <= 2.4 || a.has_obj(c)) continue;
        wet(c);
      }
    }
  } else {
    // Runs from 0.36 to 0.60 of the width, depending on the seed.
    const double ratio = 0.36 + static_cast<double>(mod_nonneg(s, 7)) * 0.04;
    for (int y = 0; y < height; ++y) {
      int b = clampi(round_int(width * ratio + std::sin(0.29 * y + phase) * 2.0), 2, width - 3);
      // Shifts the river one cell left around an object, or leaves this row dry if that cell is
      // taken too.
      if (a.has_obj(Cell{b, y})) {
        --b;
        if (b < 1 || a.has_obj(Cell{b, y})) continue;
      }
      wet(Cell{b, y});
    }
  }

  // First reconnection.
  {
    // Ridges and water may have cut objects off. They are listed from one snapshot, and each then
    // gets a road to the centre, which bridges any water on the way.
    const CellMask reach = a.reach4();
    std::vector<Cell> cut_off;
    for (const auto& e : a.objects) {
      const Cell c = object_cell(e.obj);
      if (in_map(c, width, height) && !reach[a.idx(c)]) cut_off.push_back(c);
    }
    for (Cell c : cut_off) _carve_road(a.tiles, width, height, c, centre, true);
  }

  // Ocean fringe.
  {
    // Remembers the old tiles so that the whole fringe can be undone.
    std::vector<std::pair<int, int>> changed;  // index, old tile
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // The sine term lies between 0 and 1 and is rounded, so the fringe is one or two cells
        // deep.
        const int west = 1 + round_int(0.5 + 0.5 * std::sin(0.48 * y + phase));
        const int south = 1 + round_int(0.5 + 0.5 * std::sin(0.39 * x - phase));
        Cell c{x, y};
        if (!(x < west || y >= height - south) || a.road(c) || a.has_obj(c)) continue;
        changed.push_back({a.idx(c), a.tile(c)});
        a.tiles[a.idx(c)] = TILE_OBSTACLE;
        a.biomes[a.idx(c)] |= OCEAN_BIOME_FLAG;
      }
    }
    if (!a.all_objects_reachable(a.reach4())) {
      for (const auto& [i, old] : changed) {
        a.tiles[i] = old;
        // Clearing the flag restores the old biome exactly, as no earlier step sets it.
        a.biomes[i] &= ~OCEAN_BIOME_FLAG;
      }
    }
  }

  // Ferries and portals.
  {
    // Taken after the fringe is settled, so the links are offered only cells that still connect to
    // the centre.
    const std::vector<Cell> reachable = _bfs_reachable(a.tiles, width, height, centre);
    _place_ferry(a.biomes, a.objects, castles, width, height, reachable, tpl, hr);
    _place_portals(a.biomes, a.objects, castles, width, height, reachable, tpl, large, hr);
    // Reconnection may have laid roads side by side. Thinning after the links are placed keeps the
    // road under their ends.
    _simplify_road_blocks(a.tiles, a.biomes, width, height, a.objects);
  }

  // Second reconnection.
  {
    CellMask reach = a.reach4();
    std::vector<Cell> cells;
    for (const auto& e : a.objects) cells.push_back(object_cell(e.obj));
    for (Cell c : cells) {
      if (!in_map(c, width, height) || reach[a.idx(c)]) continue;
      for (Cell r : _carve_road(a.tiles, width, height, c, centre, true)) a.biomes[a.idx(r)] &= ~OCEAN_BIOME_FLAG;
      // Measured again after each road, so an object already joined by an earlier one gets no road
      // of its own.
      reach = a.reach4();
    }
  }

  // Home sites reachable without passing a gate.
  if (!_homes_intact(a.tiles, a.objects, castles, home_sites, width, height)) return {};

  // Valley sealing.
  _enforce_valley_gate_seals(a.tiles, a.objects, castles, gate_cells, width, height, centre, hr, cr, home_sites,
                             false, a.biomes);

  // Armies of the gates added by sealing.
  {
    // Counts the added gates by seat and role to vary their armies. For seat 2, added MAIN gates
    // pass 3, then 4, while BORDER gates pass 2, then 3.
    std::map<std::pair<int64_t, std::string>, int64_t> next_index;
    for (size_t i = main_gate_count; i < gate_cells.size(); ++i) {
      MapObject* g = a.objects.at(gate_cells[i]);
      if (!g) continue;
      const std::string role = g->gate_role.value_or("MAIN");
      const int64_t seat = g->owner_zone.value_or(0);
      auto it = next_index.find({seat, role});
      if (it == next_index.end()) it = next_index.emplace(std::make_pair(seat, role), role == "BORDER" ? 0 : 1).first;
      g->guard_army = build_gate_guard_base_army(tpl, role, seat + it->second);
      // Relies on the army having at least one stack.
      g->guard_unit = g->guard_army->front().unit_id;
      ++it->second;
      // These gates did not exist during the guard loop, so they are scaled here, with the same
      // generator continuing.
      _scale_gate_army(*g->guard_army, gm, difficulty, guard_rng);
    }
  }

  // Travel guards on links out of sealed valleys.
  _guard_home_travel_links(a.tiles, a.objects, castles, width, height, tpl, gm, difficulty);

  // The seal audit.
  if (!audit_home_seals(a.tiles, a.objects, castles, home_sites, width, height).empty()) return {};

  // Frontier barracks.
  if (outer) {
    // Leaves out the gates that sealing appended.
    const std::vector<Cell> main_gates(gate_cells.begin(), gate_cells.begin() + static_cast<std::ptrdiff_t>(main_gate_count));
    if (!_place_frontier_barracks(a.tiles, a.biomes, a.objects, castles, main_gates, width, height, centre, gm))
      return {};
  }

  // The result.
  GeneratedWorld world;
  // This is the derived seed of the attempt; the caller fills in the requested one.
  world.seed = s;
  world.template_id = tpl;
  world.width = width;
  world.height = height;
  world.tiles = std::move(a.tiles);
  world.biomes = std::move(a.biomes);
  world.objects = std::move(a.objects);
  // Castles and home sites are both indexed by seat, so their order has to stay the same.
  world.castle_cells = castles;
  world.neutral_castles = std::move(neutral_castles);
  world.gate_cells = std::move(gate_cells);
  world.home_sites = std::move(home_sites);
  return world;
}

}  // namespace qdr
