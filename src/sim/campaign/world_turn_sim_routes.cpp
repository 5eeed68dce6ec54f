// Hero routes: step prices, the daily budget, reachable cells, link routes and
// the human's route plan around guards, foreign towns and other heroes.

#include <algorithm>
#include <limits>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "sim/campaign/ai_turn_timers.h"
#include "sim/whole_math.h"
#include "sim/campaign/player_record.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

namespace {

// Prices hero movement and plans routes over the tile grid. Steps are priced by
// WorldGrid::terrain_step_cost, fed with the hero's own non-road price, so searches and path
// totals use the same figures. One group of methods spreads out from a start cell within a
// movement budget and yields the cost of each cell reached. The other finds a route to a goal, on
// foot or through one ferry or portal, with hero_route_plan choosing which cells to avoid. A
// RouteMemo, when passed, carries partial results from one search to the next.
ojson cells_json(const std::vector<Cell>& cells) {
  ojson out = ojson::array();
  for (Cell c : cells) out.push_back(cell_to_json(c));
  return out;
}

// The larger of the two axis distances, which is the least number of eight-way steps between the
// cells. The operands are widened first so that the subtraction cannot overflow an int.
int chebyshev(Cell a, Cell b) {
  return static_cast<int>(std::max(std::llabs(static_cast<long long>(a.c) - b.c),
                                   std::llabs(static_cast<long long>(a.r) - b.r)));
}

bool is_link_type(const std::string& type) { return type == "FERRY" || type == "PORTAL"; }

}  // namespace

// The link cells and post_path are written even for a route on foot, so a reader has to look at
// via_link before using them.
ojson RoutePlan::to_json() const {
  ojson j = ojson::object();
  j["reachable"] = reachable;
  j["cost"] = cost;
  j["path"] = cells_json(path);
  j["via_link"] = via_link;
  j["link_entry"] = cell_to_json(link_entry);
  j["link_exit"] = cell_to_json(link_exit);
  j["post_path"] = cells_json(post_path);
  j["link_kind"] = link_kind;
  return j;
}

// SUB_PATH_NO_PENALTY beats the level table. An unknown player pays the plain 1.0, and the clamp
// keeps a skill level from a record within the four entries.
double WorldTurnSim::_hero_nonroad_cost(int64_t pid) const {
  const ojson* p = player(pid);
  if (!p) return 1.0;
  if (hero_traits::has_sub(*p, "SUB_PATH_NO_PENALTY")) return 0.75;
  static constexpr double BY_LEVEL[4] = {1.0, 0.92, 0.85, 0.8};
  return BY_LEVEL[std::clamp<int64_t>(hero_traits::skill_level(*p, "SK_PATHFIND"), 0, 3)];
}

// Price of stepping into cell, not of leaving prev_cell. A negative column in prev_cell means
// there is no previous cell, and the step then counts as straight. A cell off the map is priced as
// plain ground without a biome instead of being read from the arrays.
double WorldTurnSim::hero_step_cost(int64_t pid, Cell cell, Cell prev_cell) const {
  const bool diagonal = prev_cell.c >= 0 && std::abs(static_cast<long long>(prev_cell.c) - cell.c) == 1 &&
                        std::abs(static_cast<long long>(prev_cell.r) - cell.r) == 1;
  int tile = WorldGrid::TILE_PLAIN;
  int biome = -1;
  if (in_map(cell) && WorldGrid::grid_ok(map_tiles, map_width, map_height)) {
    const size_t i = static_cast<size_t>(cell.r) * map_width + cell.c;
    tile = map_tiles[i];
    // A biome array shorter than the grid counts as none, as in the path search.
    if (map_biomes.size() >= map_tiles.size()) biome = map_biomes[i];
  }
  // An invalid pid becomes -1, so that it matches no player's zone index.
  const int own_zone = valid_player(pid) ? static_cast<int>(pid) : -1;
  return WorldGrid::terrain_step_cost(tile, diagonal, biome, own_zone, _hero_nonroad_cost(pid));
}

// The daily limit, with 12 as the default for a record that has none. The extra step is added with
// saturation, so a huge stored limit does not wrap round.
int64_t WorldTurnSim::hero_mp_limit(int64_t pid) const {
  const ojson* p = player(pid);
  if (!p) return 0;
  int64_t limit = read_int(*p, "hero_max_mp", 12);
  if (hero_traits::has_sub(*p, "SUB_LOG_EXTRA_STEP")) limit = whole_math::sat_add(limit, 1);
  return limit;
}

double WorldTurnSim::hero_mp(int64_t pid) const {
  if (!has_living_hero(pid)) return 0.0;
  return snap_mp(read_real(players[static_cast<size_t>(pid)], "hero_mp", 0.0));
}

