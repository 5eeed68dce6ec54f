// The sanctum capture and the collapse: the stage schedule, the daily round of
// eliminations, the safe radius and outer supply zone, and the nearest safe cell.

#include <algorithm>
#include <cmath>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

// A stage left over in an inactive game reads as 0, so callers can compare the phase without
// testing collapse_active themselves.
int64_t WorldTurnSim::collapse_phase() const { return collapse_active ? collapse_stage : 0; }

// Distance from the sanctum, in cells, that still counts as supplied. With no collapse running it
// is 999.0, and a negative value means that no cell is safe.
double WorldTurnSim::outer_supply_safe_radius() const {
  if (!collapse_active) return 999.0;
  // The entry of the current stage wins over the formulas below. An entry without a radius reads
  // as -1.0, the same as the last stage.
  for (const auto& e : collapse_schedule) {
    if (read_int(e, "stage", 0) == collapse_stage) return read_real(e, "radius", -1.0);
  }
  // Older saves may lack the schedule: the same formulas from the map size.
  const double s = static_cast<double>(std::max(map_width, map_height));
  // The fractions scale with the longer map side and the floors keep small maps playable. With a
  // side of 20, stage 1 gives 7.6 and stage 2 gives 4.8; with a side of 10, the products 3.8 and
  // 2.4 are raised to 4.5 and 3.0.
  if (collapse_stage <= 1) return std::max(4.5, 0.38 * s);
  if (collapse_stage == 2) return std::max(3.0, 0.24 * s);
  if (collapse_stage == 3) return 1.6;
  return -1.0;
}

// Straight-line distance from the sanctum, with the edge itself still safe. At radius 1.6 a
// diagonal neighbour (about 1.41) is inside, while a cell two steps away in a straight line is
// outside.
bool WorldTurnSim::is_cell_in_outer_supply_zone(Cell cell) const {
  if (!collapse_active) return false;
  const double radius = outer_supply_safe_radius();
  // In the last stage even the sanctum's own cell is outside.
  if (radius < 0.0) return true;
  const Cell centre = get_sanctum_cell();
  const double dx = static_cast<double>(cell.c) - static_cast<double>(centre.c);
  const double dy = static_cast<double>(cell.r) - static_cast<double>(centre.r);
  return std::sqrt(dx * dx + dy * dy) > radius;
}

// One owned castle inside the radius is enough to clear the player. A valid player who owns no
// placed castle falls through the loop and counts as in the zone.
bool WorldTurnSim::is_player_in_outer_supply_zone(int64_t pid) const {
  if (!collapse_active || !valid_player(pid)) return false;
  for (const auto& e : map_objects) {
    const MapObject& obj = e.obj;
    if (obj.type != "CASTLE" || obj.owner_id.value_or(-1) != pid || !obj.pos) continue;
    if (!is_cell_in_outer_supply_zone(*obj.pos)) return false;
  }
  return true;
}

// Stage 1 does not halt supply: the halt needs stage 2 or later, with no castle of the player
// inside the radius.
bool WorldTurnSim::is_player_outer_supply_halted(int64_t pid) const {
  return collapse_phase() >= 2 && is_player_in_outer_supply_zone(pid);
}

namespace {

ojson stage_entry(int64_t stage, int64_t day, double radius) {
  return ojson{{"stage", stage}, {"effective_day", day}, {"radius", radius}};
}

}  // namespace

// Length of one collapse stage in days: long enough for the slowest living rival of the holder to
// reach the sanctum, and not below MIN_COLLAPSE_DAYS.
int64_t WorldTurnSim::compute_sanctum_collapse_days(int64_t holder_id) const {
  int64_t k = MIN_COLLAPSE_DAYS;
  const Cell sanctum = get_sanctum_cell();
  for (int64_t pid = 0; pid < static_cast<int64_t>(players.size()); ++pid) {
    if (pid == holder_id || !read_bool(players[static_cast<size_t>(pid)], "alive", true)) continue;
    const double cost = estimate_travel_cost_with_links(pid, get_hero_cell(pid), sanctum);
    // The floor of 1 keeps a hero without movement points from causing a division by zero.
    const double per_day = static_cast<double>(std::max<int64_t>(1, hero_mp_limit(pid)));
    // Partial days round up and one spare day is added: a cost of 45 at 20 points a day is 2.25,
    // so 3, then 4. The saturating add keeps a huge day count from wrapping round.
    const int64_t days = whole_math::sat_add(cut_to_int64(std::ceil(cost / per_day)), 1);
    k = std::max(k, days);
  }
  return k;
}

