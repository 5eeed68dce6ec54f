// The computer rivals' goals: where a rival's hero goes and what it dares to attack.

#include <algorithm>
#include <cstdlib>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

namespace {

// Picks the next move for a computer rival's hero by building scored candidate goals, then routing
// and checking the best few. Blocker cells and the zone map are worked out first and shared by the
// route searches, so a goal, its route and its expected stopping cell agree with each other.
// Holding a threatened town or running for a shelter in reach is settled before any scoring.
// Near-even fights are tried out in a combat forecast, whose surviving army then replaces the
// rough loss estimate. A weak or missing plan may end as a short detour over loot, and a failed
// forecast at the rival's own main gate may become a trip to a town for troops. An empty goal
// means nothing suitable was found.
bool is_link_kind(const std::string& t) { return t == "FERRY" || t == "PORTAL"; }

}  // namespace


// The ratio is how many times stronger than its target a rival wants to be. Weeks are whole sevens
// after day 21, so days 22 to 27 still take off nothing, day 28 takes off 0.05 and day 42 takes
// off 0.15.
double WorldTurnSim::_ai_effective_hunt_ratio() const {
  const double base = difficulty_profile().ai_hunt_ratio;
  if (game_day <= 21) return base;
  // Rivals grow bolder week by week, down to a floor per difficulty.
  const int64_t weeks = (game_day - 21) / 7;
  // A floor of 1.0 lets a rival attack at even strength, while 1.4 keeps a clear margin however
  // long the game runs.
  const double floor = difficulty == "CASUAL" ? 1.4 : (difficulty == "SINGULARITY" ? 1.0 : 1.05);
  return std::max(floor, base - 0.05 * static_cast<double>(weeks));
}


// Collects the cells a route may not cross: guarded zones, other living heroes, castles the rival
// does not own, guarded links and guarded objects. A goal lying on such a cell can be reached only
// if the route search is told to allow a blocked goal.
MapCellSet WorldTurnSim::_ai_route_blockers(int64_t pid, const ZocMap& zoc_given) const {
  // An empty map means the caller did not supply one. The local map has to live as long as the
  // reference below, which may point at it.
  const ZocMap active = zoc_given.empty() ? get_active_zoc_map() : ZocMap{};
  const ZocMap& zoc = zoc_given.empty() ? active : zoc_given;
  MapCellSet out;
  for (const auto& [cell, key] : zoc) out.insert(cell);
  for (int64_t other = 0; other < static_cast<int64_t>(players.size()); ++other) {
    const ojson& p = players[static_cast<size_t>(other)];
    if (other == pid || !read_bool(p, "alive", false) || !read_bool(p, "hero_alive", false)) continue;
    out.insert(get_hero_cell(other));
  }
  for (const auto& e : map_objects) {
    const MapObject& o = e.obj;
    if (!o.pos) continue;
    // A castle without an owner reads as -1, which differs from the rival's id, so neutral castles
    // block too.
    if (o.type == "CASTLE" && o.owner_id.value_or(-1) != pid) {
      out.insert(*o.pos);
    } else if (is_link_kind(o.type) && !travel_guard_key(*o.pos).empty()) {
      out.insert(*o.pos);
    } else if (has_blocking_neutral_guard(o) && o.owner_id.value_or(-1) != pid && !get_object_guard_army(o).empty()) {
      out.insert(*o.pos);
    }
  }
  return out;
}

// Without a guard key the blockers are used as they are. With one, the zone cells of that guard
// are opened in a copy, so the shared set stays intact for the next candidate.
RoutePlan WorldTurnSim::_ai_route_to_goal(int64_t pid, Cell start, Cell goal, const MapCellSet& blockers,
                                          const ZocMap& zoc, bool allow_blocked_goal, const std::string& guard_key,
                                          RouteMemo* memo) const {
  if (guard_key.empty()) return find_route_with_links(pid, start, goal, blockers, allow_blocked_goal, memo);
  MapCellSet avoid = blockers;
  // The guard we mean to fight does not block its own approach.
  for (const auto& [cell, key] : zoc) {
    // A zone cell where another hero stands stays closed, since opening it would lead the route
    // through a second fight.
    if (key == guard_key && _other_hero_at(cell, pid) < 0) avoid.erase(cell);
  }
  return find_route_with_links(pid, start, goal, avoid, allow_blocked_goal, memo);
}

