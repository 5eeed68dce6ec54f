// A computer rival's day: its economy, then its hero's legs across the map.

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::sat_add;

namespace {

// Plays one computer player's day. The economy steps run first, then the hero moves in legs, and
// building and recruiting run again if the walk changed the player's resources or number of towns.
// A leg chooses one destination, gets a route and walks it cell by cell, fighting or collecting
// what it meets. The points left over pass from leg to leg, and a negative number ends the day.
// Finished object fights go through one shared settlement step, while an unfinished fight stops
// the walk with nothing settled here.
constexpr double ROAD_STEP = 0.75;  // the price of one road step; below it nothing moves

// The last part of the plan that has cells decides: the walk after the link, then the link exit,
// then the plain path. An empty plan ends where it began.
Cell route_end(Cell start, const RoutePlan& r) {
  if (!r.post_path.empty()) return r.post_path.back();
  if (r.via_link) return r.link_exit;
  return r.path.empty() ? start : r.path.back();
}

// Three codes live as plain fields on the player record; any other code is counted inside the
// "rare" object.
void add_resource(ojson& p, const std::string& code, int64_t amount) {
  if (code == "CAP" || code == "PWR" || code == "STL") {
    const char* key = code == "CAP" ? "cap" : (code == "PWR" ? "pwr" : "stl");
    p[key] = sat_add(read_int(p, key, 0), amount);
    return;
  }
  // Replaces a missing or wrongly typed "rare" so that the write below has an object to land in.
  if (!p.contains("rare") || !p["rare"].is_object()) p["rare"] = ojson::object();
  p["rare"][code] = sat_add(read_int(p["rare"], code, 0), amount);
}

}  // namespace

// The order matters: building returns the reserve that upgrading, recruiting and reinforcing then
// receive, and garrisons are left before the hero walks. Both recruiting passes share by_town, so
// the second one sees what the first recorded there.
void WorldTurnSim::_run_single_ai_turn(int64_t pid) {
  const ojson* p = player(pid);
  // A record without an "alive" flag counts as alive.
  if (!p || !read_bool(*p, "alive", true)) return;
  if (!read_bool(*p, "hero_alive", true)) revive_hero(pid);
  AiRecruitsByTown by_town;
  // In the first collapse phase reinforcements go out ahead of building, with a reserve of 0, so
  // they get first call on the money.
  if (collapse_active && collapse_phase() == 1) _ai_send_reinforcements(pid, 0, true);
  int64_t reserve = _ai_build_owned_towns(pid);
  _ai_choose_law(pid);
  _ai_upgrade_stationed_army(pid, reserve);
  _ai_recruit_in_owned_towns(pid, reserve, by_town);
  // Without a living hero or a map the day ends here, after the economy steps.
  if (!has_living_hero(pid) || map_tiles.empty()) return;
  if (!is_player_outer_supply_halted(pid)) _ai_send_reinforcements(pid, reserve);
  _ai_leave_garrison(pid);

  // Records what the second economy pass depends on. Towns enter only as a count.
  auto snapshot = [&] {
    const ojson& rec = *player(pid);
    const ojson* rare = read_obj(rec, "rare");
    const ojson* towns = read_arr(rec, "town_ids");
    return ojson{{"cap", read_int(rec, "cap", 0)},
                 {"pwr", read_int(rec, "pwr", 0)},
                 {"stl", read_int(rec, "stl", 0)},
                 {"rare", rare ? *rare : ojson::object()},
                 {"towns", towns ? towns->size() : 0}};
  };
  const ojson before = snapshot();
  _move_ai_hero_daily(pid);
  // Looked up again because the walk may have changed the player's state; the null test must come
  // before snapshot(), which dereferences the record.
  p = player(pid);
  if (!p) return;
  // For example, a pickup worth 500 cap makes the two snapshots differ, so the towns build and
  // recruit again the same day.
  if (read_bool(*p, "alive", true) && !is_player_outer_supply_halted(pid) && snapshot() != before) {
    reserve = _ai_build_owned_towns(pid);
    _ai_recruit_in_owned_towns(pid, reserve, by_town);
    if (has_living_hero(pid)) _ai_leave_garrison(pid);
  }
  // Players whose outer supply is halted were passed over before the walk and get their
  // reinforcements here, unless a battle is still pending.
  if (!has_pending_ai_battle() && is_player_outer_supply_halted(pid)) _ai_send_reinforcements(pid, reserve);
}

