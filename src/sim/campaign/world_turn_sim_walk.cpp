// Walking a planned path: points, fog, pickups, captures, and the first thing
// that needs a battle, a dialog or a town screen.

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::sat_add;

namespace {

// Non-negative remainder of a sum of terms, without overflow for any seed.
int64_t mod_sum(std::initializer_list<int64_t> terms, int64_t m) {
  // Each term is reduced before it is added, so acc + r stays below 2m however large the seed is.
  // The sign is mended per term: with m = 4, a seed of -7 leaves -3, which becomes 1.
  int64_t acc = 0;
  for (int64_t t : terms) {
    int64_t r = t % m;
    if (r < 0) r += m;
    acc = (acc + r) % m;
  }
  return acc;
}

// std::toupper is undefined for negative values, so each char goes through unsigned char first.
std::string upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// Three codes have a field of their own on the player; any other code is counted under "rare",
// which is created here when it is missing or not an object. Sums saturate instead of wrapping.
void add_resource(ojson& p, const std::string& code, int64_t amount) {
  std::string field;
  if (code == "CAP") field = "cap";
  if (code == "PWR") field = "pwr";
  if (code == "STL") field = "stl";
  if (!field.empty()) {
    p[field] = sat_add(read_int(p, field, 0), amount);
    return;
  }
  if (!p.contains("rare") || !p["rare"].is_object()) p["rare"] = ojson::object();
  ojson& rare = p["rare"];
  rare[code] = sat_add(read_int(rare, code, 0), amount);
}

}  // namespace

// The two pickup_res keys are written only when a resource was picked up; the other keys are
// present in every result, so readers of those two must allow for their absence.
ojson MoveResult::to_json() const {
  ojson j = ojson::object();
  j["moved"] = moved;
  j["stopped_at"] = cell_to_json(stopped_at);
  j["encounter_key"] = encounter_key;
  j["encounter_hero_pid"] = encounter_hero_pid;
  j["encounter_sanctum_pid"] = encounter_sanctum_pid;
  j["captured_mine"] = captured_mine;
  j["opened_town"] = opened_town;
  j["chest_key"] = chest_key;
  j["pickup_msg"] = pickup_msg;
  j["zoc_intercept"] = zoc_intercept;
  if (pickup_res_type) j["pickup_res_type"] = *pickup_res_type;
  if (pickup_res_amt) j["pickup_res_amt"] = *pickup_res_amt;
  return j;
}

// Stamps the week and pays one of four rewards. The roll uses no generator, only seed, week and
// cell, so equal state gives an equal reward. Seed 5, week 2, cell (3, 4): 5 + 34 + 21 + 52 = 112,
// remainder 0, so 1000 CAP. An unknown player gets an empty text and leaves the mill unstamped.
std::string WorldTurnSim::_grant_compute_mill_reward(int64_t pid, MapObject& mill) {
  ojson* p = player(pid);
  if (!p) return "";
  const int64_t w = current_week();
  mill.used_week = w;
  const Cell at = mill.pos.value_or(Cell{0, 0});
  const int64_t roll = mod_sum({world_seed, (w % 4) * 17, static_cast<int64_t>(at.c) * 7, static_cast<int64_t>(at.r) * 13}, 4);
  switch (roll) {
    case 0:
      add_resource(*p, "CAP", 1000);
      return "+1000 CAP";
    case 1:
      add_resource(*p, "PWR", 3);
      return "+3 PWR";
    case 2:
      add_resource(*p, "STL", 3);
      return "+3 STL";
    default: {
      const std::string code = RARE_KEYS[static_cast<size_t>(mod_sum({world_seed, w}, 3))];
      add_resource(*p, code, 2);
      return "+2 " + code;
    }
  }
}