// Shows as few decimals as the value needs. A snapped value of 3 prints as 3, 2.5 gives tenths of
// 25 and prints with one decimal, and 1.25 gives tenths of 12.5 and prints with two.
std::string WorldTurnSim::format_mp(double val) {
  const double v = snap_mp(val);
  char buf[400];  // a huge value from a save still fits in fixed notation
  const double whole = std::round(v);
  // The tolerance keeps a value a hair away from a whole number from being printed with decimals.
  if (std::abs(v - whole) < 0.005) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    return ec == std::errc() ? std::string(buf, end) : "0";
  }
  const double tenths = v * 10.0;
  const int precision = std::abs(tenths - std::round(tenths)) < 0.01 ? 1 : 2;
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
  return ec == std::errc() ? std::string(buf, end) : "0";
}

std::vector<Cell> WorldTurnSim::hero_path(int64_t pid, Cell goal) const {
  if (!has_living_hero(pid)) return {};
  return WorldGrid::find_path(map_tiles, map_width, map_height, get_hero_cell(pid), goal, false, {}, map_biomes,
                                static_cast<int>(pid), _hero_nonroad_cost(pid), true);
}

void WorldTurnSim::_relax_travel_cost(Cell cell, double cost, double budget, TravelCosts& costs,
                                      std::vector<Cell>& open) {
  if (cost > budget + MP_EPS) return;
  auto it = costs.find(cell);
  if (it != costs.end() && !(cost < it->second)) return;
  costs[cell] = cost;
  if (std::find(open.begin(), open.end(), cell) == open.end()) open.push_back(cell);
}

// Turns the dense grid into a map that holds just the reached cells; infinity in the grid means
// not reached.
WorldTurnSim::TravelCosts WorldTurnSim::_bounded_travel_costs(int64_t pid, double mp_budget, bool fog_only,
                                                              const MapCellSet& blocked, const MapCellSet& terminal,
                                                              const LinkMap& links) const {
  const std::vector<double> best = _bounded_travel_grid(pid, mp_budget, fog_only, blocked, terminal, links);
  TravelCosts costs;
  // On an invalid player or grid the result is empty, so the loop does not run and a zero width is
  // not divided by.
  const size_t w = static_cast<size_t>(map_width);
  for (size_t i = 0; i < best.size(); ++i) {
    if (best[i] < std::numeric_limits<double>::infinity()) {
      // The index is split back into column and row. The end hint affects speed alone, not what
      // the map holds.
      costs.emplace_hint(costs.end(), Cell{static_cast<int>(i % w), static_cast<int>(i / w)}, best[i]);
    }
  }
  return costs;
}

std::vector<double> WorldTurnSim::_bounded_travel_grid(int64_t pid, double mp_budget, bool fog_only,
                                                       const MapCellSet& blocked, const MapCellSet& terminal,
                                                       const LinkMap& links) const {
  if (!valid_player(pid)) return {};
  return _travel_grid_from(pid, get_hero_cell(pid), mp_budget, fog_only, blocked, terminal, links);
}

