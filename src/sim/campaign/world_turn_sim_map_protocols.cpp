// Leaving a place other than by walking: the town portal and the door jump,
// reviving a fallen hero, and the quote for withdrawing from a battle.

#include <algorithm>
#include <cstdint>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

namespace {

// Works out and carries out the ways a hero changes place without walking, and the price of coming
// back after a defeat. Travel and revival are each split in two: a const quote or check, and a
// mutating call that runs that check again before it touches the player record. An empty reason
// marks an accepted quote. Reviving and withdrawing are both priced from HERO_REVIVE_COST, and a
// withdrawal quote charges nothing by itself.
constexpr double DOOR_JUMP_MP = 2.0;
constexpr int DOOR_JUMP_REACH = 4;

}  // namespace

ojson AdventureProtocolQuote::to_json() const {
  ojson j{{"reason", reason}};
  // A refused quote leaves out target and cost, so a reader of the JSON must look at reason first.
  if (reason.empty()) {
    j["target"] = cell_to_json(target);
    j["mp_cost"] = mp_cost;
  }
  return j;
}

ojson WithdrawalQuote::to_json() const {
  return ojson{{"reason", reason}, {"hub_id", hub_id}, {"fee", fee}, {"ransom", ransom}};
}

AdventureProtocolQuote WorldTurnSim::quote_adventure_protocol(int64_t pid, const std::string& protocol_id,
                                                              int64_t hub_id) const {
  AdventureProtocolQuote q;
  if (!has_living_hero(pid)) {
    q.reason = "hero_fallen";
    return q;
  }
  const ojson* target_hub = hub(hub_id);
  Cell hub_cell{-1, -1};
  bool hub_has_pos = false;
  if (target_hub) {
    if (const ojson* pos = read_any(*target_hub, "pos")) hub_has_pos = read_cell(*pos, hub_cell);
  }
  if (protocol_id == "P_INF_TOWN_PORTAL") {
    if (!target_hub || read_int(*target_hub, "owner_id", -1) != pid) {
      q.reason = "no_owned_town";
      return q;
    }
    // A hub without a readable cell still gives a valid portal: {-1, -1} tells
    // cast_adventure_protocol to change the hub and leave hero_pos alone.
    q.target = hub_has_pos ? hub_cell : Cell{-1, -1};
    q.mp_cost = 0.0;
    return q;
  }
  if (protocol_id != "P_DIF_DIM_DOOR") {
    q.reason = "unavailable";
    return q;
  }
  if (hero_mp(pid) + MP_EPS < DOOR_JUMP_MP) {
    q.reason = "no_mp";
    return q;
  }
  if (!WorldGrid::grid_ok(map_tiles, map_width, map_height)) {
    q.reason = "unavailable";
    return q;
  }
  const Cell here = get_hero_cell(pid);
  // For the jump the hub only sets a direction and need not be owned. Without a hub cell the hero
  // heads for the middle of the map.
  const Cell goal = hub_has_pos ? hub_cell : Cell{map_width / 2, map_height / 2};
  // Each axis moves at most DOOR_JUMP_REACH cells toward the goal.
  auto toward = [](int from, int to) {
    // From 10 toward 3 the difference of -7 is clamped to -4, giving 6; toward 12 it is +2 and
    // lands exactly. The axes move independently, so a jump may be diagonal. The 64-bit sum keeps
    // extreme coordinates from overflowing before the final clamp.
    const int64_t moved = static_cast<int64_t>(from) +
                          std::clamp<int64_t>(static_cast<int64_t>(to) - from, -DOOR_JUMP_REACH, DOOR_JUMP_REACH);
    return static_cast<int>(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
  };
  const Cell landing{toward(here.c, goal.c), toward(here.r, goal.r)};
  if (landing == here || !in_map(landing)) {
    q.reason = "invalid_landing";
    return q;
  }
  // Only player 0 gets past this test, and only for a cell listed in fog_revealed; a fog record
  // that is not an object counts as unseen.
  if (pid != 0 || !fog_revealed.is_object() || !fog_revealed.contains(cell_key(landing))) {
    q.reason = "hidden_landing";
    return q;
  }
  const MapObject* there = map_objects.at(landing);
  bool invalid = is_travel_link_exit_blocked(pid, landing);
  invalid = invalid || (there && there->type == "CASTLE" && there->owner_id.value_or(-1) != pid);
  invalid = invalid || (there && is_guarded_object(*there));
  // The search runs only if the tests above passed. It starts from the hero's cell with the gates
  // as blockers, so a jump cannot skip over a gate into an area closed off by it.
  if (!invalid) {
    const MapCellSet gates = WorldGrid::_gate_blockers(map_objects, map_tiles, map_width, map_height);
    invalid = WorldGrid::reachable_cells(map_tiles, map_width, map_height, here, gates).count(landing) == 0;
  }
  if (invalid) {
    q.reason = "invalid_landing";
    return q;
  }
  q.target = landing;
  q.mp_cost = DOOR_JUMP_MP;
  return q;
}

bool WorldTurnSim::cast_adventure_protocol(int64_t pid, const std::string& protocol_id, int64_t hub_id) {
  const AdventureProtocolQuote q = quote_adventure_protocol(pid, protocol_id, hub_id);
  if (!q.reason.empty()) return false;
  ojson& p = players[static_cast<size_t>(pid)];
  if (protocol_id == "P_INF_TOWN_PORTAL") {
    p["hero_hub_id"] = hub_id;
    // Older hubs without a cell only move the hub-graph position.
    if (q.target.c < 0 || q.target.r < 0) return true;
  }
  if (q.mp_cost > 0.0) p["hero_mp"] = snap_mp(hero_mp(pid) - q.mp_cost);
  p["hero_pos"] = cell_to_json(q.target);
  _reveal_for(pid, q.target, 5);
  return true;
}

int64_t WorldTurnSim::hero_recovery_days_left(int64_t pid) const {
  const ojson* p = player(pid);
  if (!p) return 0;
  const int64_t ready = whole_math::sat_add(read_int(*p, "hero_died_day", -99), HERO_REVIVE_COOLDOWN_DAYS);
  return std::max<int64_t>(0, whole_math::sat_sub(ready, game_day));
}

bool WorldTurnSim::can_revive_hero(int64_t pid) const {
  const ojson* p = player(pid);
  // A missing alive counts as a player still in the game, while a missing hero_alive counts as a
  // fallen hero.
  if (!p || !read_bool(*p, "alive", true) || read_bool(*p, "hero_alive", false)) return false;
  const ojson* towns = read_arr(*p, "town_ids");
  if (!towns || towns->empty()) return false;
  return hero_recovery_days_left(pid) == 0 && read_int(*p, "cap", 0) >= HERO_REVIVE_COST;
}

bool WorldTurnSim::revive_hero(int64_t pid) {
  if (!can_revive_hero(pid)) return false;
  ojson& p = players[static_cast<size_t>(pid)];
  p["cap"] = whole_math::sat_sub(read_int(p, "cap", 0), HERO_REVIVE_COST);
  p["hero_alive"] = true;
  p["revive_used"] = true;
  // Index 0 exists because can_revive_hero refuses an empty town list. If that first town has no
  // readable cell, hero_pos keeps its old value.
  const auto first = to_opt_int((*read_arr(p, "town_ids"))[0]);
  if (first) {
    p["hero_hub_id"] = *first;
    if (const ojson* h = hub(*first)) {
      Cell at;
      if (const ojson* pos = read_any(*h, "pos"); pos && read_cell(*pos, at)) p["hero_pos"] = cell_to_json(at);
    }
  }
  const ojson* army = read_arr(p, "hero_army");
  // An army still on record is kept; only an empty or missing one is replaced by tier 1 starter
  // stacks.
  if (!army || army->empty()) p["hero_army"] = _default_starter_army(read_str(p, "faction_id"), pid, 1);
  return true;
}

WithdrawalQuote WorldTurnSim::quote_campaign_withdrawal(int64_t pid, const ojson& surviving_army, bool surrender) const {
  WithdrawalQuote q;
  q.fee = HERO_REVIVE_COST;
  if (!has_living_hero(pid)) return q;
  int64_t home = -1;
  for (int64_t h : get_ordered_town_ids(pid)) {
    const ojson* rec = hub(h);
    // Being in the town list is not enough: the hub record must also name this player as owner.
    // The first match wins.
    if (rec && rec->is_object() && read_int(*rec, "owner_id", -1) == pid) {
      home = h;
      break;
    }
  }
  if (home < 0) return q;
  q.hub_id = home;
  if (surrender) {
    if (!surviving_army.is_array() || surviving_army.empty()) {
      q.reason = "no_survivors";
      return q;
    }
    const int64_t value = std::max<int64_t>(0, _army_value(surviving_army));
    // Half the army's value, rounded up: 101 gives 50 + 1 = 51. Halving first avoids the overflow
    // that value + 1 could cause.
    q.ransom = value / 2 + value % 2;
    q.fee = whole_math::sat_add(HERO_REVIVE_COST, q.ransom);
  }
  const ojson& p = players[static_cast<size_t>(pid)];
  q.reason = read_int(p, "cap", 0) < q.fee ? "insufficient_cap" : "";
  return q;
}

}  // namespace qdr
