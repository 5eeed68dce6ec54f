// The rivals' model of danger: which enemy hero can reach a cell within some days, how strong it is,
// and the power a rival reads into a town.

#include <algorithm>
#include <limits>
#include <memory>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

// Returns the lowest matching player id, or -1 when no living hero stands there. Passing -1 as
// exclude_pid excludes nobody.
int64_t WorldTurnSim::_hero_at_cell(Cell cell, int64_t exclude_pid) const {
  for (int64_t pid = 0; pid < static_cast<int64_t>(players.size()); ++pid) {
    if (pid == exclude_pid || !has_living_hero(pid)) continue;
    if (get_hero_cell(pid) == cell) return pid;
  }
  return -1;
}

// One day's movement plus 15 percent and one point: a limit of 20 gives 24. It looks at no
// terrain, unlike the costs used by _ai_threat_hero().
double WorldTurnSim::_ai_hero_reach(int64_t pid) const {
  return static_cast<double>(hero_mp_limit(pid)) * 1.15 + 1.0;
}

// Returns the strongest enemy whose travel cost to the cell fits into the given days, or -1. With
// a limit of 20 and 2 days, a cost up to 40 counts. Equal power keeps the lower id. A shared cache
// is keyed by the enemy alone although the costs also depend on pid, so use one cache for one pid
// and discard it when the world changes.
int64_t WorldTurnSim::_ai_threat_hero(int64_t pid, Cell cell, int64_t days, int64_t ignore_pid,
                                      std::optional<Cell> skip_cell, ThreatCache* cache) const {
  ThreatCache local;
  ThreatCache& costs_by_enemy = cache ? *cache : local;
  int64_t best = -1;
  int64_t best_power = 0;
  for (int64_t other = 0; other < static_cast<int64_t>(players.size()); ++other) {
    if (other == pid || other == ignore_pid) continue;
    // In the first week only the human's hero counts as a threat.
    if (other != 0 && game_day <= 7) continue;
    if (!has_living_hero(other)) continue;
    if (skip_cell && get_hero_cell(other) == *skip_cell) continue;
    const int64_t power = _estimate_army_power(other);
    // Power is compared before the costs are fetched, so an enemy that could not replace the
    // current best costs no travel grid.
    if (power <= 0 || power <= best_power) continue;
    auto it = costs_by_enemy.find(other);
    if (it == costs_by_enemy.end()) it = costs_by_enemy.emplace(other, _ai_threat_travel_costs(other, pid)).first;
    const double cost = it->second->at(cell);
    if (cost == std::numeric_limits<double>::infinity()) continue;
    if (cost <= static_cast<double>(hero_mp_limit(other)) * static_cast<double>(days) + MP_EPS) {
      best = other;
      best_power = power;
    }
  }
  return best;
}

// This is the power of the single strongest hero in reach, not the sum of all of them; 0 means no
// threat.
int64_t WorldTurnSim::_ai_enemy_power_near(int64_t pid, Cell cell, int64_t days, int64_t ignore_pid,
                                           std::optional<Cell> skip_cell, ThreatCache* cache) const {
  const int64_t hero = _ai_threat_hero(pid, cell, days, ignore_pid, skip_cell, cache);
  return hero >= 0 ? _estimate_army_power(hero) : 0;
}

// The column is tested by itself because a column equal to the width would land on the first cell
// of the next row. An empty grid, as returned for an unknown enemy, answers infinity everywhere.
double WorldTurnSim::ThreatReach::at(Cell c) const {
  if (width <= 0 || c.c < 0 || c.r < 0 || c.c >= width) return std::numeric_limits<double>::infinity();
  const size_t i = static_cast<size_t>(c.r) * static_cast<size_t>(width) + static_cast<size_t>(c.c);
  return i < cost.size() ? cost[i] : std::numeric_limits<double>::infinity();
}

