// Recruitment in towns: prices, quotes, purchases, and a faction's starting army.

#include <algorithm>
#include <limits>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::round_i64;
using whole_math::sat_add;
using whole_math::sat_mul;
using whole_math::sat_sub;

// Prices units for a town, decides whether a purchase is allowed, books it, and builds the small
// army a faction starts with. The quote does all the checking without changing the game; the
// purchase runs the same quote again and acts only if it is ok, using the town and the destination
// the quote settled on. Costs come from the player record, while the unit pool and the garrison
// belong to the town.
ojson RecruitQuote::to_json() const {
  return ojson{{"ok", ok},           {"reason", reason},   {"total_cost", total_cost}, {"rare_cost", rare_cost},
               {"max_count", max_count}, {"hub_id", hub_id}, {"to_garrison", to_garrison}};
}

int64_t WorldTurnSim::recruit_cap_per_unit(const ojson& record, const ojson& unit, bool rush) {
  // The factors multiply before a single rounding at the end: 2000 CAP at tier 7 with factor 0.85
  // and a rush premium of 1.25 gives 2125.
  double price = static_cast<double>(read_int(unit, "cost_cap", 100));
  if (read_int(unit, "tier", 1) == 7) price *= read_real(record, "t7_cost_mult", 1.0);
  if (rush) price *= read_real(record, "rush_premium", 1.25);
  return round_i64(price);
}

RecruitQuote WorldTurnSim::quote_town_recruitment(int64_t pid, const std::string& unit_id, int64_t count,
                                                  bool enforce_pool, bool rush, int64_t hub_id, bool to_garrison) const {
  ojson scratch;
  RecruitQuote q;
  q.hub_id = hub_id;
  const ojson* unit = unit_def(unit_id);
  if (count <= 0 || !valid_player(pid) || !data || !unit) return q;
  if (hub_id < 0) {
    const ojson* towns = read_arr(*player(pid), "town_ids");
    // A negative hub_id means the player's first town. The resolved id goes back into the quote so
    // that recruit_unit charges and fills the same town.
    hub_id = (towns && !towns->empty()) ? to_int64((*towns)[0], -1) : -1;
  }
  if (!_town_state_or(pid, hub_id, scratch)) return q;
  q.hub_id = hub_id;

  Cell town_cell{-1, -1};
  if (const ojson* pos = read_any(*hub(hub_id), "pos")) read_cell(*pos, town_cell);
  // Units join the hero only if he lives and stands on the town's cell. Otherwise they go to the
  // garrison, even when the caller asked for the hero.
  q.to_garrison = to_garrison || !has_living_hero(pid) || !(get_hero_cell(pid) == town_cell);

  const ojson ctx = get_town_context(pid, hub_id);
  const ojson& p = *player(pid);
  const int64_t price = recruit_cap_per_unit(ctx, *unit, rush);
  // A price of 0 or less would break the division, so CAP then sets a very high limit. Each later
  // limit can only lower it: 5000 CAP at price 400 allows 12, and 9 rare at 1 per unit cuts that
  // to 9.
  int64_t max_count = price <= 0 ? 2147483647 : read_int(p, "cap", 0) / price;
  if (const ojson* costs = read_obj(*unit, "rare_cost")) {
    const ojson* held = read_obj(p, "rare");
    for (const auto& [code, v] : costs->items()) {
      int64_t c = to_int64(v, 0);
      // Skipping costs of 0 or less also keeps the division below from dividing by zero.
      if (c <= 0) continue;
      q.rare_cost[code] = sat_mul(c, count);
      max_count = std::min(max_count, (held ? read_int(*held, code, 0) : 0) / c);
    }
  }
  q.total_cost = sat_mul(price, count);

  const ojson& state = *_town_state_or(pid, hub_id, scratch);
  const int64_t tier = read_int(*unit, "tier", 1);
  // Without enforce_pool the tier, rush and pool rules are all skipped, but the rush premium stays
  // in the price.
  if (enforce_pool) {
    if (tier > read_int(ctx, "dwelling_lv", 1)) {
      q.reason = "tier_locked";
      return q;
    }
    if (rush) {
      // A rush needs this faction, the town's unique building, an unused weekly rush and a tier
      // below 7. It doesn't look at the pool, and recruit_unit takes nothing from it.
      const bool allowed = read_str(ctx, "faction_id") == "EMBODIED_WORLD" && read_bool(state, "unique_built", false) &&
                           !read_bool(p, "rush_used_this_week", false) && tier < 7;
      if (!allowed) return q;  // "unavailable"
    } else {
      const ojson* pool = read_obj(state, "recruit_pool");
      const int64_t in_pool = pool ? read_int(*pool, unit_id, 0) : 0;
      if (in_pool < count) {
        q.reason = "pool_empty";
        return q;
      }
      max_count = std::min(max_count, in_pool);
    }
  }
  if (is_player_outer_supply_halted(pid)) {
    q.reason = "outside_safe_zone";
    return q;
  }
  const ojson* army = q.to_garrison ? read_arr(*_town_state_or(pid, hub_id, scratch), "town_garrison") : read_arr(p, "hero_army");
  if (!can_add_army_stack(army ? *army : ojson::array(), unit_id)) {
    q.reason = q.to_garrison ? "garrison_full" : "hero_full";
    return q;
  }
  // max_count is filled in only here, so refusals above return costs without a limit. The floor of
  // 0 covers a player whose CAP is negative.
  q.max_count = std::max<int64_t>(0, max_count);
  q.ok = count <= q.max_count;
  q.reason = q.ok ? "" : "insufficient_resources";
  return q;
}