// Walks the route step by step with the given points and returns the cell where the hero would
// stop. Points running out, a guard encounter or a guarded object ends the walk, so the result may
// lie well short of the goal.
Cell WorldTurnSim::_ai_route_landing(int64_t pid, Cell start, const RoutePlan& route, double points,
                                     const ZocMap& zoc) const {
  Cell cur = start;
  const int64_t week = current_week();
  auto walk = [&](const std::vector<Cell>& path) {
    for (const Cell step : path) {
      const double cost = hero_step_cost(pid, step, cur);
      // The small tolerance keeps rounding in the fractional step costs from refusing a step the
      // hero can just afford.
      if (points + MP_EPS < cost) return false;
      points -= cost;
      const Cell prev = cur;
      cur = step;
      const std::string guard = step_guard_encounter(prev, step, zoc);
      if (!guard.empty()) {
        const MapObject* g = map_objects.find(guard);
        // Meeting an ordinary guard puts the stop on the guard's own cell, while a travel guard
        // leaves the hero on the step just taken.
        if (g && !g->travel_guard.value_or(false) && g->pos) cur = *g->pos;
        return false;
      }
      const MapObject* o = map_objects.at(step);
      if (o && has_blocking_neutral_guard(*o) && !get_object_guard_army(*o).empty()) return false;
      // A station not yet used this week refills points during the walk: with 1 point left and the
      // default bonus of 4, the hero goes on with 5. Without this the landing would be guessed too
      // short.
      if (o && o->type == "CHARGE_STATION" && o->used_week.value_or(0) < week) {
        points += static_cast<double>(o->mp_bonus.value_or(4));
      }
    }
    return true;
  };
  // A walk cut short must not go on through the link, so the current cell is the answer.
  if (!walk(route.path)) return cur;
  if (route.via_link) {
    if (points + MP_EPS < static_cast<double>(LINK_TRAVEL_COST)) return cur;
    cur = route.link_exit;
    points -= static_cast<double>(LINK_TRAVEL_COST);
    // The result can be ignored here, because the walk has already moved the current cell to
    // wherever it stopped.
    walk(route.post_path);
  }
  return cur;
}

// Judges a forecast by the share of army value that survives a win. From a start of 10000, a
// high-value target needs 5800 left and others 7400, so keeping 6500 is enough for a gate but not
// for a lesser object. An empty or lost result is refused.
bool WorldTurnSim::_ai_forecast_allowed(const ojson& result, bool high_value, int64_t start_power) const {
  if (!result.is_object() || result.empty() || !read_bool(result, "won", false)) return false;
  const ojson* surv = read_arr(result, "atk_surviving");
  const double kept = static_cast<double>(surv ? _army_value(*surv) : 0);
  return kept >= (high_value ? 0.58 : 0.74) * static_cast<double>(start_power);
}


namespace {

// Distances for the rivals' rough estimates.

int64_t manhattan(Cell a, Cell b) { return std::llabs(static_cast<long long>(a.c) - b.c) + std::llabs(static_cast<long long>(a.r) - b.r); }

// A diagonal step counts as one, so (0,0) to (3,2) is 3 here but 5 by the Manhattan measure.
// Coordinates are widened before subtracting.
int64_t chebyshev_d(Cell a, Cell b) {
  return std::max(std::llabs(static_cast<long long>(a.c) - b.c), std::llabs(static_cast<long long>(a.r) - b.r));
}

}  // namespace

// Gives no cell when the hub is unknown, its position cannot be read or it lies off the map.
// Callers must test the result before using it.
std::optional<Cell> WorldTurnSim::_ai_town_cell(int64_t hub_id) const {
  const ojson* h = hub(hub_id);
  Cell cell{-1, -1};
  if (!h) return std::nullopt;
  const ojson* pos = read_any(*h, "pos");
  if (!pos || !read_cell(*pos, cell) || !in_map(cell)) return std::nullopt;
  return cell;
}

// True for a castle of any owner, so callers that skip heroes in towns skip them in foreign towns
// as well.
bool WorldTurnSim::_ai_cell_in_town(Cell cell) const {
  const MapObject* o = map_objects.at(cell);
  return o && o->type == "CASTLE";
}

// An unknown key yields an empty array, which reads the same as an object with no guards left.
ojson WorldTurnSim::_ai_guard_army_json(const std::string& key) const {
  const MapObject* o = map_objects.find(key);
  return o ? army_to_json(get_object_guard_army(*o)) : ojson::array();
}

// Looks for the weakest enemy hero the rival can reach with the points at hand, and ignores its
// own chances of winning. Heroes on the sanctum cell are left out.
AiGoal WorldTurnSim::_ai_last_stand(int64_t pid, Cell start, const MapCellSet& blockers, double points) {
  AiGoal best;
  int64_t best_def = 0;
  const Cell sanctum = _sanctum_cell();
  for (int64_t other = 0; other < static_cast<int64_t>(players.size()); ++other) {
    const ojson& p = players[static_cast<size_t>(other)];
    if (other == pid || !read_bool(p, "alive", false) || !read_bool(p, "hero_alive", false)) continue;
    const Cell at = get_hero_cell(other);
    if (at == sanctum) continue;
    const MapObject* town = map_objects.at(at);
    const bool in_town = town && town->type == "CASTLE";
    // A hero standing in a castle that is not its own is passed over, since attacking that cell
    // would mean fighting the castle's owner.
    if (in_town && town->owner_id.value_or(-1) != other) continue;
    // The target's own cell is normally among the blockers, so the search has to accept a blocked
    // goal.
    RoutePlan route = find_route_with_links(pid, start, at, blockers, true);
    if (!route.reachable || route.cost > points + MP_EPS) continue;
    const int64_t hub_id = in_town ? town->hub_id.value_or(-1) : -1;
    // In a town the castle's power counts instead of the hero's army, because the attack would be
    // a siege.
    const int64_t def = in_town ? _ai_castle_power(hub_id) : _estimate_army_power(other);
    // Only a strictly weaker target replaces the best so far, so on a tie the lower player index
    // stays.
    if (!best.empty() && !(def < best_def)) continue;
    best = AiGoal{};
    best.cell = at;
    best.kind = in_town ? "CASTLE" : "HERO";
    best.hub_id = hub_id;
    best.target_pid = other;
    best.route = std::move(route);
    best_def = def;
  }
  return best;
}