// Dijkstra's search from start, bounded by mp_budget. An invalid player, grid or start gives an
// empty vector; otherwise there is one entry for each map cell, with 0 at the start and infinity
// where the budget does not reach. Callers need to tell the empty vector from a grid before they
// index it.
std::vector<double> WorldTurnSim::_travel_grid_from(int64_t pid, Cell start, double mp_budget, bool fog_only,
                                                    const MapCellSet& blocked, const MapCellSet& terminal,
                                                    const LinkMap& links) const {
  const AiTimerScope timer(AiTimerKind::SEARCH);
  if (!valid_player(pid) || !WorldGrid::grid_ok(map_tiles, map_width, map_height)) return {};
  if (!in_map(start)) return {};
  // An infinite or NaN budget counts as 0, not as unlimited.
  const double budget = std::isfinite(mp_budget) ? mp_budget : 0.0;
  const int own_zone = static_cast<int>(pid);
  const double nonroad = _hero_nonroad_cost(pid);
  const int w = map_width;
  const size_t n = static_cast<size_t>(map_width) * static_cast<size_t>(map_height);
  const bool has_biomes = map_biomes.size() >= map_tiles.size();
  const size_t start_i = static_cast<size_t>(start.r) * w + start.c;
  std::vector<double> best(n, std::numeric_limits<double>::infinity());
  best[start_i] = 0.0;
  // From a blocked start nothing is explored, yet the start itself still reads 0.
  if (blocked.count(start)) return best;

  // Rivals ask for these many times a day: a binary heap over map-sized buffers kept between calls.
  // Final costs do not depend on the order equal costs are popped in.
  constexpr uint8_t BLOCKED = 1, TERMINAL = 2, FOGGED = 4;
  thread_local std::vector<uint8_t> flags;
  thread_local std::vector<std::pair<double, int>> heap;
  // The buffers outlive the call, so flags and heap entries of the previous search on this thread
  // have to be wiped before use.
  flags.assign(n, 0);
  heap.clear();
  for (const Cell c : blocked) {
    if (in_map(c)) flags[static_cast<size_t>(c.r) * w + c.c] |= BLOCKED;
  }
  for (const Cell c : terminal) {
    if (in_map(c)) flags[static_cast<size_t>(c.r) * w + c.c] |= TERMINAL;
  }
  if (fog_only) {
    const CellMask& fog = fog_mask();
    for (size_t i = 0; i < n; ++i) {
      // With fog_only a zero in the mask closes the cell to walking steps.
      if (!fog[i]) flags[i] |= FOGGED;
    }
  }
  const auto obstacle = [&](size_t i) { return map_tiles[i] == WorldGrid::TILE_OBSTACLE; };
  const auto later = [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first > b.first; };
  const auto relax = [&](Cell c, double cost) {
    // The slack lets a step through whose summed price exceeds the budget by rounding alone.
    if (cost > budget + MP_EPS) return;
    const size_t i = static_cast<size_t>(c.r) * w + c.c;
    // Requiring a strictly lower cost keeps equal routes from filling the heap with duplicates. An
    // older, dearer entry for the same cell stays in the heap and is dropped when it is popped.
    if (!(cost < best[i])) return;
    best[i] = cost;
    heap.emplace_back(cost, static_cast<int>(i));
    std::push_heap(heap.begin(), heap.end(), later);
  };
  heap.emplace_back(0.0, static_cast<int>(start_i));
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    const auto [here, idx] = heap.back();
    heap.pop_back();
    const size_t ci = static_cast<size_t>(idx);
    if (here > best[ci]) continue;  // stale entry
    // A terminal cell gets a cost but is not walked through. The start is exempt, so a hero
    // already standing on such a cell can leave it.
    if (ci != start_i && (flags[ci] & TERMINAL)) continue;
    const Cell cur{idx % w, idx / w};
    for (Cell d : WorldGrid::DIRS_8) {
      const Cell nb{cur.c + d.c, cur.r + d.r};
      if (!in_map(nb)) continue;
      const size_t ni = static_cast<size_t>(nb.r) * w + nb.c;
      if ((flags[ni] & (BLOCKED | FOGGED)) || obstacle(ni)) continue;
      const bool diagonal = d.c != 0 && d.r != 0;
      // The corner rule; both side cells are on the map when the step's end is.
      if (diagonal && (obstacle(static_cast<size_t>(cur.r) * w + nb.c) || obstacle(static_cast<size_t>(nb.r) * w + cur.c))) {
        continue;
      }
      const int biome = has_biomes ? map_biomes[ni] : -1;
      relax(nb, here + WorldGrid::terrain_step_cost(map_tiles[ni], diagonal, biome, own_zone, nonroad));
    }
    // The link costs the same whatever distance it spans. Its exit is tested just for being on the
    // map, since the blocked and fog flags are looked up for walking steps; which links count is
    // settled by the map the caller passes in.
    if (auto it = links.find(cur); it != links.end() && in_map(it->second)) {
      relax(it->second, here + static_cast<double>(LINK_TRAVEL_COST));
    }
  }
  return best;
}

// Cells within the budget, cheapest first, without the one the hero stands on.
std::vector<Cell> WorldTurnSim::get_hero_reachable_cells(int64_t pid, double mp_budget, bool fog_only) const {
  const TravelCosts costs = _bounded_travel_costs(pid, mp_budget, fog_only);
  const Cell start = get_hero_cell(pid);
  std::vector<std::pair<double, Cell>> list;
  for (const auto& [cell, cost] : costs) {
    if (!(cell == start)) list.emplace_back(cost, cell);
  }
  // Ties keep row-major order.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Cell> out;
  out.reserve(list.size());
  for (const auto& e : list) out.push_back(e.second);
  return out;
}

// The path must not include start, as the first step is priced from there. An empty path costs 0.
double WorldTurnSim::_path_travel_cost(int64_t pid, Cell start, const std::vector<Cell>& path) const {
  double total = 0.0;
  Cell prev = start;
  for (Cell c : path) {
    total += hero_step_cost(pid, c, prev);
    prev = c;
  }
  return total;
}