// Runs legs until the points fall below one road step, a battle is pending, or the player or hero
// is gone. A leg that returns 3.0 is followed by another with 3.0 points; 0.5 or -1.0 stops the
// loop.
void WorldTurnSim::_move_ai_hero_daily(int64_t pid) {
  // Infinity means "not yet limited": the first leg cuts it down to the hero's own daily limit.
  double left = std::numeric_limits<double>::infinity();
  for (int leg = 1; leg <= AI_MAX_DAILY_LEGS; ++leg) {
    left = _move_ai_hero_leg(pid, left, leg == AI_MAX_DAILY_LEGS);
    const ojson* p = player(pid);
    if (left < ROAD_STEP || has_pending_ai_battle() || !p || !read_bool(*p, "alive", true) ||
        !read_bool(*p, "hero_alive", true)) {
      return;
    }
  }
}

// Applies a finished fight to the world and returns whether the hero won. A win writes the
// surviving army back before the object's victory is resolved; a loss kills the hero and leaves
// the surviving guards on the object.
bool WorldTurnSim::_ai_settle_object_battle(int64_t pid, const std::string& key, const ojson& result, bool sanctum) {
  const ojson* surv = read_arr(result, "atk_surviving");
  if (read_bool(result, "won", false)) {
    (*player(pid))["hero_army"] = surv ? *surv : ojson::array();
    // The type is read before the victory is resolved, because that call may remove the object and
    // leave this pointer stale.
    const MapObject* before = map_objects.find(key);
    const bool chest = before && before->type == "PICKUP_CHEST";
    resolve_map_object_victory(pid, key);
    // The object victory leaves a rival's chest on the map for the rival's own choice.
    if (chest && map_objects.find(key)) _ai_open_treasure_chest(pid, key);
    return true;
  }
  _ai_kill_hero(pid);
  const ojson* def = read_arr(result, "def_surviving");
  MapObject* obj = map_objects.find(key);
  // With no defending survivors reported, the object's guard stays as it was.
  if (obj && def && !def->empty()) {
    obj->guard_army = army_from_json(*def);
    // The single-stack guard fields follow the first surviving stack only. Survivors of 12 and 5
    // give a guard_count of 12, while guard_army holds both.
    if (sanctum) {
      obj->guard_unit = read_str((*def)[0], "unit_id");
      obj->guard_count = read_int((*def)[0], "count", 0);
    }
  }
  return false;
}

// Returns true only for a fight that was finished and won. A missing guard, no living hero, an
// empty army, too great a threat and an unfinished fight all give false, which ends the caller's
// day.
bool WorldTurnSim::_fight_ai_map_guard(int64_t pid, const std::string& guard_key, bool forecast) {
  const MapObject* g = map_objects.find(guard_key);
  if (!g || !has_living_hero(pid)) return false;
  const ojson army = army_to_json(get_object_guard_army(*g));
  // A forecast win lifts the threat limit, but not the need for an army to fight.
  if (army.empty() || (estimate_guard_threat(pid, army) > AI_MAX_GUARD_THREAT && !forecast)) return false;
  const ojson result = _run_ai_sanctum_combat(pid, -1, army, true, false, guard_key);
  if (!read_bool(result, "finished", true)) return false;
  return _ai_settle_object_battle(pid, guard_key, result, false);
}