// Works in stages: hold or shelter, candidate building, a rough sort by straight distance, then
// routing, danger checks and forecasts for the front of the list. Early stages return at once, so
// their order is their priority.
AiGoal WorldTurnSim::_ai_pick_goal(int64_t pid, const MapCellSet* blockers_given, const ZocMap& zoc_given,
                                   double movement_left) {
  if (!has_living_hero(pid) || !data) return AiGoal{};
  const ojson& p = *player(pid);
  const Cell start = get_hero_cell(pid);
  const int64_t power = _estimate_army_power(pid);
  const double dpower = static_cast<double>(power);
  const double hunt = _ai_effective_hunt_ratio();
  const DifficultyProfile& prof = difficulty_profile();
  const bool capital_protected = game_day < prof.ai_aggression_day;
  // At least 1, because later scores divide by it. It stands for a full day's movement, while the
  // leg below is what can still be walked now.
  const double day_pts = std::max(1.0, std::min(static_cast<double>(hero_mp_limit(pid)), prof.ai_move_budget));
  const double leg_pts = std::min(movement_left, day_pts);
  std::vector<int64_t> towns;
  if (const ojson* ids = read_arr(p, "town_ids")) {
    for (const auto& v : *ids) towns.push_back(to_int64(v, -1));
  }
  const ZocMap active = zoc_given.empty() ? get_active_zoc_map() : ZocMap{};
  const ZocMap& zoc = zoc_given.empty() ? active : zoc_given;
  const MapCellSet computed = blockers_given ? MapCellSet{} : _ai_route_blockers(pid, zoc);
  const MapCellSet& avoid = blockers_given ? *blockers_given : computed;
  const bool townless = towns.empty();
  const int64_t townless_days = read_int(p, "townless_days", 0);
  const int64_t remaining_days = std::max<int64_t>(1, TOWNLESS_LIMIT_DAYS - townless_days);
  // From the fourth townless day on, the rival drops the strength margin for castles and accepts
  // even a bad siege forecast.
  const bool desperate = townless && townless_days >= 4;
  // The cache and the memo last for this one call and are handed to the threat and route helpers,
  // so repeated questions about the same cells can share work.
  ThreatCache cache;
  RouteMemo memo;
  const int64_t danger_here = _ai_enemy_power_near(pid, start, 1, -1, std::nullopt, &cache);
  const Cell sanctum = _sanctum_cell();
  const ojson* hero_army_p = read_arr(p, "hero_army");
  const ojson hero_army = hero_army_p ? *hero_army_p : ojson::array();
  auto bad_zone = [&](Cell c) {
    return collapse_active && (is_cell_in_outer_supply_zone(c) || _is_cell_outside_next_ring(c));
  };
  auto garrison_of = [&](int64_t hub_id) {
    const ojson* st = get_town_state(pid, hub_id);
    const ojson* g = st ? read_arr(*st, "town_garrison") : nullptr;
    return g ? *g : ojson::array();
  };
  auto fort_of = [&](int64_t hub_id) {
    const ojson* st = get_town_state(pid, hub_id);
    return st ? read_int(*st, "fort_lv", 1) : 1;
  };

  // Hold the town the hero stands in, or run for shelter.
  {
    AiGoal shelter;
    double shelter_score = 0.0;
    const bool portal_known = data->protocols.has("P_INF_TOWN_PORTAL");
    for (const int64_t hub_id : towns) {
      const std::optional<Cell> cell = _ai_town_cell(hub_id);
      if (!cell || bad_zone(*cell)) continue;
      if (*cell == start) {
        const int64_t threat = _ai_enemy_power_near(pid, *cell, 2, -1, std::nullopt, &cache);
        // Staying put needs a threat that beats the garrison and reaches 80 percent of the hero's
        // power. With power 10000 and garrison 7000, a threat of 8000 holds the hero in town,
        // while 7500 leaves it free to act.
        if (threat > _ai_town_garrison_power(pid, hub_id) && threat >= whole_math::round_i64(dpower * 0.8)) {
          AiGoal hold;
          hold.cell = *cell;
          hold.kind = "HOLD";
          hold.hub_id = hub_id;
          return hold;
        }
        continue;
      }
      // Shelter is sought only when the enemies next to the hero outweigh it. This test comes
      // first to spare the route search.
      if (!(danger_here > power) || avoid.count(*cell)) continue;
      RoutePlan route = find_route_with_links(pid, start, *cell, avoid, false, &memo);
      const bool walkable = route.reachable && route.cost <= leg_pts + MP_EPS;
      // A town too far to walk this turn still counts if the portal protocol is known, but not
      // during the collapse.
      if (!walkable && (collapse_active || !portal_known)) continue;
      double score = (dpower + static_cast<double>(_army_value(garrison_of(hub_id)))) * _ai_fort_factor(fort_of(hub_id));
      // Walking costs 30 per movement point and the portal a flat 450, so a portal trip weighs as
      // much as a walk of 15 points.
      score -= walkable ? 30.0 * route.cost : 450.0;
      if (!shelter.empty() && !(score > shelter_score)) continue;
      shelter = AiGoal{};
      shelter.cell = *cell;
      shelter.kind = "RETREAT";
      shelter.hub_id = hub_id;
      // A portal shelter carries no route, so whoever carries out the goal has to look at this
      // flag first.
      shelter.portal = !walkable;
      if (walkable) shelter.route = std::move(route);
      shelter_score = score;
    }
    if (!shelter.empty()) return shelter;
  }

  std::vector<AiGoal> cands;
  std::vector<AiGoal> loot;
  // Retreats.
  if (danger_here > power) {
    for (const int64_t hub_id : towns) {
      const std::optional<Cell> cell = _ai_town_cell(hub_id);
      if (!cell || *cell == start) continue;
      AiGoal g;
      g.cell = *cell;
      g.kind = "RETREAT";
      g.value = 12000.0;
      g.hub_id = hub_id;
      cands.push_back(std::move(g));
    }
  }
  // Defence of threatened towns.
  const std::optional<Cell> capital = _ai_town_cell(0);
  // Before the aggression day the human's hero is spared near its capital, in defence as in the hunt.
  auto spared = [&](int64_t other, Cell at) {
    return other == 0 && capital_protected && capital && manhattan(at, *capital) <= 8;
  };
  for (const int64_t hub_id : towns) {
    const std::optional<Cell> cell = _ai_town_cell(hub_id);
    if (!cell || *cell == start) continue;
    const int64_t threat = _ai_enemy_power_near(pid, *cell, 2, -1, std::nullopt, &cache);
    if (threat <= _ai_town_garrison_power(pid, hub_id)) continue;
    const double dthreat = static_cast<double>(threat);
    const int64_t th = _ai_threat_hero(pid, *cell, 2, -1, std::nullopt, &cache);
    // Meeting the attacker needs the hunt margin over the whole threat near the town, not just
    // over that one hero.
    if (th >= 0 && dpower >= dthreat * hunt) {
      const Cell at = get_hero_cell(th);
      if (!(at == sanctum) && !_ai_cell_in_town(at) && !spared(th, at)) {
        AiGoal g;
        g.cell = at;
        g.kind = "HERO";
        g.value = 6000.0 + dthreat * 0.5;
        // The loss cancels the threat part of the value, so the net worth stays 6000 for any
        // threat: 8000 gives 10000 minus 4000.
        g.loss = dthreat * 0.5;
        g.target_pid = th;
        cands.push_back(std::move(g));
        // The counterattack already answers this threat, so no DEFEND goal is added for the same
        // town.
        continue;
      }
    }
    const double held = (dpower + static_cast<double>(_army_value(garrison_of(hub_id)))) * _ai_fort_factor(fort_of(hub_id));
    // Hero and garrison together, raised by the fort factor, need to match only 80 percent of the
    // threat for the town to be worth defending.
    if (held >= dthreat * 0.8) {
      AiGoal g;
      g.cell = *cell;
      g.kind = "DEFEND";
      g.value = 6000.0 + dthreat * 0.5;
      g.hub_id = hub_id;
      cands.push_back(std::move(g));
    }
  }
  // Map objects.
  const int64_t week = current_week();
  for (const auto& e : map_objects) {
    const MapObject& o = e.obj;
    if (!o.pos || *o.pos == start || *o.pos == sanctum) continue;
    const Cell cell = *o.pos;
    AiGoal g;
    g.cell = cell;
    g.kind = "OBJECT";
    // Guard rules: false when the guard rules leave the object out.
    auto apply_guard = [&](const ojson& army, const std::string& key) {
      const int64_t level = estimate_guard_threat(pid, army);
      const double gv = static_cast<double>(_army_value(army));
      const double ratio = gv / std::max(1.0, dpower);
      g.can_preview = ratio >= 0.7 && ratio <= 1.35;
      g.requires_preview = level > AI_MAX_GUARD_THREAT;
      if (g.requires_preview && !g.can_preview) return false;
      // The clamp keeps the index inside the table for levels above the limit. This share is a
      // rough loss that a forecast replaces later.
      g.loss = gv * AI_GUARD_LOSS_SHARE[static_cast<size_t>(std::min<int64_t>(level, AI_MAX_GUARD_THREAT))];
      g.guard_key = key;
      return true;
    };
    const std::string& t = o.type;
    if (t == "PICKUP_RES" || t == "PICKUP_CHEST" || t == "PICKUP_SHRINE") {
      const bool guarded = is_guarded_object(o);
      ojson army = ojson::array();
      if (guarded) {
        army = army_to_json(get_object_guard_army(o));
        const int64_t level = estimate_guard_threat(pid, army);
        // Guarded pickups get no forecast, so one with too strong a guard is dropped outright.
        if (level > AI_MAX_GUARD_THREAT) continue;
        g.loss = static_cast<double>(_army_value(army)) * AI_GUARD_LOSS_SHARE[static_cast<size_t>(std::max<int64_t>(0, level))];
      }
      if (t == "PICKUP_RES") {
        const std::string res = o.res_type.value_or("CAP");
        double v = 0.0;
        int64_t held = 0;
        int64_t low = 2;
        if (res == "CAP") {
          v = static_cast<double>(o.amount.value_or(500));
          held = read_int(p, "cap", 0);
          low = 2500;
        } else {
          const bool rare = res == "SIL" || res == "DAT" || res == "RAR";
          v = static_cast<double>(o.amount.value_or(2)) * (rare ? 450.0 : 250.0);
          if (res == "PWR" || res == "STL") {
            held = read_int(p, res == "PWR" ? "pwr" : "stl", 0);
            low = 5;
          } else {
            const ojson* r = read_obj(p, "rare");
            held = r ? read_int(*r, res, 0) : 0;
          }
        }
        // Scarce stock raises the worth: 500 CAP counts as 700 while fewer than 2500 are held, and
        // 2 units of a rare resource go from 900 to 1260 while fewer than 2 are held.
        if (held < low) v *= 1.4;
        g.value = v;
      } else {
        g.value = t == "PICKUP_CHEST" ? 1500.0 : 850.0;
      }
      // Only free, open pickups within 3 cells qualify for the detour list. The goal is copied
      // because it also goes into the main candidates below.
      if (!guarded && !collapse_active && !townless && chebyshev_d(cell, start) <= 3 && !avoid.count(cell)) {
        loot.push_back(g);
      }
    } else if (t == "CHARGE_STATION") {
      if (o.used_week.value_or(0) >= week) continue;
      g.value = 950.0;
    } else if (t == "WATCHTOWER") {
      if (o.owner_id.value_or(-1) == pid) continue;
      g.value = 750.0;
    } else if (t == "COMPUTE_MILL") {
      const int64_t owner = o.owner_id.value_or(-1);
      if (owner == pid) continue;
      g.value = owner >= 0 ? 1400.0 * 1.2 : 1400.0;
    } else if (is_link_kind(t)) {
      const std::string key = travel_guard_key(cell);
      // A link with no travel guard is already open to routes, so there is nothing to win by going
      // there.
      if (key.empty()) continue;
      const MapObject* guard = map_objects.find(key);
      const ojson army = _ai_guard_army_json(key);
      if (!apply_guard(army, key)) continue;
      const double gv = static_cast<double>(_army_value(army));
      g.value = std::max(guard && guard->owner_zone.value_or(-1) == pid ? 3400.0 : 2400.0, gv * 0.65);
    } else if (t == "MINE" || t == "WILD_BARRACKS" || t == "GATE_GUARD" || t == "VAULT" || t == "OBELISK") {
      const int64_t owner = o.owner_id.value_or(-1);
      if ((t == "MINE" || t == "WILD_BARRACKS") && owner == pid) continue;
      if ((t == "GATE_GUARD" || t == "VAULT" || t == "OBELISK") && o.is_cleared()) continue;
      const ojson army = army_to_json(get_object_guard_army(o));
      const bool guarded = !o.is_cleared() && !army.empty();
      if (guarded && !apply_guard(army, e.key)) continue;
      if (t == "MINE") {
        g.value = owner >= 0 ? 1800.0 * 1.25 : 1800.0;
      } else if (t == "WILD_BARRACKS") {
        g.value = owner >= 0 ? 3200.0 * 1.2 : 3200.0;
      } else if (t == "GATE_GUARD") {
        const bool own = o.owner_zone.value_or(-1) == pid;
        const bool main_gate = o.gate_role.value_or("MAIN") == "MAIN";
        g.value = own && main_gate ? 6800.0 : (own ? 3600.0 : 2400.0);
        // Strong guards lift the gate's worth further: 65 percent of their value passes 6800 once
        // they are worth about 10500.
        if (own && main_gate) g.value = std::max(g.value, static_cast<double>(_army_value(army)) * 0.65);
      } else {
        g.value = t == "VAULT" ? 3500.0 : 3000.0;
      }
    } else if (t == "CASTLE") {
      const int64_t owner = o.owner_id.value_or(-1);
      if (owner == pid) continue;
      const int64_t hub_id = o.hub_id.value_or(-1);
      // The first hub stays off limits before the aggression day while player 0 owns it, except to
      // a rival with no town left.
      if (owner == 0 && hub_id == 0 && capital_protected && !townless) continue;
      const double defence = static_cast<double>(_ai_castle_power(hub_id));
      const double ratio = defence / std::max(1.0, dpower);
      g.kind = "CASTLE";
      g.hub_id = hub_id;
      g.target_pid = -1;
      g.can_preview = ratio >= 0.7 && ratio <= 1.35;
      // A townless rival settles for a smaller margin.
      g.requires_preview = !desperate && dpower < defence * (townless ? std::min(hunt, 1.1) : hunt);
      if (g.requires_preview && !g.can_preview) continue;
      // Assumes the siege costs 60 percent of the defence's worth. With power 15000 against 10000,
      // enemies near the castle stronger than the remaining 9000 rule it out.
      if (!townless && static_cast<double>(_ai_enemy_power_near(pid, cell, 2, -1, cell, &cache)) > dpower - defence * 0.6) {
        continue;
      }
      g.value = 7000.0 + defence * 0.3;
      g.loss = defence * 0.6;
      if (townless) {
        g.value = 40000.0 + 5000.0 * static_cast<double>(townless_days);
        // The capped loss keeps the net worth at 14000 or more, so a townless rival does not
        // discard a castle as unprofitable before routing it.
        g.loss = std::min(g.loss, 26000.0);
      }
    } else {
      continue;
    }
    cands.push_back(std::move(g));
  }
  // Gathering a town's garrison.
  for (const int64_t hub_id : towns) {
    const std::optional<Cell> cell = _ai_town_cell(hub_id);
    if (!cell || *cell == start) continue;
    const ojson garrison = garrison_of(hub_id);
    if (garrison.empty()) continue;
    const AiReinforcement merged = _ai_reinforce_from_town(hero_army, garrison);
    const int64_t gain = _army_value(merged.army) - power;
    // Small gains are not worth the walk: a hero of 10000 needs at least 2000 more, which then
    // counts as 3000.
    if (gain > 0 && static_cast<double>(gain) >= dpower * 0.2) {
      AiGoal g;
      g.cell = *cell;
      g.kind = "GATHER";
      g.value = static_cast<double>(gain) * 1.5;
      g.hub_id = hub_id;
      g.gain = gain;
      cands.push_back(std::move(g));
    }
  }
  // Heroes worth hunting.
  for (int64_t other = 0; other < static_cast<int64_t>(players.size()); ++other) {
    const ojson& op = players[static_cast<size_t>(other)];
    if (other == pid || !read_bool(op, "alive", false) || !read_bool(op, "hero_alive", false)) continue;
    const Cell at = get_hero_cell(other);
    if (at == sanctum || _ai_cell_in_town(at)) continue;
    if (spared(other, at)) continue;
    if (!collapse_active) {
      // A hero is noticed within twice this hero's reach, measured from the hero or from any of
      // its towns. During the collapse this limit falls away.
      const double sight = _ai_hero_reach(pid) * 2.0;
      bool seen = static_cast<double>(manhattan(at, start)) <= sight;
      for (const int64_t hub_id : towns) {
        if (seen) break;
        const std::optional<Cell> tc = _ai_town_cell(hub_id);
        seen = tc && static_cast<double>(manhattan(at, *tc)) <= sight;
      }
      if (!seen) continue;
    }
    const double theirs = static_cast<double>(_estimate_army_power(other));
    if (!(theirs > 0.0) || dpower < theirs * hunt) continue;
    AiGoal g;
    g.cell = at;
    g.kind = "HERO";
    // The higher base value needs both nearness and a margin of 1.5. With 10 points left, the
    // target may be at most 6.5 cells away.
    const bool close = static_cast<double>(manhattan(start, at)) <= leg_pts * 0.65 && dpower >= 1.5 * theirs;
    g.value = (close ? 6000.0 : 2500.0) + theirs * 0.6;
    g.loss = theirs * 0.5;
    g.target_pid = other;
    cands.push_back(std::move(g));
  }
  // Nothing to do.
  if (cands.empty()) return AiGoal{};
  // Rough score before routing.
  for (AiGoal& g : cands) {
    // Worth is divided by travel days plus one, so a net 3000 at 20 cells with 10 points a day
    // scores 1000. Straight distance stands in for the route cost, which is too dear to compute
    // for every candidate.
    g.score = (g.value - g.loss) / (static_cast<double>(manhattan(start, g.cell)) / day_pts + 1.0);
  }
  // A stable sort keeps equal scores in the order they were added, so the choice is repeatable.
  std::stable_sort(cands.begin(), cands.end(), [](const AiGoal& a, const AiGoal& b) { return a.score > b.score; });
  // Route and check the best few.
  AiGoal best;
  double best_score = 0.0;
  int64_t routed = 0;
  int64_t attempts = 0;
  for (AiGoal& g : cands) {
    // Two limits bound the work: one counts candidates that passed every check, the other those
    // that got past the first cheap tests, even if routing then failed.
    if (routed >= AI_ROUTE_CANDIDATES || attempts >= AI_ROUTE_ATTEMPTS) break;
    if (g.value - g.loss <= 0.0) continue;
    if (collapse_active && bad_zone(g.cell)) continue;
    const bool townless_town = townless && g.kind == "CASTLE";
    // Retreats, defences and a townless rival's castles go ahead despite strong enemies by the
    // goal. Elsewhere the target itself is left out of the threat.
    if (g.kind != "RETREAT" && g.kind != "DEFEND" && !townless_town &&
        _ai_enemy_power_near(pid, g.cell, 1, g.target_pid, std::nullopt, &cache) > power) {
      continue;
    }
    ++attempts;
    bool allow = g.kind == "HERO" || g.kind == "CASTLE" || !g.guard_key.empty();
    const auto zit = zoc.find(g.cell);
    // A goal inside another guard's zone would start a fight this plan has not weighed.
    if (zit != zoc.end() && zit->second != g.guard_key) continue;
    const bool other_hero = _hero_at_cell(g.cell, pid) >= 0;
    if (g.kind != "HERO" && g.kind != "CASTLE" && other_hero) continue;
    if (g.kind == "OBJECT" && !allow) {
      const MapObject* o = map_objects.at(g.cell);
      if (o && is_guarded_object(*o) && zit == zoc.end() && !other_hero) allow = true;
    }
    RoutePlan route = _ai_route_to_goal(pid, start, g.cell, avoid, zoc, allow, g.guard_key, &memo);
    if (!route.reachable) continue;
    // The town must be reached before the townless limit. With 4 points now, 10 a day and 3 days
    // left, the route may cost at most 24.
    if (townless_town && route.cost > leg_pts + static_cast<double>(remaining_days - 1) * day_pts) continue;
    const Cell landing = _ai_route_landing(pid, start, route, leg_pts, zoc);
    // When the goal is not reached this turn, the hero must not be left next to a stronger enemy
    // on the way.
    if (!(landing == g.cell) && _ai_enemy_power_near(pid, landing, 1, -1, std::nullopt, &cache) > power) continue;
    bool have_forecast = false;
    if (g.can_preview && (g.kind == "CASTLE" || !g.guard_key.empty())) {
      const ojson result = g.kind == "CASTLE"
                               ? _run_ai_siege_combat(pid, g.hub_id, get_castle_defense_info(g.hub_id), true)
                               : _run_ai_sanctum_combat(pid, -1, _ai_guard_army_json(g.guard_key), true, true, g.guard_key);
      if (result.is_object() && !result.empty()) {
        have_forecast = true;
        const MapObject* guard = g.guard_key.empty() ? nullptr : map_objects.find(g.guard_key);
        const bool high = g.kind == "CASTLE" ||
                          (guard && (guard->type == "GATE_GUARD" || is_link_kind(guard->type)));
        if (!_ai_forecast_allowed(result, high, power) && !(townless_town && desperate)) {
          const bool own_main_gate = guard && guard->type == "GATE_GUARD" &&
                                     guard->gate_role.value_or("MAIN") == "MAIN" && guard->owner_zone.value_or(-1) == pid;
          if (!collapse_active && own_main_gate) {
            // A lost forecast at the rival's own main gate may only mean too few troops. If a
            // town's garrison would turn it, fetching those troops is returned at once, ahead of
            // the remaining candidates.
            AiGoal gather = _ai_gather_for_gate(pid, start, g.cell, g.guard_key, avoid, zoc, leg_pts, &cache, &memo);
            if (!gather.empty()) return gather;
          }
          continue;
        }
        g.forecast_win = true;
        const ojson* surv = read_arr(result, "atk_surviving");
        const int64_t kept = surv ? _army_value(*surv) : 0;
        // After the fight only the survivors are left to face other enemies near the cell, so the
        // kept value is compared here instead of full power.
        if (landing == g.cell && !townless_town &&
            _ai_enemy_power_near(pid, landing, 1, g.target_pid, landing, &cache) > kept) {
          continue;
        }
        g.loss = static_cast<double>(std::max<int64_t>(0, power - kept));
      }
    }
    if (g.requires_preview && !have_forecast) continue;
    ++routed;
    // The route cost replaces the straight distance, so the order from the rough sort can change
    // here. The score must be taken before the route is moved into the goal.
    const double score = (g.value - g.loss) / (route.cost / day_pts + 1.0);
    g.route = std::move(route);
    if (score > best_score) {
      best_score = score;
      best = g;
    }
  }
  // A detour over loot next to the hero.
  if (danger_here <= power && !loot.empty() && (best.empty() || best.kind == "OBJECT")) {
    return _ai_nearby_pickup(pid, best, loot, avoid, zoc, leg_pts, &cache);
  }
  return best;
}