// Finds the cheapest way to goal, either on foot or through a single link. The walking route is
// tried first, and its cost then serves to discard links that cannot beat it. Comparing against
// best.cost before a route is known needs the default RoutePlan to cost more than any real route.
// A memo saves work over many calls but does not change what counts as a valid route.
RoutePlan WorldTurnSim::find_route_with_links(int64_t pid, Cell start, Cell goal, const MapCellSet& avoid,
                                              bool allow_blocked_goal, RouteMemo* memo) const {
  const AiTimerScope timer(AiTimerKind::SEARCH);
  RoutePlan best;
  if (!valid_player(pid) || !WorldGrid::grid_ok(map_tiles, map_width, map_height) || !in_map(start) ||
      !in_map(goal)) {
    return best;
  }
  const int own_zone = static_cast<int>(pid);
  const double nonroad = _hero_nonroad_cost(pid);
  // An empty mask stands for nothing to avoid; the helpers below recognise a real mask by its
  // having one entry for each tile.
  const CellMask mask = avoid.empty() ? CellMask{} : WorldGrid::to_mask(avoid, map_width, map_height);
  auto search = [&](Cell from, Cell to) {
    return WorldGrid::find_path_masked(map_tiles, map_width, map_height, from, to, false, mask, map_biomes,
                                         own_zone, nonroad, allow_blocked_goal);
  };
  // Stored legs and floors hold for one player and one non-road price, so a change of either
  // empties the memo. The tiles are not compared here, so a memo must not be carried over a change
  // of the map.
  if (memo && (memo->pid != pid || memo->nonroad != nonroad)) {
    *memo = RouteMemo{};
    memo->pid = pid;
    memo->nonroad = nonroad;
  }
  size_t mask_id = 0;
  if (memo) {
    // Masks are compared by content and known by their index afterwards, so two calls with equal
    // avoid sets share parts and legs.
    const auto known = std::find(memo->masks.begin(), memo->masks.end(), mask);
    mask_id = static_cast<size_t>(known - memo->masks.begin());
    if (known == memo->masks.end()) memo->masks.push_back(mask);
  }
  // A search that cannot find its goal costs the most of all, as it covers all it can reach.
  auto may_reach = [&](Cell from, Cell to) {
    // Without a memo the check is skipped and the search itself gives the answer.
    if (!memo) return true;
    auto it = std::find_if(memo->parts.begin(), memo->parts.end(),
                           [&](const RouteMemo::Parts& p) { return p.mask == mask_id; });
    if (it == memo->parts.end()) {
      memo->parts.push_back(RouteMemo::Parts{mask_id, _route_parts(mask)});
      // The iterator is taken anew because push_back may have moved the vector's storage.
      it = memo->parts.end() - 1;
    }
    return _route_may_reach(it->part, mask, from, to);
  };
  // The way to a link entrance does not depend on the goal.
  auto to_entry = [&](Cell entry) {
    if (!memo) return search(start, entry);
    if (!may_reach(start, entry)) return std::vector<Cell>{};
    // A leg is reused when start, entrance, goal rule and mask all match. Failed searches are
    // stored as empty paths too, so they are not repeated for the next goal.
    for (const RouteMemo::Leg& leg : memo->legs) {
      if (leg.from == start && leg.to == entry && leg.allow_blocked_goal == allow_blocked_goal && leg.mask == mask_id) {
        return leg.path;
      }
    }
    memo->legs.push_back(RouteMemo::Leg{start, entry, allow_blocked_goal, mask_id, search(start, entry)});
    return memo->legs.back().path;
  };
  // The floor and a path's own cost are sums of the same step prices in another order.
  constexpr double FLOOR_SLACK = 1e-9;

  std::vector<Cell> direct = may_reach(start, goal) ? search(start, goal) : std::vector<Cell>{};
  // An empty path means failure except when start is the goal, which is reachable at cost 0.
  if (!direct.empty() || start == goal) {
    best.reachable = true;
    best.cost = _path_travel_cost(pid, start, direct);
    best.path = std::move(direct);
  }

  const ZocMap zoc = get_active_zoc_map();
  const double link_cost = static_cast<double>(LINK_TRAVEL_COST);
  for (const auto& e : map_objects) {
    const MapObject& o = e.obj;
    if (!is_link_type(o.type) || !o.pos) continue;
    // A destination takes precedence over a target; a link object with neither is passed over.
    const std::optional<Cell>& dest = o.destination ? o.destination : o.target;
    if (!dest) continue;
    const Cell entry = *o.pos;
    const Cell exit = *dest;
    if (!in_map(entry) || !in_map(exit)) continue;
    if (!_travel_edge_open(pid, entry, exit, zoc)) continue;
    if (avoid.count(entry)) continue;
    // An avoided exit is acceptable when it is the goal itself and the caller allows a blocked
    // goal.
    if (avoid.count(exit) && !(exit == goal && allow_blocked_goal)) continue;
    // Least cost of each walking leg, at 0.75 for each eight-way step: an entrance 4 columns and 1
    // row away costs at least 0.75 * 4 = 3. The bound holds as long as no step is cheaper than
    // 0.75, the lowest non-road price; a cheaper step would let good links be dropped here.
    const double lb1 = 0.75 * chebyshev(entry, start);
    const double lb2 = 0.75 * chebyshev(exit, goal);
    // Discards a link before any search when even its least cost does not beat the best route. The
    // strict comparison also means that a tie keeps the earlier route, with walking ahead of
    // links.
    if (!(link_cost + lb1 + lb2 < best.cost)) continue;
    std::vector<Cell> first = to_entry(entry);
    if (first.empty() && !(start == entry)) continue;
    const double c1 = link_cost + _path_travel_cost(pid, start, first);
    // The same test again, now with the first leg's real cost in place of its estimate.
    if (!(c1 + lb2 < best.cost)) continue;
    // No way on from the exit, or none that could beat the best route: the search would find nothing better.
    if (memo && !(exit == goal)) {
      if (!may_reach(exit, goal)) continue;
      // The remaining allowance is passed as the limit, so the floor search stops once it proves
      // the exit too dear. With a best cost of 20 and c1 at 8, a floor of 12 plus the slack or
      // more makes the link pointless. The floor state is kept for each exit and shared by later
      // goals.
      const double floor = _link_exit_floor(pid, memo->exit_floors[exit], exit, goal, best.cost - c1 + FLOOR_SLACK);
      if (!(c1 + floor - FLOOR_SLACK < best.cost)) continue;
    }
    std::vector<Cell> second = search(exit, goal);
    if (second.empty() && !(exit == goal)) continue;
    // The second leg is priced from the exit, so its first step is judged diagonal or straight
    // relative to that cell.
    const double total = c1 + _path_travel_cost(pid, exit, second);
    if (total < best.cost) {
      best.reachable = true;
      best.cost = total;
      best.path = std::move(first);
      best.post_path = std::move(second);
      best.via_link = true;
      best.link_entry = entry;
      best.link_exit = exit;
    }
  }
  return best;
}

