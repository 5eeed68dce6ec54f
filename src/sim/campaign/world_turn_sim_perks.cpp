// A hero's world perk: the starting advantages it gives its player once, at set-up.

#include <algorithm>
#include <map>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::round_i64;
using whole_math::sat_add;

namespace {

// Turns the perk name stored on a player record into changes to that record: resources, skills,
// stats, movement or rule multipliers. The name is looked up in a fixed table, where several names
// may share one effect, and a switch then applies that effect through small helpers that create
// missing objects as they go. Many effects add to the present value and nothing records that they
// ran, so the call must happen once per player. Later rules read the changed keys, such as the
// tier 7 price factor in recruiting.
enum class PerkInit {
  CAP_BONUS_T7_DISC,
  START_XP,
  SKILL_TACTICS,
  SKILL_INTEL,
  DISTILL_CAP,
  GROWTH,
  DEF_PLUS_1,
  LOGISTICS,
  ATK_PLUS_1,
  SKILL_ARMORER,
  RAR_PLUS_2,
  ESTATES,
  RUSH_DISCOUNT,
  WORLD_MODEL,
  PWR_PLUS_4,
  SKILL_PATHFIND,
  TIDE_MITIGATION,
  SIL_DAT_PLUS_1,
  TRIBUNAL,
  PWR_CAP_BONUS,
  LAW_POINTS,
  NOTHING,
};

const std::map<std::string, PerkInit, std::less<>>& perk_table() {
  // Built on the first call and shared afterwards. A new perk name needs a row here, or it is
  // treated like no perk at all; a new kind of effect also needs a case in the switch.
  static const std::map<std::string, PerkInit, std::less<>> table{
      {"DAILY_CAP_BONUS_350_T7_DISC_15", PerkInit::CAP_BONUS_T7_DISC},
      {"DAILY_CAP_PLUS_500_AND_BUILD_DISCOUNT", PerkInit::CAP_BONUS_T7_DISC},
      {"SPEC_T4_REASONER_WAIT_BOOST", PerkInit::START_XP},
      {"SPEC_T4_REASONER_AND_EXTRA_XP", PerkInit::START_XP},
      {"START_TACTICS_INIT_PLUS_1", PerkInit::SKILL_TACTICS},
      {"DOUBLE_TOKEN_POOL", PerkInit::SKILL_INTEL},
      {"SPEC_T4_MOE_DISTILL_PLUS_15", PerkInit::DISTILL_CAP},
      {"DISTILL_WEEKLY_BUDGET_PLUS_20", PerkInit::DISTILL_CAP},
      {"T1_T3_GROWTH_PLUS_15", PerkInit::GROWTH},
      {"SPEC_T4_MOE_AND_GROWTH_PLUS_10", PerkInit::GROWTH},
      {"IMMUNE_FEAR_MORALE_PLUS_1", PerkInit::DEF_PLUS_1},
      {"LOGISTICS_SPECIALIST", PerkInit::LOGISTICS},
      {"WORLD_MOVEMENT_PLUS_15_PCT", PerkInit::LOGISTICS},
      {"DAILY_SIL_PLUS_1_ATK_AURA", PerkInit::ATK_PLUS_1},
      {"ARMORER_SPECIALIST", PerkInit::SKILL_ARMORER},
      {"SPEC_T5_EUV_ARTILLERY", PerkInit::RAR_PLUS_2},
      {"SPEC_T5_EUV_AND_RAR_BONUS", PerkInit::RAR_PLUS_2},
      {"ESTATES_MINE_BOOST", PerkInit::ESTATES},
      {"MINE_OUTPUT_PLUS_20_PCT", PerkInit::ESTATES},
      {"SPEC_T6_HUMANOID_BUILD_FAST", PerkInit::RUSH_DISCOUNT},
      {"SPEC_T6_HUMANOID_AND_RUSH_DISCOUNT", PerkInit::RUSH_DISCOUNT},
      {"SPEC_T5_WORLD_MODEL", PerkInit::WORLD_MODEL},
      {"SPEC_T5_WORLD_MODEL_AND_VISION", PerkInit::WORLD_MODEL},
      {"SPEC_T3_T4_SPEED_PLUS_2", PerkInit::PWR_PLUS_4},
      {"SPEC_T3_ARM_AND_WALL_BREAKER", PerkInit::PWR_PLUS_4},
      {"PATHFINDING_T2_NO_RANGE_PENALTY", PerkInit::SKILL_PATHFIND},
      {"TIDE_SHIELD_KILLSWITCH_BOOST", PerkInit::TIDE_MITIGATION},
      {"TIDE_MITIGATION_PLUS_20", PerkInit::TIDE_MITIGATION},
      {"SPEC_T7_ARBITER_BLESS", PerkInit::SIL_DAT_PLUS_1},
      {"SPEC_T7_SINGULARITY_COST_MINUS_10", PerkInit::SIL_DAT_PLUS_1},
      {"COMPLIANCE_FINE_DOUBLE", PerkInit::TRIBUNAL},
      {"TRIBUNAL_FINE_PLUS_20", PerkInit::TRIBUNAL},
      {"SPEC_T2_SNIPER_REDTEAM_DISCOUNT", PerkInit::SIL_DAT_PLUS_1},
      {"DAILY_PWR_PLUS_3_CAP_PLUS_350", PerkInit::PWR_CAP_BONUS},
      {"DAILY_DAT_PLUS_3_LAW_PTS", PerkInit::LAW_POINTS},
      {"SPEC_T2_MIRROR_AND_AIRDROP_FREE", PerkInit::NOTHING},
  };
  return table;
}

// A missing key counts as 0, so adding 4 to an absent stl leaves 4, not the normal default plus 4.
void add_int(ojson& rec, const char* key, int64_t amount) { rec[key] = sat_add(read_int(rec, key, 0), amount); }

// The caller passes the neutral value for an absent key. Multipliers need 1.0: with 0 a bonus of
// 0.15 would leave a factor of 0.15 in place of 1.15.
void add_real(ojson& rec, const char* key, double amount, double def) { rec[key] = read_real(rec, key, def) + amount; }

void grant_skill(ojson& p, const char* skill) {
  if (!p.contains("hero_skills") || !p["hero_skills"].is_object()) p["hero_skills"] = ojson::object();
  ojson& skills = p["hero_skills"];
  // Raises the skill to level 1 at least and never lowers it, so a hero already at level 2 gains
  // nothing.
  skills[skill] = std::max<int64_t>(1, read_int(skills, skill, 0));
}

void add_stat(ojson& p, const char* stat, int64_t amount) {
  if (!p.contains("hero_bonus_stats") || !p["hero_bonus_stats"].is_object()) {
    // All four stats are created together, so readers find a full set even when only one is
    // raised.
    p["hero_bonus_stats"] = ojson{{"atk", 0}, {"def", 0}, {"sp", 0}, {"knw", 0}};
  }
  add_int(p["hero_bonus_stats"], stat, amount);
}

void add_rare(ojson& p, const char* code, int64_t amount) {
  if (!p.contains("rare") || !p["rare"].is_object()) p["rare"] = ojson::object();
  add_int(p["rare"], code, amount);
}

void raise_max_mp(ojson& p, int64_t amount) {
  // The hero is also filled up to the new maximum: 12 raised by 2 sets both hero_max_mp and
  // hero_mp to 14, whatever hero_mp held before.
  int64_t max_mp = sat_add(read_int(p, "hero_max_mp", 12), amount);
  p["hero_max_mp"] = max_mp;
  p["hero_mp"] = static_cast<double>(max_mp);
}

}  // namespace