// Records the new holder and, in BLACK_BOX mode, starts the collapse once.
void WorldTurnSim::trigger_sanctum_capture(int64_t pid) {
  if (!valid_player(pid)) return;
  sanctum_owner_id = pid;
  // The owner has been set by now, so a later capture still changes hands, but it does not restart
  // a running collapse or move its dates.
  if (game_mode != "BLACK_BOX" || collapse_active) return;
  using whole_math::sat_add;
  // Measured from where the heroes stand at this moment. The schedule is then fixed, however they
  // move later.
  const int64_t k = compute_sanctum_collapse_days(pid);
  const int64_t d = game_day;
  const double s = static_cast<double>(std::max(map_width, map_height));
  // Each stage starts k days after the one before, the last at least 2 days after. Capture on day
  // 10 with k = 3 gives stage 2 on day 13, stage 3 on day 16 and stage 4 on day 19, 9 days in
  // total.
  const int64_t day2 = sat_add(d, k);
  const int64_t day3 = sat_add(day2, k);
  const int64_t day4 = sat_add(day3, std::max<int64_t>(2, k));
  collapse_active = true;
  collapse_stage = 1;
  // Entries go in by rising stage. next_collapse_info takes the first later entry and
  // _settle_collapse_round reads the last one as the end, so both depend on this order.
  collapse_schedule = {stage_entry(1, d, std::max(4.5, 0.38 * s)), stage_entry(2, day2, std::max(3.0, 0.24 * s)),
                       stage_entry(3, day3, 1.6), stage_entry(4, day4, -1.0)};
  collapse_total_days = whole_math::sat_sub(day4, d);
  collapse_days_left = std::max<int64_t>(0, whole_math::sat_sub(day4, game_day));
}

// Runs at the day's close, before game_day moves on. Players are judged by the stage that held
// today, and the stage is raised for tomorrow afterwards; swapping the two would apply a new
// radius a day early.
void WorldTurnSim::_settle_collapse_round() {
  if (!collapse_active || game_mode != "BLACK_BOX" || campaign_result != "ONGOING") return;
  // Days spent outside are not counted in stages 1 and 2, which hurt supply and income but
  // eliminate nobody.
  if (collapse_stage >= 3) {
    std::vector<size_t> marked;
    for (size_t i = 0; i < players.size(); ++i) {
      ojson& p = players[i];
      if (!read_bool(p, "alive", true)) continue;
      const int64_t pid = static_cast<int64_t>(i);
      // Stage 4 puts everyone outside, and a player without a living hero is outside wherever the
      // hero last stood. The hero's cell is looked up after both tests fail.
      const bool outside = collapse_stage >= 4 || !read_bool(p, "hero_alive", false) ||
                           is_cell_in_outer_supply_zone(get_hero_cell(pid));
      if (outside) {
        const int64_t days = whole_math::sat_add(read_int(p, "outside_zone_days", 0), 1);
        p["outside_zone_days"] = days;
        if (days >= OUTSIDE_ELIM_LIMIT_DAYS) marked.push_back(i);
      } else {
        // One day inside clears the count, so the limit is on days outside in a row.
        p["outside_zone_days"] = 0;
      }
    }
    // Players who reach the limit on the same day fall together, once everyone has been judged.
    for (size_t i : marked) {
      players[i]["alive"] = false;
      players[i]["hero_alive"] = false;
    }
  }
  // With stage 2 due on day 13, the close of day 12 computes 13 here and raises the stage, so day
  // 13 starts with the smaller radius.
  const int64_t next_day = whole_math::sat_add(game_day, 1);
  for (const auto& e : collapse_schedule) {
    const int64_t stage = read_int(e, "stage", 0);
    // The stage can rise but not fall, and if several entries are due the highest one holds at the
    // end of the loop. An entry without a day defaults to the day after next_day and so stays
    // inactive.
    if (stage > collapse_stage && read_int(e, "effective_day", next_day + 1) <= next_day) collapse_stage = stage;
  }
  if (!collapse_schedule.empty()) {
    // Counted from the coming day and held at 0 once the last stage has begun.
    const int64_t last_day = read_int(collapse_schedule.back(), "effective_day", next_day);
    collapse_days_left = std::max<int64_t>(0, whole_math::sat_sub(last_day, next_day));
  }
}

// The entry of the coming stage, or an empty object when no collapse runs or the last stage is
// reached. Callers test for empty before reading the radius.
ojson WorldTurnSim::next_collapse_info() const {
  if (!collapse_active) return ojson::object();
  for (const auto& e : collapse_schedule) {
    if (e.is_object() && read_int(e, "stage", 0) > collapse_stage) return e;
  }
  return ojson::object();
}

