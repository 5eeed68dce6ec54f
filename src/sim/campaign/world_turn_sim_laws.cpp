// Laws: enactment with law points and the standing modifiers each effect changes.

#include <algorithm>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::round_i64;
using whole_math::sat_add;
using whole_math::sat_sub;

namespace {

void raise_mitigation(ojson& p, double floor_value) {
  p["tide_mitigation"] = std::max(read_real(p, "tide_mitigation", 0.0), floor_value);
}

// These bonuses do add up. The default stands in for a missing key, so two steps of 0.15 on a
// default of 1.0 give 1.3.
void add_real(ojson& p, const char* key, double def, double delta) { p[key] = read_real(p, key, def) + delta; }

}  // namespace

// Every refusal comes before the first write, so a false result leaves the player's record
// untouched. The law must belong to the player's faction, must not be enacted yet and must be
// affordable.
bool WorldTurnSim::enact_law(int64_t pid, const std::string& law_id) {
  ojson* pp = player(pid);
  if (!pp || !pp->is_object() || !data) return false;
  const ojson* law = data->laws.find(law_id);
  if (!law || !law->is_object()) return false;
  ojson& p = *pp;
  if (read_str(*law, "faction_id") != read_str(p, "faction_id")) return false;
  const ojson* enacted = read_arr(p, "enacted_laws");
  if (enacted) {
    for (const auto& e : *enacted) {
      if (e.is_string() && e.get_ref<const std::string&>() == law_id) return false;
    }
  }
  const int64_t cost = read_int(*law, "cost_pts", 10);
  const int64_t points = read_int(p, "law_points", 0);
  if (points < cost) return false;

  p["law_points"] = sat_sub(points, cost);
  // Creates the list when read_arr() found none, so that the law is always appended to an array.
  if (!enacted) p["enacted_laws"] = ojson::array();
  p["enacted_laws"].push_back(law_id);

  // Effects are matched by their exact text. A new effect needs its own branch here, or its law is
  // paid for and recorded without changing a modifier.
  const std::string effect = read_str(*law, "effect");
  if (effect == "DAILY_CAP_PLUS_500_T7_COST_MINUS_10") {
    p["law_daily_cap_bonus"] = sat_add(read_int(p, "law_daily_cap_bonus", 0), 500);
    p["t7_cost_mult"] = std::min(read_real(p, "t7_cost_mult", 1.0), 0.9);
  } else if (effect == "T4_T7_ATK_PLUS_2_HEAT_PLUS_1") {
    p["law_atk_t4_t7"] = sat_add(read_int(p, "law_atk_t4_t7", 0), 2);
    // The heat is booked as one overclock, so it scales with the number of players: at normal
    // speed it is +1 with four living and +2 with two.
    record_entropy_event(0, 0, 1, 0);
  } else if (effect == "TIDE_MITIGATION_50") {
    raise_mitigation(p, 0.5);
  } else if (effect == "TIDE_MITIGATION_55") {
    raise_mitigation(p, 0.55);
  } else if (effect == "TIDE_MITIGATION_60") {
    raise_mitigation(p, 0.6);
  } else if (effect == "TIDE_MITIGATION_70") {
    raise_mitigation(p, 0.7);
  } else if (effect == "T1_T4_GROWTH_PLUS_15") {
    add_real(p, "law_growth_mult", 1.0, 0.15);
  } else if (effect == "DISTILL_WEEKLY_BUDGET_PLUS_25") {
    // The cap grows by a quarter, from the default 120 to 150, while the current budget gets a
    // fixed 30 at once.
    p["distill_weekly_cap"] = round_i64(static_cast<double>(read_int(p, "distill_weekly_cap", 120)) * 1.25);
    p["distill_budget"] = sat_add(read_int(p, "distill_budget", 0), 30);
  } else if (effect == "ALL_MINES_PLUS_15_PCT") {
    add_real(p, "law_mine_mult", 1.0, 0.15);
  } else if (effect == "MECH_DEF_PLUS_2") {
    p["law_mech_def"] = sat_add(read_int(p, "law_mech_def", 0), 2);
  } else if (effect == "RUSH_PREMIUM_115_INSTEAD_125") {
    // Set outright, so an earlier value is replaced, not combined.
    p["rush_premium"] = 1.15;
  } else if (effect == "ROCK_HP_220_MECH_SPEED_PLUS_1") {
    p["law_rock_hp"] = 220;
    p["law_mech_speed"] = sat_add(read_int(p, "law_mech_speed", 0), 1);
  } else if (effect == "REDTEAM_DMG_PLUS_15") {
    add_real(p, "law_redteam_dmg", 0.0, 0.15);
  } else if (effect == "TRIBUNAL_CAP_PLUS_20_PCT") {
    add_real(p, "law_tribunal_mult", 1.0, 0.2);
  }
  return true;
}

}  // namespace qdr
