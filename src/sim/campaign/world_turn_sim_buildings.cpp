// Town buildings: prices, the shared affordability test and payment, and building.

#include <algorithm>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::round_i64;
using whole_math::sat_add;
using whole_math::sat_sub;

namespace {

constexpr const char* BUILD_DISCOUNT_PERK = "DAILY_CAP_PLUS_500_AND_BUILD_DISCOUNT";

// With zero or less the map stays empty, and _deduct_cost then leaves the payer's rare stock
// alone.
void set_rares(BuildingCost& c, int64_t each) {
  if (each <= 0) return;
  for (const char* code : WorldTurnSim::RARE_KEYS) c.rare[code] = each;
}

// A kind not listed here, such as GRAIL, costs 0.
int64_t base_cap_cost(const ojson& rec, std::string_view kind) {
  if (kind == "HALL") return 2500;
  if (kind == "FORT") return 3000;
  if (kind == "DWELLING") {
    // Priced by the level being bought: going from 1 to 2 costs 1000, from 4 to 5 costs 2500, and
    // level 7 costs 3500.
    const int64_t next = sat_add(read_int(rec, "dwelling_lv", 1), 1);
    if (next >= 7) return 3500;
    if (next == 6) return 3000;
    return next * 500;
  }
  if (kind == "ACADEMY") return 1800;
  if (kind == "AUDIT_NODE") return 1500;
  if (kind == "UNIQUE") return 3500;
  return 0;
}

}  // namespace

ojson BuildingCost::to_json() const {
  ojson r = ojson::object();
  for (const auto& [code, v] : rare) r[code] = v;
  return ojson{{"cap", cap}, {"pwr", pwr}, {"stl", stl}, {"rare", r}};
}

// The perk takes 15 percent off cap alone, so a HALL drops from 2500 to 2125. The other resources
// keep their full price.
int64_t WorldTurnSim::building_cap_cost(const ojson& record, std::string_view kind) {
  const int64_t cap = base_cap_cost(record, kind);
  if (read_str(record, "hero_world_perk") == BUILD_DISCOUNT_PERK) return round_i64(static_cast<double>(cap) * 0.85);
  return cap;
}

// The level tests look at the current level, before the upgrade. A HALL at level 3, about to
// become 4, therefore adds 3 stl and one of each rare.
BuildingCost WorldTurnSim::building_cost(const ojson& record, std::string_view kind) {
  BuildingCost c;
  c.cap = building_cap_cost(record, kind);
  if (kind == "HALL") {
    c.pwr = 5;
    if (read_int(record, "hall_lv", 1) >= 3) {
      c.stl = 3;
      set_rares(c, 1);
    }
  } else if (kind == "FORT") {
    c.stl = 5;
    if (read_int(record, "fort_lv", 1) >= 2) set_rares(c, 1);
  } else if (kind == "DWELLING") {
    const int64_t next = sat_add(read_int(record, "dwelling_lv", 4), 1);
    c.stl = next >= 7 ? 5 : 4;
    if (next >= 7) {
      set_rares(c, 2);
    } else if (next == 6) {
      set_rares(c, 1);
    }
  } else if (kind == "ACADEMY") {
    c.stl = 5;
    if (read_int(record, "academy_lv", 1) >= 2) set_rares(c, 1);
  } else if (kind == "AUDIT_NODE") {
    c.pwr = 2;
    set_rares(c, 1);
  } else if (kind == "UNIQUE") {
    c.pwr = 5;
    c.stl = 3;
  }
  return c;
}

// All resources have to suffice at once. A rare the record does not hold counts as zero.
bool WorldTurnSim::can_afford_cost(const ojson& record, const BuildingCost& cost) {
  if (read_int(record, "cap", 0) < cost.cap || read_int(record, "pwr", 0) < cost.pwr ||
      read_int(record, "stl", 0) < cost.stl) {
    return false;
  }
  const ojson* held = read_obj(record, "rare");
  for (const auto& [code, need] : cost.rare) {
    if (need <= 0) continue;
    if ((held ? read_int(*held, code, 0) : 0) < need) return false;
  }
  return true;
}

// Does not test the funds itself, so can_afford_cost must have passed on the same record first.
// Only the cap part is booked as weekly expense.
void WorldTurnSim::_deduct_cost(ojson& record, const BuildingCost& cost) {
  record["cap"] = sat_sub(read_int(record, "cap", 0), cost.cap);
  record["pwr"] = sat_sub(read_int(record, "pwr", 0), cost.pwr);
  record["stl"] = sat_sub(read_int(record, "stl", 0), cost.stl);
  if (!cost.rare.empty()) {
    if (!record.contains("rare") || !record["rare"].is_object()) record["rare"] = ojson::object();
    for (const auto& [code, v] : cost.rare) record["rare"][code] = sat_sub(read_int(record["rare"], code, 0), v);
  }
  record["weekly_op_expense"] = sat_add(read_int(record, "weekly_op_expense", 0), cost.cap);
}