// Finds cells that may still be safe today but will be lost at the next stage. On a map with side
// 20 in stage 1, a cell 6 away is inside 7.6 but outside the coming 4.8.
bool WorldTurnSim::_is_cell_outside_next_ring(Cell cell) const {
  const ojson next = next_collapse_info();
  if (next.empty()) return false;
  const double radius = read_real(next, "radius", -1.0);
  // The last stage is next, and it leaves no cell safe.
  if (radius < 0.0) return true;
  const Cell centre = get_sanctum_cell();
  const double dx = static_cast<double>(cell.c) - static_cast<double>(centre.c);
  const double dy = static_cast<double>(cell.r) - static_cast<double>(centre.r);
  return std::sqrt(dx * dx + dy * dy) > radius;
}

// The first matching castle decides: by hub id when that is not negative, otherwise by owner. If
// no placed castle matches, the answer covers the owner's castles as a whole.
bool WorldTurnSim::is_hub_in_outer_supply_zone(int64_t hub_id, int64_t owner_id) const {
  if (!collapse_active) return false;
  for (const auto& e : map_objects) {
    const MapObject& o = e.obj;
    if (o.type != "CASTLE" || !o.pos) continue;
    const bool match = hub_id >= 0 ? o.hub_id.value_or(-1) == hub_id : o.owner_id.value_or(-1) == owner_id;
    if (match) return is_cell_in_outer_supply_zone(*o.pos);
  }
  return is_player_in_outer_supply_zone(owner_id);
}

// Owning the sanctum is not enough to hold it: the owner's hero must be alive, stand on its cell
// and have a non-empty army. Otherwise the result is -1.
int64_t WorldTurnSim::get_sanctum_garrison_pid() const {
  if (!valid_player(sanctum_owner_id)) return -1;
  const ojson& p = players[static_cast<size_t>(sanctum_owner_id)];
  if (!has_living_hero(sanctum_owner_id)) return -1;
  if (!(get_hero_cell(sanctum_owner_id) == get_sanctum_cell())) return -1;
  const ojson* army = read_arr(p, "hero_army");
  return army && !army->empty() ? sanctum_owner_id : -1;
}