// Collects an object that needs no fight and returns the movement points afterwards. It does not
// test for guards, so callers must do that first. Only a charge station changes the points.
double WorldTurnSim::_ai_take_free_object(int64_t pid, const std::string& key, double points) {
  MapObject* o = map_objects.find(key);
  ojson* p = player(pid);
  if (!o || !p) return points;
  const std::string type = o->type;
  const int64_t week = current_week();
  if (type == "PICKUP_RES") {
    // The object's fields are read before the erase below, which ends the object's life. Missing
    // fields fall back to 500 CAP.
    add_resource(*p, o->res_type.value_or("CAP"), o->amount.value_or(500));
    map_objects.erase(key);
  } else if (type == "PICKUP_CHEST") {
    _ai_open_treasure_chest(pid, key);
  } else if (type == "PICKUP_SHRINE") {
    const std::string stat = o->stat.value_or("atk");
    if (!(*p).contains("hero_bonus_stats") || !(*p)["hero_bonus_stats"].is_object()) {
      (*p)["hero_bonus_stats"] = ojson::object();
    }
    (*p)["hero_bonus_stats"][stat] = sat_add(read_int((*p)["hero_bonus_stats"], stat, 0), 1);
    map_objects.erase(key);
  } else if (type == "CHARGE_STATION") {
    // The week mark sits on the object, not the player, so a charge taken by one rival is spent
    // for the others that week. With 2.0 points left and the default bonus, the hero goes on with
    // 6.0.
    if (o->used_week.value_or(0) < week) {
      o->used_week = week;
      points += static_cast<double>(o->mp_bonus.value_or(4));
    }
  } else if (type == "WATCHTOWER") {
    o->owner_id = pid;
  } else if (type == "COMPUTE_MILL") {
    // Ownership changes hands even when this week's reward has already been used.
    o->owner_id = pid;
    if (o->used_week.value_or(0) < week) _grant_compute_mill_reward(pid, *o);
  }
  return points;
}

