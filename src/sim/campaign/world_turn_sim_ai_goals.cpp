// The computer rivals' goals: where a rival's hero goes and what it dares to attack.

#include <algorithm>
#include <cstdlib>

#include "sim/campaign/world_turn_sim.h"

namespace qdr {

namespace {

bool is_link_kind(const std::string& t) { return t == "FERRY" || t == "PORTAL"; }

}  // namespace


double WorldTurnSim::_ai_effective_hunt_ratio() const {
  const double base = difficulty_profile().ai_hunt_ratio;
  if (game_day <= 21) return base;
  // Rivals grow bolder week by week, down to a floor per difficulty.
  const int64_t weeks = (game_day - 21) / 7;
  const double floor = difficulty == "CASUAL" ? 1.4 : (difficulty == "SINGULARITY" ? 1.0 : 1.05);
  return std::max(floor, base - 0.05 * static_cast<double>(weeks));
}


MapCellSet WorldTurnSim::_ai_route_blockers(int64_t pid, const ZocMap& zoc_given) const {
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
    if (o.type == "CASTLE" && o.owner_id.value_or(-1) != pid) {
      out.insert(*o.pos);
    } else if (is_link_kind(o.type) && !travel_guard_key(*o.pos).empty()) {
      out.insert(*o.pos);
    } else if (has_blocking_neutral_guard(o) && o.owner_id.value_or(-1) != pid && o.has_guard()) {
      out.insert(*o.pos);
    }
  }
  return out;
}

RoutePlan WorldTurnSim::_ai_route_to_goal(int64_t pid, Cell start, Cell goal, const MapCellSet& blockers,
                                          const ZocMap& zoc, bool allow_blocked_goal,
                                          const std::string& guard_key) const {
  if (guard_key.empty()) return find_route_with_links(pid, start, goal, blockers, allow_blocked_goal);
  MapCellSet avoid = blockers;
  // The guard we mean to fight does not block its own approach.
  for (const auto& [cell, key] : zoc) {
    if (key == guard_key && _other_hero_at(cell, pid) < 0) avoid.erase(cell);
  }
  return find_route_with_links(pid, start, goal, avoid, allow_blocked_goal);
}

Cell WorldTurnSim::_ai_route_landing(int64_t pid, Cell start, const RoutePlan& route, double points,
                                     const ZocMap& zoc) const {
  Cell cur = start;
  const int64_t week = current_week();
  auto walk = [&](const std::vector<Cell>& path) {
    for (const Cell step : path) {
      const double cost = hero_step_cost(pid, step, cur);
      if (points + MP_EPS < cost) return false;
      points -= cost;
      const Cell prev = cur;
      cur = step;
      const std::string guard = step_guard_encounter(prev, step, zoc);
      if (!guard.empty()) {
        const MapObject* g = map_objects.find(guard);
        if (g && !g->travel_guard.value_or(false) && g->pos) cur = *g->pos;
        return false;
      }
      const MapObject* o = map_objects.at(step);
      if (o && has_blocking_neutral_guard(*o) && o->has_guard()) return false;
      if (o && o->type == "CHARGE_STATION" && o->used_week.value_or(0) < week) {
        points += static_cast<double>(o->mp_bonus.value_or(4));
      }
    }
    return true;
  };
  if (!walk(route.path)) return cur;
  if (route.via_link) {
    if (points + MP_EPS < static_cast<double>(LINK_TRAVEL_COST)) return cur;
    cur = route.link_exit;
    points -= static_cast<double>(LINK_TRAVEL_COST);
    walk(route.post_path);
  }
  return cur;
}

bool WorldTurnSim::_ai_forecast_allowed(const ojson& result, bool high_value, int64_t start_power) const {
  if (!result.is_object() || result.empty() || !read_bool(result, "won", false)) return false;
  const ojson* surv = read_arr(result, "atk_surviving");
  const double kept = static_cast<double>(surv ? _army_value(*surv) : 0);
  return kept >= (high_value ? 0.58 : 0.74) * static_cast<double>(start_power);
}

}  // namespace qdr