// Gathers the obstacles as this enemy meets them, then looks for a stored grid before computing
// one. The shared pointer keeps a result alive for its holder even after the memo has dropped it.
std::shared_ptr<const WorldTurnSim::ThreatReach> WorldTurnSim::_ai_threat_travel_costs(int64_t enemy_pid,
                                                                                       int64_t pid) const {
  auto none = std::make_shared<const ThreatReach>();
  if (!valid_player(enemy_pid)) return none;
  const ZocMap zoc = get_active_zoc_map();
  MapCellSet blocked;
  for (const auto& [cell, key] : zoc) blocked.insert(cell);
  MapCellSet terminal;
  for (int64_t other = 0; other < static_cast<int64_t>(players.size()); ++other) {
    // The hero of pid is left out here as well as the enemy's own, which makes the result differ
    // from one rival to another.
    if (other == enemy_pid || other == pid || !has_living_hero(other)) continue;
    terminal.insert(get_hero_cell(other));
  }
  LinkMap links;
  for (const auto& e : map_objects) {
    const MapObject& obj = e.obj;
    if (!obj.pos) continue;
    const Cell cell = *obj.pos;
    if (obj.type == "CASTLE") {
      // A castle without an owner reads as -1 and is terminal too, whereas a sanctum below becomes
      // terminal only if another valid player owns it.
      if (obj.owner_id.value_or(-1) != enemy_pid) terminal.insert(cell);
    } else if (obj.type == "FERRY" || obj.type == "PORTAL") {
      if (!travel_guard_key(cell).empty()) {
        blocked.insert(cell);
      } else {
        const Cell exit = WorldGrid::travel_target(map_objects, cell);
        if (_travel_edge_open(enemy_pid, cell, exit, zoc)) links[cell] = exit;
      }
    } else if (has_blocking_neutral_guard(obj) && !get_object_guard_army(obj).empty()) {
      blocked.insert(cell);
    } else if (obj.type == "SANCTUM") {
      const int64_t owner = obj.owner_id.value_or(-1);
      if (valid_player(owner) && owner != enemy_pid) terminal.insert(cell);
    }
  }

  // The reach is a function of exactly these inputs and the map; look for it among the recent ones.
  ThreatReachMemo& memo = _threat_memo;
  // Tiles and biomes are compared by content against the memo's own copies, so any edit to the map
  // discards all stored grids.
  if (memo.width != map_width || memo.height != map_height || memo.tiles != map_tiles || memo.biomes != map_biomes) {
    memo = ThreatReachMemo{};
    memo.width = map_width;
    memo.height = map_height;
    memo.tiles = map_tiles;
    memo.biomes = map_biomes;
  }
  // Any further input to the grid must join this key and the comparison below, or an old grid
  // would be returned for a changed world.
  ThreatReachMemo::Entry key;
  key.enemy = enemy_pid;
  key.start = get_hero_cell(enemy_pid);
  // Two days of movement: 40 for a limit of 20.
  key.budget = 2.0 * static_cast<double>(hero_mp_limit(enemy_pid));
  key.nonroad = _hero_nonroad_cost(enemy_pid);
  key.blocked.assign(blocked.begin(), blocked.end());
  key.terminal.assign(terminal.begin(), terminal.end());
  key.links.assign(links.begin(), links.end());
  for (const ThreatReachMemo::Entry& e : memo.entries) {
    if (e.enemy == key.enemy && e.start == key.start && e.budget == key.budget && e.nonroad == key.nonroad &&
        e.blocked == key.blocked && e.terminal == key.terminal && e.links == key.links) {
      return e.reach;
    }
  }
  auto reach = std::make_shared<ThreatReach>();
  reach->cost = _bounded_travel_grid(enemy_pid, key.budget, false, blocked, terminal, links);
  reach->width = map_width;
  key.reach = reach;
  // A day's worth of rivals and enemies; older entries are not asked for again.
  constexpr size_t MEMO_ENTRIES = 32;
  // The entry at the front is the one inserted first. A hit does not move an entry back, so age
  // decides, not use.
  if (memo.entries.size() >= MEMO_ENTRIES) memo.entries.erase(memo.entries.begin());
  memo.entries.push_back(std::move(key));
  return reach;
}

// Level 1 gives 1.25, level 2 gives 1.40 and level 3 gives 1.55; lower levels count as level 1.
double WorldTurnSim::_ai_fort_factor(int64_t fort_lv) {
  return 1.25 + 0.15 * static_cast<double>(std::max<int64_t>(0, fort_lv - 1));
}

// A garrison worth 1000 behind a level 3 fort counts as 1550.
int64_t WorldTurnSim::_ai_castle_power(int64_t hub_id) const {
  const CastleDefenseInfo info = get_castle_defense_info(hub_id);
  return whole_math::round_i64(static_cast<double>(_army_value(info.garrison)) * _ai_fort_factor(info.fort_lv));
}

// Reads the stored town record directly, so a hub without one counts as 0 and nothing is created.
// A missing fort_lv is taken as 1, which still adds a quarter.
int64_t WorldTurnSim::_ai_town_garrison_power(int64_t pid, int64_t hub_id) const {
  (void)pid;
  const ojson* h = hub(hub_id);
  if (!h || !h->is_object()) return 0;
  const ojson* state = read_obj(*h, "town_state");
  if (!state) return 0;
  const ojson* gar = read_arr(*state, "town_garrison");
  const int64_t value = gar ? _army_value(*gar) : 0;
  return whole_math::round_i64(static_cast<double>(value) * _ai_fort_factor(read_int(*state, "fort_lv", 1)));
}

}  // namespace qdr