// Tries to pass over one nearby pickup on the way to the plan, or makes the pickup the goal if
// there is no plan. The plan comes back unchanged when no item fits.
AiGoal WorldTurnSim::_ai_nearby_pickup(int64_t pid, const AiGoal& plan, const std::vector<AiGoal>& loot,
                                       const MapCellSet& avoid, const ZocMap& zoc, double points, ThreatCache* cache) {
  const bool has_plan = !plan.empty() && plan.route.has_value();
  const Cell start = get_hero_cell(pid);
  if (has_plan) {
    const RoutePlan& r = *plan.route;
    // A detour is priced only for a plan that can be finished with the points at hand and walked
    // without a link.
    if (r.via_link || r.cost > points) return plan;
    const MapObject* guard = plan.guard_key.empty() ? nullptr : map_objects.find(plan.guard_key);
    if (guard && (guard->type == "GATE_GUARD" || is_link_kind(guard->type))) return plan;
    if (zoc.count(plan.cell)) return plan;
    for (const Cell c : r.path) {
      // Other objects along the way may already make this route useful or alter it, so it is left
      // alone.
      if (!(c == plan.cell) && map_objects.contains(c)) return plan;
    }
  }
  const int64_t power = _estimate_army_power(pid);
  const int own_zone = static_cast<int>(pid);
  const double nonroad = _hero_nonroad_cost(pid);
  double best_rate = 0.0;
  bool found = false;
  std::vector<Cell> best_path;
  double best_cost = 0.0;
  const AiGoal* best_item = nullptr;
  for (const AiGoal& item : loot) {
    if (!plan.empty() && item.cell == plan.cell) continue;
    std::vector<Cell> path = WorldGrid::find_path(map_tiles, map_width, map_height, start, item.cell, false, avoid,
                                                    map_biomes, own_zone, nonroad, false);
    if (path.empty() || path.size() > 3) continue;
    if (!plan.empty() && std::find(path.begin(), path.end(), plan.cell) != path.end()) continue;
    const double c1 = _path_travel_cost(pid, start, path);
    if (c1 > std::min(points, 3.0) + MP_EPS) continue;
    double total = c1;
    double extra = c1;
    if (has_plan) {
      std::vector<Cell> back = WorldGrid::find_path(map_tiles, map_width, map_height, item.cell, plan.cell, false,
                                                      avoid, map_biomes, own_zone, nonroad, true);
      if (back.empty()) continue;
      total = c1 + _path_travel_cost(pid, item.cell, back);
      // The full trip has to fit in the points and may add only about 1.5 to the plan: a plan
      // costing 5 allows up to 6.5.
      if (total > points + MP_EPS || total > plan.route->cost + 1.501) continue;
      extra = total - plan.route->cost;
      path.insert(path.end(), back.begin(), back.end());
    }
    // Worth per extra point of movement. The lower bound of 0.5 stops an item lying almost on the
    // path from getting a huge rate: 850 with an extra of 0.2 rates 1700.
    const double rate = item.value / std::max(0.5, extra);
    if (found && !(rate > best_rate)) continue;
    if (!found && !(rate > best_rate)) continue;
    bool unsafe = false;
    Cell prev = start;
    for (const Cell step : path) {
      if (!plan.empty() && step == plan.cell) break;
      // The danger check runs last because it is done for every step. The best rate is set only
      // after it passes, so a rejected item cannot shut out a later one.
      if (!step_guard_encounter(prev, step, zoc).empty() ||
          _ai_enemy_power_near(pid, step, 1, -1, std::nullopt, cache) > power) {
        unsafe = true;
        break;
      }
      prev = step;
    }
    if (unsafe) continue;
    found = true;
    best_rate = rate;
    best_path = std::move(path);
    best_cost = total;
    // Points into the caller's list, which does not change during the loop.
    best_item = &item;
  }
  if (!found) return plan;
  // With a plan, its kind, target and values stay and just the route and cost change. Otherwise
  // the pickup itself becomes the goal.
  AiGoal out = has_plan ? plan : *best_item;
  RoutePlan r;
  r.reachable = true;
  r.cost = best_cost;
  r.path = std::move(best_path);
  out.route = std::move(r);
  return out;
}