namespace {

// A step from `from` to its neighbour `to` that the corner rule allows (both on the map, `to` open ground).
bool corner_ok(const std::vector<int>& tiles, int width, Cell from, Cell to) {
  // Straight steps pass at once. A diagonal from column 2, row 2 to column 3, row 3 needs both
  // cells beside it, column 3, row 2 and column 2, row 3, to be free of obstacles.
  if (from.c == to.c || from.r == to.r) return true;
  return tiles[static_cast<size_t>(from.r) * width + to.c] != WorldGrid::TILE_OBSTACLE &&
         tiles[static_cast<size_t>(to.r) * width + from.c] != WorldGrid::TILE_OBSTACLE;
}

}  // namespace

// Labels the walkable ground by connected part, so that _route_may_reach can rule out a search
// without running it. Cells of one part can reach each other on foot; closed cells come back as
// -1. A map cut in two by a wall gets parts 0 and 1, with -1 along the wall. Links are not
// considered.
std::vector<int> WorldTurnSim::_route_parts(const CellMask& avoid) const {
  const size_t n = map_tiles.size();
  std::vector<int> part(n, -1);
  if (!WorldGrid::grid_ok(map_tiles, map_width, map_height)) return part;
  const int w = map_width;
  const int h = map_height;
  // A mask of another size, such as the empty one, is ignored.
  const bool has_mask = avoid.size() == n;
  // Closed cells take part -2 up front, so the flood below reads one array.
  for (size_t i = 0; i < n; ++i) {
    if (map_tiles[i] == WorldGrid::TILE_OBSTACLE || (has_mask && avoid[i])) part[i] = -2;
  }
  const auto obstacle = [&](int x, int y) { return map_tiles[static_cast<size_t>(y) * w + x] == WorldGrid::TILE_OBSTACLE; };
  std::vector<int> queue;
  queue.reserve(n);
  int parts = 0;
  for (size_t seed = 0; seed < n; ++seed) {
    // Anything but -1 is either closed or already labelled, so each open cell joins exactly one
    // part.
    if (part[seed] != -1) continue;
    part[seed] = parts;
    queue.assign(1, static_cast<int>(seed));
    // The queue grows while it is walked, hence the index loop. Each cell enters a part's queue at
    // most once, so the reserved n places suffice.
    for (size_t head = 0; head < queue.size(); ++head) {
      const int cx = queue[head] % w;
      const int cy = queue[head] / w;
      for (int d = 0; d < 8; ++d) {
        const int nx = cx + WorldGrid::DX_8[d];
        const int ny = cy + WorldGrid::DY_8[d];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const size_t ni = static_cast<size_t>(ny) * w + nx;
        if (part[ni] != -1) continue;
        // Indices from 4 on are taken as the diagonals, so DX_8 and DY_8 must list the four
        // straight directions first. The corner test looks at obstacles, not at avoided cells,
        // just as corner_ok does.
        if (d >= 4 && (obstacle(nx, cy) || obstacle(cx, ny))) continue;
        part[ni] = parts;
        queue.push_back(static_cast<int>(ni));
      }
    }
    ++parts;
  }
  // Folds the working value -2 back into -1, so callers see one value for closed cells.
  for (int& p : part) p = std::max(p, -1);
  return part;
}