void WorldTurnSim::_apply_hero_world_perk_init(ojson& p) const {
  if (!p.is_object()) return;
  const auto& table = perk_table();
  auto it = table.find(read_str(p, "hero_world_perk"));
  // An empty or unknown name leaves the record as it was, without an error.
  if (it == table.end()) return;
  switch (it->second) {
    case PerkInit::CAP_BONUS_T7_DISC:
      add_int(p, "law_daily_cap_bonus", 350);
      // For a price factor lower is better, so min keeps a stronger discount: 1.0 becomes 0.85,
      // while 0.8 stays. The daily bonus beside it does add up.
      p["t7_cost_mult"] = std::min(read_real(p, "t7_cost_mult", 1.0), 0.85);
      break;
    case PerkInit::START_XP:
      // Only the experience total moves; hero_level and pending_level_ups are not touched here.
      add_int(p, "hero_xp", 300);
      break;
    case PerkInit::SKILL_TACTICS:
      grant_skill(p, "SK_TACTICS");
      break;
    case PerkInit::SKILL_INTEL:
      grant_skill(p, "SK_INTEL");
      break;
    case PerkInit::DISTILL_CAP: {
      // The default of 120 becomes 138. The current budget is set to the new cap as well, so the
      // gain counts from the first week.
      int64_t cap = round_i64(static_cast<double>(read_int(p, "distill_weekly_cap", 120)) * 1.15);
      p["distill_weekly_cap"] = cap;
      p["distill_budget"] = cap;
      break;
    }
    case PerkInit::GROWTH:
      add_real(p, "law_growth_mult", 0.15, 1.0);
      break;
    case PerkInit::DEF_PLUS_1:
      add_stat(p, "def", 1);
      break;
    case PerkInit::LOGISTICS:
      grant_skill(p, "SK_LOGISTICS");
      raise_max_mp(p, 2);
      break;
    case PerkInit::ATK_PLUS_1:
      add_stat(p, "atk", 1);
      break;
    case PerkInit::SKILL_ARMORER:
      grant_skill(p, "SK_ARMORER");
      break;
    case PerkInit::RAR_PLUS_2:
      add_rare(p, "RAR", 2);
      break;
    case PerkInit::ESTATES:
      grant_skill(p, "SK_ESTATES");
      add_real(p, "law_mine_mult", 0.15, 1.0);
      break;
    case PerkInit::RUSH_DISCOUNT:
      // Same rule as the tier 7 factor: a rush premium of 1.25 drops to 1.15, and one already
      // lower is kept.
      p["rush_premium"] = std::min(read_real(p, "rush_premium", 1.25), 1.15);
      add_int(p, "stl", 4);
      break;
    case PerkInit::WORLD_MODEL:
      raise_max_mp(p, 1);
      // Here the larger value is the better one, so max lifts 150 to 200 and leaves anything above
      // 200 alone.
      p["law_rock_hp"] = std::max<int64_t>(read_int(p, "law_rock_hp", 150), 200);
      break;
    case PerkInit::PWR_PLUS_4:
      add_int(p, "pwr", 4);
      break;
    case PerkInit::SKILL_PATHFIND:
      grant_skill(p, "SK_PATHFIND");
      break;
    case PerkInit::TIDE_MITIGATION:
      // The total is held between 0 and 0.7: 0.65 plus 0.1 stops at 0.7, so mitigation from other
      // sources can't be pushed past that limit by this perk.
      p["tide_mitigation"] = std::clamp(read_real(p, "tide_mitigation", 0.0) + 0.1, 0.0, 0.7);
      break;
    case PerkInit::SIL_DAT_PLUS_1:
      add_rare(p, "SIL", 1);
      add_rare(p, "DAT", 1);
      break;
    case PerkInit::TRIBUNAL:
      add_real(p, "law_tribunal_mult", 0.25, 1.0);
      break;
    case PerkInit::PWR_CAP_BONUS:
      add_int(p, "law_daily_cap_bonus", 350);
      add_int(p, "pwr", 6);
      break;
    case PerkInit::LAW_POINTS:
      add_int(p, "law_points", 6);
      add_int(p, "stl", 6);
      break;
    // Listed in the table so that the name is known, yet it changes nothing on the record at
    // set-up.
    case PerkInit::NOTHING:
      break;
  }
}

}  // namespace qdr