// Plays one leg: decide what the day is about, choose a target, get the route, walk it. Returns
// the points left (zero or more) when another leg may follow, and -1.0 when the day is over.
// Sanctum capture or challenge comes first, then a last stand, then retreat, then an ordinary
// goal.
double WorldTurnSim::_move_ai_hero_leg(int64_t pid, double movement_left, bool last_leg) {
  if (!has_living_hero(pid)) return -1.0;
  const Cell start = get_hero_cell(pid);
  const ZocMap zoc = get_active_zoc_map();
  const MapCellSet blockers = _ai_route_blockers(pid, zoc);
  const Cell sanctum = _sanctum_cell();
  const std::string sanctum_key = cell_key(sanctum);
  const DifficultyProfile& prof = difficulty_profile();
  const double mp_limit = static_cast<double>(hero_mp_limit(pid));
  const int64_t power = _estimate_army_power(pid);

  // What the day is about.
  const bool safe_retreat =
      collapse_active && (is_cell_in_outer_supply_zone(start) || _is_cell_outside_next_ring(start));
  // Capture is considered only in this mode, before the collapse and while nobody owns the
  // sanctum. A guard above the threat limit or an unreachable route cancels it.
  bool capture = game_mode == "BLACK_BOX" && !collapse_active && sanctum_owner_id < 0;
  if (capture) {
    const MapObject* so = map_objects.find(sanctum_key);
    if (so && !so->is_cleared()) {
      const ojson army = army_to_json(get_object_guard_army(*so));
      if (!army.empty() && estimate_guard_threat(pid, army) > AI_MAX_GUARD_THREAT) capture = false;
    }
  }
  // Kept for the walk further down, so that the sanctum route is not searched for twice.
  RoutePlan sanctum_route;
  bool have_sanctum_route = false;
  if (capture) {
    sanctum_route = find_route_with_links(pid, start, sanctum, blockers, true);
    have_sanctum_route = true;
    capture = sanctum_route.reachable;
  }
  bool challenge = false;
  AiGoal last_stand;
  if (collapse_active) {
    const double day_pts = mp_limit;
    // On the first leg movement_left is infinite, so this yields the full daily limit.
    const double leg_pts = std::min(movement_left, day_pts);
    // True when the hero stands outside with at least all but one of the allowed days used up.
    const bool last_day_outside = collapse_stage >= 3 && is_cell_in_outer_supply_zone(start) &&
                                  read_int(*player(pid), "outside_zone_days", 0) >= OUTSIDE_ELIM_LIMIT_DAYS - 1;
    bool must_fight = last_day_outside;
    // Before stage 4 a hero on the last day may still walk out. Fighting is forced only if the
    // safe cell is unreachable, costs more than this leg's points, or the route still ends in the
    // outer zone.
    if (last_day_outside && collapse_stage < 4) {
      const Cell safe = _find_nearest_safe_cell(pid, false);
      RoutePlan r;
      if (in_map(safe)) r = find_route_with_links(pid, start, safe, blockers, false);
      must_fight = !r.reachable || r.cost > leg_pts || is_cell_in_outer_supply_zone(route_end(start, r));
    }
    if (sanctum_owner_id >= 0 && sanctum_owner_id != pid) {
      RoutePlan r = find_route_with_links(pid, start, sanctum, blockers, true);
      if (r.reachable) {
        // Counts today as one day. A route of 20 with 8 points now and 8 a day gives 1 + ceil(12 /
        // 8) = 3. The lower bound of 1.0 prevents a division by zero.
        const double travel_days = 1.0 + std::ceil(std::max(0.0, r.cost - leg_pts) / std::max(1.0, day_pts));
        const int64_t holder = get_sanctum_garrison_pid();
        // An empty garrison counts as beatable. Otherwise, with a hunt ratio of 1.0, a holder of
        // power 1000 needs an attacker of at least 1200.
        const bool beatable = holder < 0 || static_cast<double>(power) >= static_cast<double>(_estimate_army_power(holder)) *
                                                                               prof.ai_hunt_ratio * 1.2;
        const bool last_window = static_cast<double>(collapse_days_left) <= travel_days;
        // A forced fight is useful only if the sanctum is reached this leg. The exact comparison
        // holds because a route within the leg's points adds a ceil of zero, giving precisely 1.0.
        challenge = (beatable || last_window || must_fight) && (!must_fight || travel_days == 1.0);
        if (collapse_stage >= 4 && holder < 0) challenge = false;
        sanctum_route = std::move(r);
        have_sanctum_route = true;
      }
    }
    // Sought only when no challenge is on, since a challenge takes precedence as the target.
    if (!challenge && (must_fight || collapse_stage >= 4)) last_stand = _ai_last_stand(pid, start, blockers, leg_pts);
  }
  // Only an ordinary errand lets another leg follow.
  bool chaining = last_stand.empty() && !safe_retreat && !capture && !challenge;
  // Where to.
  std::optional<Cell> target;
  AiGoal goal;
  if (capture || challenge) {
    target = sanctum;
  } else if (!last_stand.empty()) {
    goal = last_stand;
    target = goal.cell;
  } else if (safe_retreat) {
    // If no safe cell exists the target stays empty, and the leg ends below without spending spare
    // movement.
    const Cell safe = _find_nearest_safe_cell(pid, true);
    if (in_map(safe)) target = safe;
  } else {
    goal = _ai_pick_goal(pid, &blockers, zoc, movement_left);
    if (!goal.empty()) target = goal.cell;
  }
  // Goals that end the day where they are reached, and the portal.
  if (goal.kind == "HOLD" || goal.kind == "RETREAT" || goal.kind == "CASTLE" || goal.kind == "HERO") chaining = false;
  if (goal.kind == "HOLD") return -1.0;
  // The cast comes last in the test, so it is tried only for a retreat that asks for the portal.
  // If it fails, the hero walks to the goal instead.
  if (goal.kind == "RETREAT" && goal.portal && cast_adventure_protocol(pid, "P_INF_TOWN_PORTAL", goal.hub_id)) {
    _ai_leave_garrison(pid);
    return -1.0;
  }
  // The portal is worth it only for a far and large pickup of troops: with a limit of 10 and a
  // power of 1000, the route must cost over 15 and the gain be at least 400. The goal cell must
  // also be free of other heroes and guard zones before the cast is tried.
  if (goal.kind == "GATHER" && !collapse_active && difficulty != "CASUAL" && goal.route &&
      goal.route->cost > 1.5 * mp_limit && static_cast<double>(goal.gain) >= 0.4 * static_cast<double>(power) &&
      _hero_at_cell(goal.cell, pid) < 0 && !zoc.count(goal.cell) &&
      cast_adventure_protocol(pid, "P_INF_TOWN_PORTAL", goal.hub_id)) {
    _ai_leave_garrison(pid);
    return -1.0;
  }
  // Nowhere to go.
  if (!target || *target == start) {
    const bool next_to_sanctum = std::abs(start.c - sanctum.c) + std::abs(start.r - sanctum.r) <= 1;
    // A hero already on the sanctum has no step to take, so the capture is resolved here.
    if (capture && start == sanctum) {
      resolve_map_object_victory(pid, sanctum_key);
    } else if (challenge && next_to_sanctum) {
      _ai_attempt_sanctum_challenge(pid);
    } else if (!safe_retreat && !capture && !challenge) {
      // The first leg's infinite points are cut to the daily limit and the difficulty's budget
      // here, since the walk's own cap is never reached.
      _ai_use_spare_movement(pid, std::min({movement_left, mp_limit, prof.ai_move_budget}));
    }
    return -1.0;
  }
  // The route.
  RoutePlan route;
  // A goal that brings its own route is walked exactly as it was planned.
  if (goal.route) {
    route = *goal.route;
  } else if (*target == sanctum) {
    route = have_sanctum_route ? sanctum_route : find_route_with_links(pid, start, sanctum, blockers, true);
  } else {
    route = find_route_with_links(pid, start, *target, blockers, false);
  }
  if (route.path.empty() && !route.via_link) return -1.0;
  // The leg's points.
  double pts = (safe_retreat || challenge) ? mp_limit : std::min(mp_limit, prof.ai_move_budget);
  pts = std::min(pts, movement_left);
  const bool spare_ok = !safe_retreat && !challenge;
  // The walk; -2 means "go on".
  Cell cur = start;
  // Tries to enter one cell. It returns -2.0 to continue, -1.0 to end the day, or the remaining
  // points when a won fight ends only this leg.
  auto step_to = [&](Cell step) -> double {
    const double cost = hero_step_cost(pid, step, cur);
    // The small tolerance lets a step through when it costs exactly what is left, despite
    // rounding.
    if (pts + MP_EPS < cost) {
      if (pts >= ROAD_STEP && spare_ok) _ai_use_spare_movement(pid, pts);
      return -1.0;
    }
    const double after = std::max(0.0, pts - cost);
    // Guards are tested before the cell's contents, so a guarded approach is fought from the
    // current cell. A win still charges the step, but the position is not advanced here; the next
    // leg plans afresh.
    const std::string guard = step_guard_encounter(cur, step, zoc);
    if (!guard.empty()) {
      _record_travel_guard_approach(guard, cur, step);
      // The forecast counts only for the guard the goal was planned around, not for another one
      // met on the way.
      const bool won = _fight_ai_map_guard(pid, guard, goal.guard_key == guard && goal.forecast_win);
      return won && chaining ? after : -1.0;
    }
    const std::string key = cell_key(step);
    if (step == sanctum) {
      const MapObject* so = map_objects.find(sanctum_key);
      // An unowned sanctum that is not cleared is fought whatever the goal, and the day ends
      // whether the hero wins or loses.
      if (sanctum_owner_id < 0 && so && !so->is_cleared()) {
        const ojson army = army_to_json(get_object_guard_army(*so));
        const ojson result = _run_ai_sanctum_combat(pid, -1, army, true, false, sanctum_key);
        if (read_bool(result, "finished", true)) _ai_settle_object_battle(pid, sanctum_key, result, true);
        return -1.0;
      }
      if (capture) {
        resolve_map_object_victory(pid, sanctum_key);
        return -1.0;
      }
      if (sanctum_owner_id >= 0 && sanctum_owner_id != pid) {
        _ai_attempt_sanctum_challenge(pid);
        return -1.0;
      }
    }
    const MapObject* o = map_objects.find(key);
    // A castle that is not the player's own is attacked only as the chosen target; on any other
    // errand the hero stops in front of it.
    if (o && o->type == "CASTLE" && o->owner_id.value_or(-1) != pid) {
      if (step == *target && goal.kind == "CASTLE") _ai_assault_castle(pid, key);
      return -1.0;
    }
    const int64_t other = _hero_at_cell(step, pid);
    if (other >= 0) {
      // The hero met must still be the one the goal named; anyone else ends the day without a
      // fight.
      if (step == *target && goal.kind == "HERO" && other == goal.target_pid) _ai_engage_hero(pid, other);
      return -1.0;
    }
    if (o) {
      // A copy, because taking the object may erase it.
      const std::string t = o->type;
      const bool pickup = t == "PICKUP_RES" || t == "PICKUP_CHEST" || t == "PICKUP_SHRINE";
      const bool takeable = ((t == "MINE" || t == "WILD_BARRACKS") && o->owner_id.value_or(-1) != pid) ||
                            ((t == "VAULT" || t == "OBELISK" || t == "GATE_GUARD") && !o->is_cleared());
      if (pickup && is_guarded_object(*o)) {
        const ojson army = army_to_json(get_object_guard_army(*o));
        // No forecast exception here: a guarded pickup above the threat limit ends the day.
        if (!army.empty() && estimate_guard_threat(pid, army) > AI_MAX_GUARD_THREAT) return -1.0;
        const ojson result = _run_ai_sanctum_combat(pid, -1, army, true, false, key);
        if (!read_bool(result, "finished", true)) return -1.0;
        const bool won = _ai_settle_object_battle(pid, key, result, false);
        return won && chaining ? after : -1.0;
      }
      if (pickup || t == "CHARGE_STATION" || t == "WATCHTOWER" || t == "COMPUTE_MILL") {
        // A station's bonus is added before the step is paid for, but after the step was found
        // affordable. With 1.0 point and a cost of 1.0, the default bonus leaves 4.0.
        pts = _ai_take_free_object(pid, key, pts);
      } else if (takeable) {
        const ojson army = o->is_cleared() ? ojson::array() : army_to_json(get_object_guard_army(*o));
        // With nobody left to fight, the object is taken at once and the walk goes on through its
        // cell.
        if (army.empty()) {
          resolve_map_object_victory(pid, key);
        } else {
          if (estimate_guard_threat(pid, army) > AI_MAX_GUARD_THREAT && !(step == *target && goal.forecast_win)) {
            return -1.0;
          }
          const ojson result = _run_ai_sanctum_combat(pid, -1, army, true, false, key);
          if (!read_bool(result, "finished", true)) return -1.0;
          const bool won = _ai_settle_object_battle(pid, key, result, false);
          // As with guards, a won fight ends the leg and leaves the hero on the cell before the
          // object.
          return won && chaining ? after : -1.0;
        }
      }
    }
    if (!has_living_hero(pid)) return -1.0;
    (*player(pid))["hero_pos"] = cell_to_json(step);
    pts = std::max(0.0, pts - cost);
    cur = step;
    return -2.0;
  };
  for (const Cell step : route.path) {
    const double r = step_to(step);
    // Separates -2.0 (continue) from -1.0 and real point totals, both of which end the walk.
    if (r > -1.5) return r;
  }
  if (route.via_link) {
    // The link needs its full price and an open edge; otherwise the day ends on the near side.
    if (pts + MP_EPS < static_cast<double>(LINK_TRAVEL_COST) || !_travel_edge_open(pid, cur, route.link_exit, zoc)) {
      return -1.0;
    }
    (*player(pid))["hero_pos"] = cell_to_json(route.link_exit);
    cur = route.link_exit;
    pts -= static_cast<double>(LINK_TRAVEL_COST);
    for (const Cell step : route.post_path) {
      const double r = step_to(step);
      if (r > -1.5) return r;
    }
  }
  // After the walk.
  if (goal.kind == "GATHER" && cur == goal.cell) _ai_leave_garrison(pid);
  // Points are handed on only if the hero moved, so a standstill cannot use up further legs. The
  // last leg spends them on nearby freebies instead.
  if (chaining && !last_leg && !(cur == start)) return pts;
  if (pts >= ROAD_STEP && spare_ok) _ai_use_spare_movement(pid, pts);
  return -1.0;
}