// Tells from the labels whether a search could get from one cell to the other. It has to follow
// the same step rules as the search: a wrong false would hide a real route, while a wrong true
// would merely cost a search. Both cells must be on the map, since they are used as indices
// unchecked.
bool WorldTurnSim::_route_may_reach(const std::vector<int>& part, const CellMask& avoid, Cell from, Cell to) const {
  if (from == to) return true;
  const int w = map_width;
  const auto at = [&](Cell c) { return static_cast<size_t>(c.r) * w + c.c; };
  if (map_tiles[at(to)] == WorldGrid::TILE_OBSTACLE) return false;
  // The parts a search from `from` walks in: its own, and those of open cells it steps to (it leaves its start
  // even when the start is avoided).
  int near[9];
  int count = 0;
  // Collects distinct parts. The start and its eight neighbours add at most nine, which is the
  // size of the array.
  const auto note = [&](int p) {
    if (p >= 0 && std::find(near, near + count, p) == near + count) near[count++] = p;
  };
  note(part[at(from)]);
  for (Cell d : WorldGrid::DIRS_8) {
    const Cell nb{from.c + d.c, from.r + d.r};
    if (!in_map(nb) || map_tiles[at(nb)] == WorldGrid::TILE_OBSTACLE || !corner_ok(map_tiles, w, from, nb)) continue;
    // A neighbouring goal is one step away, which holds even when it is avoided and so has no
    // part.
    if (nb == to) return true;
    note(part[at(nb)]);
  }
  const auto walked = [&](int p) { return p >= 0 && std::find(near, near + count, p) != near + count; };
  // A goal in a part the start touches is reachable, as all cells of a part are connected.
  if (walked(part[at(to)])) return true;
  // An avoided goal is entered from an open cell next to it.
  const bool avoided = avoid.size() == map_tiles.size() && avoid[at(to)];
  if (!avoided) return false;
  for (Cell d : WorldGrid::DIRS_8) {
    // The corner rule is checked for the step into the goal, from a neighbour whose part the
    // search can walk.
    const Cell nb{to.c + d.c, to.r + d.r};
    if (in_map(nb) && corner_ok(map_tiles, w, nb, to) && walked(part[at(nb)])) return true;
  }
  return false;
}