// Finds the town whose garrison would make the hero strongest for the gate, then tests that one
// army in a forecast. An empty goal tells the caller to drop the gate and go on.
AiGoal WorldTurnSim::_ai_gather_for_gate(int64_t pid, Cell start, Cell gate_cell, const std::string& gate_key,
                                         const MapCellSet& blockers, const ZocMap& zoc, double points,
                                         ThreatCache* cache, RouteMemo* memo) {
  const int64_t power = _estimate_army_power(pid);
  const ojson* hero_army_p = player(pid) ? read_arr(*player(pid), "hero_army") : nullptr;
  const ojson hero_army = hero_army_p ? *hero_army_p : ojson::array();
  // Starting from the hero's present power means a town counts only if the merged army is worth
  // more than now.
  int64_t best_value = power;
  AiGoal best;
  ojson best_army;
  for (const int64_t hub_id : get_ordered_town_ids(pid)) {
    const std::optional<Cell> cell = _ai_town_cell(hub_id);
    if (!cell || *cell == start) continue;
    const ojson* st = get_town_state(pid, hub_id);
    const ojson* garrison = st ? read_arr(*st, "town_garrison") : nullptr;
    if (!garrison || garrison->empty()) continue;
    AiReinforcement merged = _ai_reinforce_from_town(hero_army, *garrison);
    const int64_t mv = _army_value(merged.army);
    if (mv <= best_value) continue;
    RoutePlan there = find_route_with_links(pid, start, *cell, blockers, false, memo);
    if (!there.reachable || there.cost > points + MP_EPS) continue;
    if (_ai_enemy_power_near(pid, *cell, 1, -1, std::nullopt, cache) > power) continue;
    // The second leg, from the town to the gate, is measured against the same number of points as
    // the first, so the gate must lie close to the town.
    const RoutePlan on = _ai_route_to_goal(pid, *cell, gate_cell, blockers, zoc, true, gate_key, memo);
    if (!on.reachable || on.cost > points + MP_EPS) continue;
    best_value = mv;
    best = AiGoal{};
    best.cell = *cell;
    best.kind = "GATHER";
    best.hub_id = hub_id;
    best.gain = mv - power;
    best.route = std::move(there);
    // The army has to be stored together with its goal, since the forecast below fights with it.
    best_army = std::move(merged.army);
  }
  if (best.empty()) return best;
  const ojson result = _run_ai_sanctum_combat(pid, -1, _ai_guard_army_json(gate_key), true, true, gate_key, best_army);
  // The surviving share is measured against the merged army, not the hero's present one. If the
  // strongest choice fails here, no weaker town is tried.
  if (!_ai_forecast_allowed(result, true, best_value)) return AiGoal{};
  const ojson* surv = read_arr(result, "atk_surviving");
  const int64_t kept = surv ? _army_value(*surv) : 0;
  // The merged army's survivors must also stand up to enemies near the gate, or the trip would
  // only hand them a weakened hero.
  if (_ai_enemy_power_near(pid, gate_cell, 1, -1, gate_cell, cache) > kept) return AiGoal{};
  return best;
}
}  // namespace qdr