// Repeats one-step pickups until points run out or a pass finds nothing.
void WorldTurnSim::_ai_use_spare_movement(int64_t pid, double points) {
  // Every freebie is used up when taken, so the loop ends; the bound is a guard against odd saves.
  for (int i = 0; i < 64 && points >= ROAD_STEP; ++i) {
    const Cell before = get_hero_cell(pid);
    points = _ai_try_adjacent_freebie(pid, points);
    // An unchanged position is the sign that nothing was taken. Points would not show it, because
    // a charge station can raise them.
    if (get_hero_cell(pid) == before) return;
  }
}

// Looks at the eight neighbouring cells, moves to the most valuable pickup that is affordable and
// not overshadowed by a stronger enemy, and takes it. Without a candidate the points come back
// unchanged.
double WorldTurnSim::_ai_try_adjacent_freebie(int64_t pid, double points) {
  if (!has_living_hero(pid) || !WorldGrid::grid_ok(map_tiles, map_width, map_height)) return points;
  // Straight neighbours come first, and only a strictly better value replaces the best, so ties go
  // to them.
  static constexpr std::array<Cell, 8> OFFSETS{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};
  const Cell here = get_hero_cell(pid);
  const ZocMap zoc = get_active_zoc_map();
  const Cell sanctum = _sanctum_cell();
  const int64_t week = current_week();
  const int64_t power = _estimate_army_power(pid);
  auto obstacle = [&](Cell c) {
    // The bounds test must run first, because it protects the row-by-row tile index.
    return !in_map(c) || map_tiles[static_cast<size_t>(c.r) * map_width + c.c] == WorldGrid::TILE_OBSTACLE;
  };
  ThreatCache cache;
  double best_value = 0.0;
  std::optional<Cell> best;
  double best_cost = 0.0;
  for (const Cell d : OFFSETS) {
    const Cell nb{here.c + d.c, here.r + d.r};
    if (!in_map(nb) || nb == sanctum || !step_guard_encounter(here, nb, zoc).empty() || obstacle(nb)) continue;
    // A diagonal step needs both cells beside it open: going to (+1, +1) requires (+1, 0) and (0,
    // +1) to be clear.
    if (d.c != 0 && d.r != 0 && (obstacle(Cell{here.c + d.c, here.r}) || obstacle(Cell{here.c, here.r + d.r}))) continue;
    const MapObject* o = map_objects.at(nb);
    if (!o || _hero_at_cell(nb, pid) >= 0) continue;
    double value = 0.0;
    const std::string& t = o->type;
    if (t == "PICKUP_RES" && !is_guarded_object(*o)) {
      // These values only rank the pickups against each other; a chest at 1500 beats a mill at
      // 1400. They are not added to any resource.
      value = 700.0;
    } else if (t == "PICKUP_CHEST" && !is_guarded_object(*o)) {
      value = 1500.0;
    } else if (t == "PICKUP_SHRINE" && !is_guarded_object(*o)) {
      value = 850.0;
    } else if (t == "CHARGE_STATION" && o->used_week.value_or(0) < week) {
      value = 950.0;
    } else if (t == "WATCHTOWER" && o->owner_id.value_or(-1) != pid) {
      value = 750.0;
    } else if (t == "COMPUTE_MILL" && o->owner_id.value_or(-1) != pid) {
      value = 1400.0;
    } else {
      continue;
    }
    const double cost = hero_step_cost(pid, nb, here);
    if (cost > points + MP_EPS) continue;
    if (!(value > best_value)) continue;
    // Left until last so that the enemy search runs only for a cell that would become the best.
    // The cache is shared by the neighbours. Equal power is accepted.
    if (_ai_enemy_power_near(pid, nb, 1, -1, std::nullopt, &cache) > power) continue;
    best_value = value;
    best = nb;
    best_cost = cost;
  }
  if (!best) return points;
  (*player(pid))["hero_pos"] = cell_to_json(*best);
  // The step is paid before the object is taken, so a station's bonus is added to the remainder.
  points = std::max(0.0, points - best_cost);
  return _ai_take_free_object(pid, cell_key(*best), points);
}

}  // namespace qdr