// Cheapest safe cell for the hero by travel cost, not by distance, found with a Dijkstra search
// from the hero's cell. The sanctum may be crossed but is not picked by the search; it is returned
// directly when the player, the grid or the start cell is unusable.
Cell WorldTurnSim::_find_nearest_safe_cell(int64_t pid, bool use_next_ring, const MapCellSet& avoid) const {
  const Cell sanctum = get_sanctum_cell();
  if (!valid_player(pid) || !WorldGrid::grid_ok(map_tiles, map_width, map_height)) return sanctum;
  const Cell start = get_hero_cell(pid);
  if (!in_map(start)) return sanctum;

  double r = outer_supply_safe_radius();
  if (use_next_ring) {
    const ojson next = next_collapse_info();
    const double nr = next.empty() ? -1.0 : read_real(next, "radius", -1.0);
    // A next stage without a positive radius offers no ring to aim for, so the current radius
    // stays.
    if (nr > 0.0) r = nr;
  }
  const double r2 = r * r;
  const int w = map_width;
  const int n = map_width * map_height;
  auto idx = [w](Cell c) { return c.r * w + c.c; };
  auto dist2 = [&](Cell c) {
    const double dx = static_cast<double>(c.c) - sanctum.c;
    const double dy = static_cast<double>(c.r) - sanctum.r;
    return dx * dx + dy * dy;
  };
  const CellMask avoid_mask = WorldGrid::to_mask(avoid, map_width, map_height);
  // An empty mask means that nothing is to be avoided, and it must not be indexed.
  auto avoided = [&](int i) { return !avoid_mask.empty() && avoid_mask[static_cast<size_t>(i)] != 0; };

  const ZocMap zoc = get_active_zoc_map();
  // One outgoing link per cell, -1 for none. A link is entered in one direction, and a later
  // object on the same cell replaces an earlier one.
  std::vector<int> link(static_cast<size_t>(n), -1);
  for (const auto& e : map_objects) {
    const MapObject& o = e.obj;
    if ((o.type != "FERRY" && o.type != "PORTAL") || !o.pos) continue;
    const std::optional<Cell>& dest = o.destination ? o.destination : o.target;
    if (!dest || !in_map(*o.pos) || !in_map(*dest)) continue;
    // Links are filtered here because the search follows them without testing the avoid mask
    // again.
    if (avoided(idx(*o.pos)) || avoided(idx(*dest))) continue;
    if (!_travel_edge_open(pid, *o.pos, *dest, zoc)) continue;
    link[static_cast<size_t>(idx(*o.pos))] = idx(*dest);
  }

  const bool has_biomes = map_biomes.size() >= map_tiles.size();
  const double nonroad = _hero_nonroad_cost(pid);
  const int own_zone = static_cast<int>(pid);
  std::vector<float> cost(static_cast<size_t>(n), 1e9f);
  std::vector<uint8_t> settled(static_cast<size_t>(n), 0);
  // A binary min-heap in two parallel arrays: prio[i] belongs to heap_cell[i], so both must be
  // swapped, pushed and popped together.
  std::vector<float> prio;
  std::vector<int> heap_cell;
  auto push = [&](float p, int cell) {
    prio.push_back(p);
    heap_cell.push_back(cell);
    size_t i = prio.size() - 1;
    while (i > 0) {
      const size_t parent = (i - 1) / 2;
      if (!(prio[i] < prio[parent])) break;
      std::swap(prio[i], prio[parent]);
      std::swap(heap_cell[i], heap_cell[parent]);
      i = parent;
    }
  };
  // Needs a non-empty heap, which the search loop checks. The last entry moves to the root and
  // sinks below its cheaper child; with a single entry both arrays simply become empty.
  auto pop = [&]() {
    const int top = heap_cell[0];
    prio[0] = prio.back();
    heap_cell[0] = heap_cell.back();
    prio.pop_back();
    heap_cell.pop_back();
    size_t i = 0;
    while (true) {
      const size_t l = 2 * i + 1;
      if (l >= prio.size()) break;
      const size_t rc = l + 1;
      const size_t c = (rc < prio.size() && prio[rc] < prio[l]) ? rc : l;
      if (!(prio[c] < prio[i])) break;
      std::swap(prio[c], prio[i]);
      std::swap(heap_cell[c], heap_cell[i]);
      i = c;
    }
    return top;
  };
  // A cheaper route pushes the cell again instead of changing its old heap entry, so one cell can
  // be in the heap several times.
  auto relax = [&](int to, double c) {
    if (c < static_cast<double>(cost[static_cast<size_t>(to)])) {
      cost[static_cast<size_t>(to)] = static_cast<float>(c);
      push(static_cast<float>(c), to);
    }
  };

  // If no reachable cell lies inside the radius, the answer is the reached cell nearest the
  // sanctum, or the start when nothing improves on it.
  Cell fallback = start;
  double best = dist2(start);
  cost[static_cast<size_t>(idx(start))] = 0.0f;
  push(0.0f, idx(start));
  while (!prio.empty()) {
    const int cur_i = pop();
    // Drops the costlier duplicates that relax leaves behind.
    if (settled[static_cast<size_t>(cur_i)]) continue;
    settled[static_cast<size_t>(cur_i)] = 1;
    const Cell cur{cur_i % w, cur_i / w};
    // Neighbours are filtered before they are pushed, but the start cell is not, and a link's end
    // is not tested for an obstacle, so the tile is checked again here.
    if (!(cur == sanctum) && !avoided(cur_i) && map_tiles[static_cast<size_t>(cur_i)] != WorldGrid::TILE_OBSTACLE) {
      const double d2 = dist2(cur);
      // Cells settle in order of rising cost, so the first one inside the radius is also the
      // cheapest and the search can stop.
      if (d2 <= r2) return cur;
      if (d2 < best) {
        best = d2;
        fallback = cur;
      }
    }
    const double here = static_cast<double>(cost[static_cast<size_t>(cur_i)]);
    for (Cell d : WorldGrid::DIRS_8) {
      const Cell nb{cur.c + d.c, cur.r + d.r};
      if (!in_map(nb)) continue;
      const int ni = idx(nb);
      if (map_tiles[static_cast<size_t>(ni)] == WorldGrid::TILE_OBSTACLE || avoided(ni)) continue;
      const bool diagonal = d.c != 0 && d.r != 0;
      // A diagonal step needs both cells beside it free of obstacles, so a route cannot cut a
      // corner or slip between two blocked cells.
      if (diagonal && (map_tiles[static_cast<size_t>(idx(Cell{nb.c, cur.r}))] == WorldGrid::TILE_OBSTACLE ||
                       map_tiles[static_cast<size_t>(idx(Cell{cur.c, nb.r}))] == WorldGrid::TILE_OBSTACLE)) {
        continue;
      }
      const int biome = has_biomes ? map_biomes[static_cast<size_t>(ni)] : -1;
      relax(ni, here + WorldGrid::terrain_step_cost(map_tiles[static_cast<size_t>(ni)], diagonal, biome, own_zone,
                                                      nonroad));
    }
    if (const int far = link[static_cast<size_t>(cur_i)]; far >= 0) relax(far, here + static_cast<double>(LINK_TRAVEL_COST));
  }
  return fallback;
}

}  // namespace qdr
