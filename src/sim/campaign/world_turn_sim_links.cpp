// Ferries and portals, the hero's sight, and the guards a step meets.

#include "sim/campaign/player_record.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

namespace {

// Returned when there is no destination; it lies outside every map.
constexpr Cell NO_CELL{-1, -1};

bool is_link_kind(std::string_view kind) { return kind == "FERRY" || kind == "PORTAL"; }

}  // namespace

// Gives the type of link the living hero stands on, or an empty string.
std::string WorldTurnSim::travel_link_type(int64_t pid) const {
  if (!has_living_hero(pid)) return "";
  const MapObject* obj = map_objects.at(get_hero_cell(pid));
  if (!obj || !is_link_kind(obj->type)) return "";
  return obj->type;
}

Cell WorldTurnSim::travel_destination(int64_t pid, std::string_view kind) const {
  if (!is_link_kind(kind) || travel_link_type(pid) != kind) return NO_CELL;
  return WorldGrid::travel_target(map_objects, get_hero_cell(pid));
}

// An empty string means that the trip is allowed. The first failing test names the reason, so a
// guard is reported before missing movement points, and these before an occupied exit.
std::string WorldTurnSim::travel_link_block_reason(int64_t pid, Cell target, std::string_view kind) const {
  // The map test also rejects a target of {-1, -1}, which would otherwise equal the NO_CELL of a
  // missing link.
  if (!in_map(target) || !(travel_destination(pid, kind) == target)) return "BLOCKED";
  const Cell here = get_hero_cell(pid);
  const ZocMap zoc = get_active_zoc_map();
  if (!travel_guard_key(here).empty() || zoc.count(here) || zoc.count(target)) return "GUARDED";
  // The tolerance keeps rounding in the stored points from refusing a hero who has exactly the
  // cost.
  if (hero_mp(pid) + MP_EPS < static_cast<double>(LINK_TRAVEL_COST)) return "NO_MP";
  if (_other_hero_at(target, pid) >= 0) return "EXIT_OCCUPIED";
  if (is_travel_link_exit_blocked(pid, target)) return "BLOCKED";
  return "";
}

// Repeats the full check before writing, so a refused trip changes nothing. That check requires a
// living hero, which is why pid may then index players directly.
bool WorldTurnSim::use_travel_link(int64_t pid, Cell target, std::string_view kind) {
  if (!travel_link_block_reason(pid, target, kind).empty()) return false;
  ojson& p = players[static_cast<size_t>(pid)];
  p["hero_mp"] = snap_mp(hero_mp(pid) - static_cast<double>(LINK_TRAVEL_COST));
  p["hero_pos"] = cell_to_json(target);
  _reveal_for(pid, target, hero_vision(pid, target));
  return true;
}

// Starts at 4, or 6 with scouting, and each of the two sub-skills can add 2, for at most 10.
int WorldTurnSim::hero_vision(int64_t pid, Cell cell) const {
  const ojson* p = player(pid);
  if (!p) return 4;
  int radius = hero_traits::skill_level(*p, "SK_SCOUTING") > 0 ? 6 : 4;
  if (hero_traits::has_sub(*p, "SUB_SCOUT_VISION")) radius += 2;
  if (hero_traits::has_sub(*p, "SUB_PATH_SCOUT_BONUS")) {
    const bool road = in_map(cell) && WorldGrid::grid_ok(map_tiles, map_width, map_height) &&
                      map_tiles[static_cast<size_t>(cell.r) * map_width + cell.c] == WorldGrid::TILE_ROAD;
    // The second bonus applies off the road. A cell outside the map or an unusable grid counts as
    // off the road.
    if (!road) radius += 2;
  }
  return radius;
}

// Fog is tracked for player 0 only, so moves of other players reveal nothing.
void WorldTurnSim::_reveal_for(int64_t pid, Cell centre, int radius) {
  if (pid != 0 || !in_map(centre)) return;
  WorldGrid::reveal_fog(fog_revealed, centre, radius, map_width, map_height);
}

ZocMap WorldTurnSim::get_active_zoc_map() const {
  return WorldGrid::get_zoc_map(map_objects, map_tiles, map_width, map_height);
}

std::string WorldTurnSim::travel_guard_key(Cell cell) const { return WorldGrid::travel_guard_key(map_objects, cell); }

// Zones of control are checked before travel guards, and in both the cell being left comes before
// the one entered. An empty key means that the step meets no guard.
std::string WorldTurnSim::step_guard_encounter(Cell from, Cell to, const ZocMap& zoc) const {
  if (auto it = zoc.find(from); it != zoc.end()) return it->second;
  if (auto it = zoc.find(to); it != zoc.end()) return it->second;
  std::string key = travel_guard_key(from);
  if (key.empty()) key = travel_guard_key(to);
  return key;
}

// Notes the side from which a travel guard is met: the target cell if this guard also watches it,
// else the cell being left. Other objects are not changed.
void WorldTurnSim::_record_travel_guard_approach(const std::string& key, Cell from, Cell to) {
  MapObject* obj = map_objects.find(key);
  if (!obj || !obj->travel_guard.value_or(false)) return;
  obj->battle_approach = travel_guard_key(to) == key ? to : from;
}

// Tests only the link, the guards and the exit. Movement points and a hero standing on the exit
// are checked in travel_link_block_reason().
bool WorldTurnSim::_travel_edge_open(int64_t pid, Cell from, Cell dest, const ZocMap& zoc) const {
  if (!(WorldGrid::travel_target(map_objects, from) == dest)) return false;
  if (!step_guard_encounter(from, dest, zoc).empty()) return false;
  return !is_travel_link_exit_blocked(pid, dest);
}

}  // namespace qdr