// Lowest walking cost from exit to goal, ignoring avoided cells and links, so the real second leg
// cannot be cheaper. The search is Dijkstra's, but it pauses: cost, settled and heap stay in
// floor, and the next goal for the same exit goes on where this one stopped. The answer is the
// exact cost, a lower bound that is already at least enough, or infinity when there is no way. One
// floor must keep to one exit and one set of prices.
double WorldTurnSim::_link_exit_floor(int64_t pid, RouteMemo::ExitFloor& floor, Cell exit, Cell goal,
                                      double enough) const {
  constexpr double NONE = std::numeric_limits<double>::infinity();
  if (!WorldGrid::grid_ok(map_tiles, map_width, map_height) || !in_map(exit) || !in_map(goal)) return NONE;
  const int w = map_width;
  const size_t n = map_tiles.size();
  const auto later = [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first > b.first; };
  // A size that does not match the map marks a floor not yet begun, which is seeded with the exit
  // at cost 0.
  if (floor.cost.size() != n) {
    floor.cost.assign(n, NONE);
    floor.settled.assign(n, 0);
    floor.heap.clear();
    const int ei = exit.r * w + exit.c;
    floor.cost[static_cast<size_t>(ei)] = 0.0;
    floor.heap.emplace_back(0.0, ei);
  }
  const int own_zone = valid_player(pid) ? static_cast<int>(pid) : -1;
  const double nonroad = _hero_nonroad_cost(pid);
  const bool has_biomes = map_biomes.size() >= map_tiles.size();
  const auto obstacle = [&](size_t i) { return map_tiles[i] == WorldGrid::TILE_OBSTACLE; };
  const size_t gi = static_cast<size_t>(goal.r) * w + goal.c;
  // A goal settled during an earlier call skips the loop and is answered from the stored cost.
  while (!floor.settled[gi]) {
    while (!floor.heap.empty()) {
      const auto [c, i] = floor.heap.front();
      // Entries of settled cells, or dearer than the cost now known, are thrown away first, so
      // that the front of the heap is the true minimum for the test against enough.
      if (!floor.settled[static_cast<size_t>(i)] && !(c > floor.cost[static_cast<size_t>(i)])) break;
      std::pop_heap(floor.heap.begin(), floor.heap.end(), later);
      floor.heap.pop_back();
    }
    // With nothing left to expand, all ground around the exit is settled and the goal is not on
    // it.
    if (floor.heap.empty()) return NONE;
    // No cell still open costs less than the cheapest open entry.
    if (floor.heap.front().first >= enough) return floor.heap.front().first;
    // The return above comes before this pop, so the pending entry stays in the heap and a later
    // call with a larger limit can go on from it.
    std::pop_heap(floor.heap.begin(), floor.heap.end(), later);
    const auto [here, idx] = floor.heap.back();
    floor.heap.pop_back();
    floor.settled[static_cast<size_t>(idx)] = 1;
    const Cell cur{idx % w, idx / w};
    for (Cell d : WorldGrid::DIRS_8) {
      const Cell nb{cur.c + d.c, cur.r + d.r};
      if (!in_map(nb)) continue;
      const size_t ni = static_cast<size_t>(nb.r) * w + nb.c;
      // A settled cost is final because step prices are not negative. Avoided cells are
      // deliberately not tested, as the result has to stay a lower bound under any mask.
      if (floor.settled[ni] || obstacle(ni)) continue;
      const bool diagonal = d.c != 0 && d.r != 0;
      if (diagonal && (obstacle(static_cast<size_t>(cur.r) * w + nb.c) || obstacle(static_cast<size_t>(nb.r) * w + cur.c))) {
        continue;
      }
      const int biome = has_biomes ? map_biomes[ni] : -1;
      const double cost = here + WorldGrid::terrain_step_cost(map_tiles[ni], diagonal, biome, own_zone, nonroad);
      if (cost < floor.cost[ni]) {
        floor.cost[ni] = cost;
        floor.heap.emplace_back(cost, static_cast<int>(ni));
        std::push_heap(floor.heap.begin(), floor.heap.end(), later);
      }
    }
  }
  return floor.cost[gi];
}

// With no route it falls back to the sum of the axis distances, so callers still get a finite
// figure: from column 1, row 1 to column 4, row 5 that is 3 + 4 = 7.
double WorldTurnSim::estimate_travel_cost_with_links(int64_t pid, Cell start, Cell goal) const {
  const RoutePlan plan = find_route_with_links(pid, start, goal);
  if (plan.reachable) return plan.cost;
  return static_cast<double>(std::llabs(static_cast<long long>(goal.c) - start.c) +
                             std::llabs(static_cast<long long>(goal.r) - start.r));
}