bool WorldTurnSim::recruit_unit(int64_t pid, const std::string& unit_id, int64_t count, bool enforce_pool, bool rush,
                                int64_t hub_id, bool to_garrison) {
  RecruitQuote q = quote_town_recruitment(pid, unit_id, count, enforce_pool, rush, hub_id, to_garrison);
  if (!q.ok) return false;
  ojson& p = *player(pid);
  p["cap"] = sat_sub(read_int(p, "cap", 0), q.total_cost);
  p["weekly_op_expense"] = sat_add(read_int(p, "weekly_op_expense", 0), q.total_cost);
  if (!q.rare_cost.empty()) {
    if (!p.contains("rare") || !p["rare"].is_object()) p["rare"] = ojson::object();
    for (const auto& [code, v] : q.rare_cost.items()) {
      // rare_cost already holds the amount for the whole order, so it must not be multiplied by
      // count again.
      p["rare"][code] = sat_sub(read_int(p["rare"], code, 0), to_int64(v, 0));
    }
  }
  ojson& state = *get_town_state(pid, q.hub_id);
  if (enforce_pool) {
    if (rush) {
      player(pid)->operator[]("rush_used_this_week") = true;
    } else {
      ojson& pool = state["recruit_pool"];
      pool[unit_id] = std::max<int64_t>(0, sat_sub(read_int(pool, unit_id, 0), count));
    }
  }
  const int64_t tier = read_int(*unit_def(unit_id), "tier", 1);
  if (tier >= 6) (*player(pid))["has_high_tier_units"] = true;
  if (tier == 7) record_entropy_event(0, count, 0, 0);
  // Payment is booked by this point, which is why the quote has to test for a free stack
  // beforehand.
  if (q.to_garrison) {
    ojson& st = *get_town_state(pid, q.hub_id);
    if (!st.contains("town_garrison") || !st["town_garrison"].is_array()) st["town_garrison"] = ojson::array();
    return _add_units_to_army(st["town_garrison"], unit_id, count);
  }
  return _add_units_to_hero_army(*player(pid), unit_id, count);
}

ojson WorldTurnSim::_default_starter_army(const std::string& faction_id, int64_t pid, int64_t max_tier) const {
  (void)pid;
  ojson army = ojson::array();
  if (!data) return army;
  const double mult = faction_id == "OPEN_DIFFUSION" ? 1.25 : 1.0;
  // The cap of 3 keeps tier - 1 within 0 to 2 when it indexes STARTER_TIER_VALUE below, however
  // high max_tier is.
  const int64_t top = std::min<int64_t>(max_tier, 3);
  for (const ojson& u : data->get_faction_units(faction_id)) {
    if (read_bool(u, "upgraded", false)) continue;
    const int64_t tier = read_int(u, "tier", 0);
    if (tier < 1 || tier > top) continue;
    const double value = static_cast<double>(STARTER_TIER_VALUE[static_cast<size_t>(tier - 1)]) * mult;
    const double cost = static_cast<double>(std::max<int64_t>(1, read_int(u, "cost_cap", 100)));
    // Count is value over price, rounded, with at least one unit: a value of 1000 at cost 300
    // gives 3, and the factor 1.25 makes it 1250 / 300, or 4. A costly unit therefore still
    // appears once.
    army.push_back(ojson{{"unit_id", read_str(u, "id")}, {"count", std::max<int64_t>(1, round_i64(value / cost))}});
  }
  return army;
}

}  // namespace qdr