// Every refusal returns before anything is changed. A negative hub_id means the first town in the
// player's town_ids.
bool WorldTurnSim::build_town_building(int64_t pid, const std::string& kind, bool enforce_daily_limit, int64_t hub_id) {
  if (!valid_player(pid)) return false;
  if (hub_id < 0) {
    const ojson* towns = read_arr(*player(pid), "town_ids");
    if (!towns || towns->empty()) return false;
    hub_id = to_int64((*towns)[0], -1);
  }
  if (!get_town_state(pid, hub_id)) return false;
  if (enforce_daily_limit && read_bool(*get_town_state(pid, hub_id), "built_today", false)) return false;

  // The price is worked out from the town context, while the payment is taken from the player's
  // record.
  const ojson ctx = get_town_context(pid, hub_id);
  const BuildingCost cost = building_cost(ctx, kind);
  ojson& p = *player(pid);
  ojson& st = *get_town_state(pid, hub_id);
  // Stands last in each condition below, so that money is taken only once the level or
  // already-built tests have passed.
  auto pay = [&]() {
    if (!can_afford_cost(p, cost)) return false;
    _deduct_cost(p, cost);
    return true;
  };

  if (kind == "HALL") {
    const int64_t lv = read_int(st, "hall_lv", 1);
    // Level 4 can be reached by one hall in the whole campaign. Once capitol_built_global is set,
    // every other hall stops at 3.
    if (lv >= 4 || (lv >= 3 && capitol_built_global) || !pay()) return false;
    st["hall_lv"] = lv + 1;
    if (lv + 1 >= 4) capitol_built_global = true;
    (*hub(hub_id))["daily_cap"] = hall_daily_cap(lv + 1);
  } else if (kind == "FORT") {
    const int64_t lv = read_int(st, "fort_lv", 1);
    if (lv >= 3 || !pay()) return false;
    st["fort_lv"] = lv + 1;
    // Takes the maximum so that a stronger mitigation from elsewhere is not lowered to 0.6.
    if (lv + 1 >= 3) p["tide_mitigation"] = std::max(read_real(p, "tide_mitigation", 0.0), 0.6);
  } else if (kind == "DWELLING") {
    const int64_t lv = read_int(st, "dwelling_lv", 1);
    if (lv >= 7 || !pay()) return false;
    st["dwelling_lv"] = lv + 1;
    // Fires on reaching level 6 and again on reaching level 7.
    if (lv + 1 >= 6) record_entropy_event(1, 0, 0, 0);
    _refresh_town_recruit_pool(pid, hub_id, lv + 1);
  } else if (kind == "ACADEMY") {
    const int64_t lv = read_int(st, "academy_lv", 1);
    if (lv >= 5 || !pay()) return false;
    st["academy_lv"] = lv + 1;
  } else if (kind == "AUDIT_NODE") {
    // The town's own flag decides, so the flag set on the player does not stop a second town from
    // building one.
    if (read_bool(st, "audit_node_built", false) || !pay()) return false;
    st["audit_node_built"] = true;
    record_entropy_event(0, 0, 0, 1);
    p["audit_node_built"] = true;
  } else if (kind == "UNIQUE") {
    if (read_bool(st, "unique_built", false) || !pay()) return false;
    st["unique_built"] = true;
    p["unique_built"] = true;
    // By the town's faction, so a captured town brings its own building.
    const std::string faction = read_str(ctx, "faction_id");
    if (faction == "OPEN_DIFFUSION") {
      // Raises the cap by 15 percent, so the default of 120 becomes 138. A further such building
      // in another town multiplies the raised value again.
      p["distill_weekly_cap"] = round_i64(static_cast<double>(read_int(p, "distill_weekly_cap", 120)) * 1.15);
    } else if (faction == "SOVEREIGN_INFRA") {
      p["has_treasury"] = true;
    } else if (faction == "SAFETY_GOVERNANCE") {
      p["has_tribunal"] = true;
    }
  } else if (kind == "GRAIL") {
    // Takes no payment and asks for at least three obelisk clues instead, which are not used up.
    if (read_bool(st, "grail_built", false) || read_int(p, "obelisk_clues", 0) < 3) return false;
    st["grail_built"] = true;
    (*get_town_state(pid, hub_id))["built_today"] = true;
    // Runs after the grail flag is set, so the evaluation can see the finished building.
    _evaluate_campaign_result();
    return true;
  } else {
    return false;
  }
  (*get_town_state(pid, hub_id))["built_today"] = true;
  return true;
}

// Ignores the daily limit, yet a successful build still sets built_today and so blocks a later
// limited build while that flag stands.
bool WorldTurnSim::build_town_upgrade(int64_t pid, const std::string& kind, int64_t hub_id) {
  return build_town_building(pid, kind, false, hub_id);
}

}  // namespace qdr