// Plans in two stages. The first keeps clear of gates, foreign towns, guarded objects and other
// heroes, and meets a guard just when the goal calls for that fight. If it finds nothing, the
// second searches again with nothing to avoid and allows a blocked goal, so the route may then
// lead through a guard. Without a living hero the plan comes back unreachable.
RoutePlan WorldTurnSim::hero_route_plan(int64_t pid, Cell goal) const {
  if (!has_living_hero(pid)) return RoutePlan{};
  const Cell start = get_hero_cell(pid);
  const ZocMap zoc = get_active_zoc_map();

  MapCellSet avoid = WorldGrid::_gate_blockers(map_objects, map_tiles, map_width, map_height);
  for (const auto& e : map_objects) {
    const MapObject& o = e.obj;
    // An object on the goal is not an obstacle, since reaching it is the purpose of the trip.
    if (!o.pos || *o.pos == goal) continue;
    // An unowned castle reads as -1 and so counts as foreign too.
    const bool foreign_town = o.type == "CASTLE" && o.owner_id.value_or(-1) != pid;
    if (foreign_town || has_blocking_neutral_guard(o)) avoid.insert(*o.pos);
  }
  for (int64_t other = 0; other < static_cast<int64_t>(players.size()); ++other) {
    if (other == pid || !has_living_hero(other)) continue;
    const Cell at = get_hero_cell(other);
    if (!(at == goal)) avoid.insert(at);
  }

  // The key of the guard that a move to the goal would have to fight, or empty. An uncleared gate
  // guard standing on the goal counts as well, under the key of its cell.
  std::string attack = travel_guard_key(goal);
  if (attack.empty()) {
    const MapObject* g = map_objects.at(goal);
    if (g && g->type == "GATE_GUARD" && !g->is_cleared()) attack = cell_key(goal);
  }
  const std::string starting_guard = step_guard_encounter(start, start, zoc);

  RoutePlan plan;
  // A hero who already stands in the zone of some other guard goes straight to the fallback below.
  if (starting_guard.empty() || starting_guard == attack) {
    if (attack.empty()) {
      plan = find_route_with_links(pid, start, goal, avoid, false);
    } else {
      // The fight can start from the goal or from one of its four straight neighbours in the same
      // guard's zone, so each is tried as an end point.
      std::vector<Cell> approaches{goal};
      for (Cell d : WorldGrid::DIRS_4) {
        const Cell nb{goal.c + d.c, goal.r + d.r};
        auto it = zoc.find(nb);
        if (it != zoc.end() && it->second == attack) approaches.push_back(nb);
      }
      for (Cell a : approaches) {
        if (a == start) continue;
        auto it = zoc.find(a);
        // An approach cell held by a different guard would start the wrong fight.
        if (it != zoc.end() && it->second != attack) continue;
        // The cell may be in the avoid set and has to be opened for its own search.
        avoid.erase(a);
        RoutePlan r = find_route_with_links(pid, start, a, avoid, false);
        // Once tried, the approach cell stays avoided for the later ones.
        avoid.insert(a);
        // On equal cost the earlier approach stays, and the goal itself is tried first.
        if (r.reachable && (!plan.reachable || r.cost < plan.cost)) plan = std::move(r);
      }
    }
  }
  if (!plan.reachable) plan = find_route_with_links(pid, start, goal, {}, true);
  if (plan.via_link) {
    const MapObject* entry = map_objects.at(plan.link_entry);
    plan.link_kind = entry ? entry->type : "";
  }
  return plan;
}

// A bad grid or an exit off the map counts as blocked, so that no hero is sent there. The moving
// hero does not block their own exit.
bool WorldTurnSim::is_travel_link_exit_blocked(int64_t pid, Cell exit) const {
  if (!in_map(exit) || !WorldGrid::grid_ok(map_tiles, map_width, map_height)) return true;
  if (map_tiles[static_cast<size_t>(exit.r) * map_width + exit.c] == WorldGrid::TILE_OBSTACLE) return true;
  return _other_hero_at(exit, pid) >= 0;
}

// Index of the first other player whose hero lives and stands on the cell, or -1. A record without
// the alive flags reads as dead here, so it blocks nothing.
int64_t WorldTurnSim::_other_hero_at(Cell cell, int64_t pid) const {
  for (int64_t other = 0; other < static_cast<int64_t>(players.size()); ++other) {
    if (other == pid) continue;
    const ojson& p = players[static_cast<size_t>(other)];
    if (!read_bool(p, "alive", false) || !read_bool(p, "hero_alive", false)) continue;
    if (get_hero_cell(other) == cell) return other;
  }
  return -1;
}

bool WorldTurnSim::is_guarded_object(const MapObject& obj) { return !obj.is_cleared() && obj.has_guard(); }

// The listed kinds block until they are cleared, even with no guard recorded on them. Pickups
// block when they actually have a guard, and other kinds do not block at all.
bool WorldTurnSim::has_blocking_neutral_guard(const MapObject& obj) {
  if (obj.is_cleared()) return false;
  const std::string& t = obj.type;
  if (t == "MINE" || t == "VAULT" || t == "OBELISK" || t == "WILD_BARRACKS" || t == "SANCTUM" || t == "GATE_GUARD") {
    return true;
  }
  if (t.rfind("PICKUP_", 0) == 0) return is_guarded_object(obj);
  return false;
}

// The guard as a list of stacks with a positive count. The single guard_unit pair is used when the
// army yields nothing, so the two sources are not added together. An object with neither gives an
// empty army.
Army WorldTurnSim::get_object_guard_army(const MapObject& obj) {
  Army out;
  if (obj.guard_army) {
    for (const ArmyStack& st : *obj.guard_army) {
      if (st.count > 0) out.push_back(st);
    }
  }
  if (out.empty() && obj.guard_unit && !obj.guard_unit->empty() && obj.guard_count.value_or(0) > 0) {
    ArmyStack st;
    st.unit_id = *obj.guard_unit;
    st.count = *obj.guard_count;
    out.push_back(std::move(st));
  }
  return out;
}

}  // namespace qdr