// Each step is tested in full before it is paid for: a break ahead of step_onto leaves the hero on
// the previous cell with the cost unspent. Without a living hero or a path, the result only
// reports where the hero stands.
MoveResult WorldTurnSim::move_hero_along_path(int64_t pid, const std::vector<Cell>& path) {
  MoveResult res;
  res.stopped_at = get_hero_cell(pid);
  if (!has_living_hero(pid) || path.empty()) return res;
  const bool grid = WorldGrid::grid_ok(map_tiles, map_width, map_height);

  double rem = snap_mp(read_real(players[static_cast<size_t>(pid)], "hero_mp", 0.0));
  Cell cur = res.stopped_at;
  const ZocMap zoc = get_active_zoc_map();
  const int64_t week = current_week();
  const Cell sanctum = _sanctum_cell();

  // Position is stored on the player at once, while spent points stay in rem until the loop has
  // ended.
  auto step_onto = [&](Cell cell, double cost) {
    rem -= cost;
    players[static_cast<size_t>(pid)]["hero_pos"] = cell_to_json(cell);
    res.moved += 1;
    res.stopped_at = cell;
    cur = cell;
  };

  for (size_t i = 0; i < path.size(); ++i) {
    const Cell cell = path[i];
    // A path from outside may be broken: it ends where it stops being a walk.
    const Cell d{cell.c - cur.c, cell.r - cur.r};
    // in_map must come before the tile lookup, which would otherwise index out of range. The
    // distance must be exactly 1, so a path that begins with the hero's own cell stops at once
    // with moved = 0.
    if (!grid || !in_map(cell) || std::max(std::abs(d.c), std::abs(d.r)) != 1 ||
        map_tiles[static_cast<size_t>(cell.r) * map_width + cell.c] == WorldGrid::TILE_OBSTACLE ||
        !WorldGrid::can_step_diagonal(map_tiles, map_width, map_height, cur, d)) {
      break;
    }
    const double cost = hero_step_cost(pid, cell, cur);
    // MP_EPS keeps a tiny rounding loss in rem from refusing a step the hero can just afford.
    if (rem + MP_EPS < cost) break;

    const std::string guard = step_guard_encounter(cur, cell, zoc);
    if (!guard.empty()) {
      _record_travel_guard_approach(guard, cur, cell);
      res.encounter_key = guard;
      res.zoc_intercept = zoc.count(cur) > 0 || zoc.count(cell) > 0;
      break;
    }

    // A sanctum held by another player's garrison stops the walk; one owned by another player but
    // without such a garrison changes hands. An unowned sanctum is left as it is. The owner is
    // kept both in sanctum_owner_id and on the map object, so both are set together.
    if (cell == sanctum && sanctum_owner_id >= 0 && sanctum_owner_id != pid) {
      const int64_t holder = get_sanctum_garrison_pid();
      if (holder >= 0 && holder != pid) {
        res.encounter_sanctum_pid = holder;
        break;
      }
      sanctum_owner_id = pid;
      if (MapObject* s = map_objects.at(sanctum); s && s->type == "SANCTUM") s->owner_id = pid;
    }

    const std::string key = cell_key(cell);
    MapObject* obj = map_objects.find(key);
    // A castle without an owner reads as -1 and stops the walk just like a rival's.
    if (obj && obj->type == "CASTLE" && obj->owner_id.value_or(-1) != pid) {
      res.encounter_key = key;
      break;
    }
    if (const int64_t other = _other_hero_at(cell, pid); other >= 0) {
      res.encounter_hero_pid = other;
      break;
    }

    if (obj) {
      const std::string type = obj->type;
      if (type == "CASTLE") {
        step_onto(cell, cost);
        // The town opens only when the path ends on the castle; midway it is merely walked
        // through.
        if (i + 1 == path.size()) {
          res.opened_town = true;
          break;
        }
        continue;
      }
      const bool pickup = type == "PICKUP_RES" || type == "PICKUP_SHRINE" || type == "PICKUP_CHEST";
      if (pickup && is_guarded_object(*obj)) {
        res.encounter_key = key;
        break;
      }
      ojson& p = players[static_cast<size_t>(pid)];
      if (type == "PICKUP_RES") {
        // Amount and code are copied out first, because obj must not be used once its entry is
        // erased.
        const int64_t amount = obj->amount.value_or(750);
        const std::string code = obj->res_type.value_or("CAP");
        map_objects.erase(key);
        add_resource(p, code, amount);
        res.pickup_res_type = code;
        res.pickup_res_amt = amount;
        res.pickup_msg = "+" + std::to_string(amount) + " " + code;
      } else if (type == "PICKUP_SHRINE") {
        const std::string stat = obj->stat.value_or("atk");
        map_objects.erase(key);
        if (!p.contains("hero_bonus_stats") || !p["hero_bonus_stats"].is_object()) {
          p["hero_bonus_stats"] = ojson::object();
        }
        ojson& stats = p["hero_bonus_stats"];
        stats[stat] = sat_add(read_int(stats, stat, 0), 1);
        res.pickup_msg = "+1 " + upper(stat);
      } else if (type == "PICKUP_CHEST") {
        // The hero steps on before the chest is dealt with, and the walk ends here for everyone.
        // Player 0 gets the key back in chest_key to choose later; for other players the chest is
        // resolved on the spot.
        step_onto(cell, cost);
        if (pid == 0) {
          _reveal_for(pid, cell, hero_vision(pid, cell));
          res.chest_key = key;
        } else {
          resolve_treasure_chest(pid, key, false);
        }
        break;
      } else if (type == "CHARGE_STATION") {
        // The step had to be affordable before this bonus, which counts from the next step on: rem
        // 1, cost 1, bonus 4 leaves 4.
        if (obj->used_week.value_or(-1) < week) {
          const int64_t bonus = obj->mp_bonus.value_or(4);
          rem += static_cast<double>(bonus);
          obj->used_week = week;
          res.pickup_msg = "+" + std::to_string(bonus) + " MP";
        }
      } else if (type == "WATCHTOWER") {
        obj->owner_id = pid;
        // Clamped while still 64-bit, so the cast to int below cannot cut off high bits.
        const int64_t radius = std::clamp<int64_t>(obj->vision_radius.value_or(8), -1, 1 << 20);
        _reveal_for(pid, cell, static_cast<int>(radius));
        res.pickup_msg = "WATCHTOWER";
      } else if (type == "COMPUTE_MILL") {
        // Read before the grant, which stamps used_week. Taking over a mill already used this week
        // changes the owner but pays nothing.
        const bool fresh = obj->used_week.value_or(-1) < week;
        if (obj->owner_id.value_or(-1) != pid) {
          obj->owner_id = pid;
          res.pickup_msg = fresh ? _grant_compute_mill_reward(pid, *obj) : "COMPUTE_MILL";
        } else if (fresh) {
          res.pickup_msg = _grant_compute_mill_reward(pid, *obj);
        }
      } else if (!obj->is_cleared()) {
        // Standing ahead of the mine and barracks cases, this makes an uncleared one an encounter
        // before it can be captured.
        res.encounter_key = key;
        break;
      } else if (type == "MINE" && obj->owner_id.value_or(-1) != pid) {
        obj->owner_id = pid;
        res.captured_mine = obj->res_type.value_or("");
      } else if (type == "WILD_BARRACKS" && obj->owner_id.value_or(-1) != pid) {
        obj->owner_id = pid;
        res.pickup_msg = "WILD_BARRACKS";
      }
    }

    step_onto(cell, cost);
    _reveal_for(pid, cell, hero_vision(pid, cell));
  }
  // Every break in the loop ends up here, so points spent or gained before a stop are kept.
  players[static_cast<size_t>(pid)]["hero_mp"] = snap_mp(rem);
  return res;
}

}  // namespace qdr
