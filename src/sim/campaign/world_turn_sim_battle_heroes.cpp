// The battle sides the campaign builds for a player's hero and for heroless forces.

#include <algorithm>
#include <set>

#include "sim/battle/hex_combat_sim.h"
#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

namespace {

// Row 0 belongs to academy level 2 and row 3 to level 5, so the index is the level minus 2.
const std::array<std::vector<const char*>, 4> ACADEMY_PROTOCOLS{{
    {"P_DIF_LIGHTNING", "P_ALG_DISPEL"},
    {"P_INF_FORCE_FIELD", "P_ALG_TELEPORT"},
    {"P_ALG_CLONE", "P_INF_RESURRECT"},
    {"P_ALG_LAW_VEIL"},
}};

}  // namespace

// Builds the hero from the player's hero_id, or failing that from the first hero of the faction,
// or failing that as a bare H_NONE. Level, skills, stats and law bonuses are then laid over that
// copy, so the shared definition is not altered.
ojson WorldTurnSim::get_campaign_battle_hero(int64_t pid) const {
  ojson scratch;
  const ojson* p = player(pid);
  if (!p) return ojson{{"id", "H_NONE"}};
  const std::string faction = read_str(*p, "faction_id");
  ojson hero;
  const ojson* def = data ? data->heroes.find(read_str(*p, "hero_id")) : nullptr;
  if (def) {
    hero = *def;
  } else if (data) {
    std::vector<ojson> list = data->get_faction_heroes(faction);
    if (!list.empty()) hero = list.front();
  }
  if (!hero.is_object()) hero = ojson{{"id", "H_NONE"}, {"faction_id", faction}};
  hero["level"] = read_int(*p, "hero_level", 1);
  _apply_player_hero_combat_bonuses(hero, *p);

  // The highest academy among the player's towns counts, and levels are not added up. Level 1
  // grants nothing.
  int64_t best = 1;
  for (int64_t h : get_ordered_town_ids(pid)) {
    if (const ojson* state = _town_state_or(pid, h, scratch)) best = std::max(best, read_int(*state, "academy_lv", 1));
  }
  if (best >= 2) {
    ojson protocols = ojson::array();
    // A hero without a list of its own starts from its faction's defaults, so the list written
    // back contains those as well as the academy's protocols.
    if (const ojson* own = read_arr(hero, "protocols")) {
      protocols = *own;
    } else {
      for (const auto& id : HexCombatSim::_default_hero_protocols(read_str(hero, "faction_id"))) protocols.push_back(id);
    }
    std::set<std::string> have;
    for (const auto& id : protocols) {
      if (id.is_string()) have.insert(id.get<std::string>());
    }
    // Levels are cumulative: an academy at level 4 offers the rows for 2, 3 and 4. The cap of 5
    // keeps the index inside the four rows.
    for (int64_t lv = 2; lv <= std::min<int64_t>(5, best); ++lv) {
      for (const char* id : ACADEMY_PROTOCOLS[static_cast<size_t>(lv - 2)]) {
        // Skips protocols that the loaded data does not define, and those the hero already has, so
        // none is added twice.
        if (!data || !data->protocols.has(id) || have.count(id)) continue;
        have.insert(id);
        protocols.push_back(id);
      }
    }
    hero["protocols"] = std::move(protocols);
  }
  return hero;
}

// Reads the numbers off the same hero that goes into battle, so the display includes relic and
// bonus stats. An unknown player gets a default line.
HeroStatLine WorldTurnSim::hero_stat_line(int64_t pid) const {
  HeroStatLine line;
  if (!player(pid)) return line;
  const ojson hero = get_campaign_battle_hero(pid);
  const ojson* stats = read_obj(hero, "stats");
  if (stats) {
    line.atk = read_int(*stats, "atk", 2);
    line.def = read_int(*stats, "def", 2);
    line.sp = read_int(*stats, "sp", 2);
    line.knw = read_int(*stats, "knw", 2);
  }
  int64_t bars = 0;
  // The bars argument is required by the call, but its value is not used here.
  line.max_tokens = HexCombatSim::_build_hero_state(hero, bars).max_tokens;
  return line;
}

// Overwrites the hero's skills, sub-skills and stats with the player's values. Missing skills
// become empty containers and do not fall back to the hero definition.
void WorldTurnSim::_apply_player_hero_combat_bonuses(ojson& hero, const ojson& p) const {
  const ojson* skills = read_obj(p, "hero_skills");
  hero["skills"] = skills ? *skills : ojson::object();
  const ojson* subs = read_arr(p, "hero_sub_skills");
  hero["sub_skills"] = subs ? *subs : ojson::array();
  const RelicBonuses relic = _relic_bonuses_of(p);
  // Fetched after the two writes above, since adding a key to hero could move the value this
  // points to.
  const ojson* base = read_obj(hero, "stats");
  const ojson* bonus = read_obj(p, "hero_bonus_stats");
  // Each stat is base plus earned bonus plus relic bonus, with a missing base counted as 2. For
  // example 3 + 1 + 2 gives 6.
  auto stat = [&](const char* key, int64_t relic_bonus) {
    int64_t v = base ? read_int(*base, key, 2) : 2;
    v = whole_math::sat_add(v, bonus ? read_int(*bonus, key, 0) : 0);
    return whole_math::sat_add(v, relic_bonus);
  };
  hero["stats"] = ojson{{"atk", stat("atk", relic.atk)},
                        {"def", stat("def", relic.def)},
                        {"sp", stat("sp", relic.sp)},
                        {"knw", stat("knw", relic.knw)}};
  hero["relic_concentration_bars"] = relic.bonus_conc;
  // Without laws these bonuses are zero, except rock_hp, which defaults to 150.
  hero["law_bonuses"] = ojson{{"atk_t4_t7", read_int(p, "law_atk_t4_t7", 0)},
                              {"mech_def", read_int(p, "law_mech_def", 0)},
                              {"mech_speed", read_int(p, "law_mech_speed", 0)},
                              {"redteam_dmg", read_real(p, "law_redteam_dmg", 0.0)},
                              {"rock_hp", read_int(p, "law_rock_hp", 150)}};
}

// The portrait comes from the first stack and stays empty if there is none.
ojson WorldTurnSim::battle_force(const std::string& name_key, const std::string& faction_id, const ojson& army,
                                 bool garrison_only) {
  std::string portrait;
  if (army.is_array() && !army.empty() && army[0].is_object()) {
    portrait = "assets/units/" + read_str(army[0], "unit_id") + ".png";
  }
  ojson force{{"id", "H_NEUTRAL"}, {"faction_id", faction_id}, {"force_name_key", name_key}, {"portrait", portrait}};
  if (garrison_only) {
    force["stats"] = ojson{{"atk", 0}, {"def", 0}, {"sp", 0}, {"knw", 0}};
    // A garrison gets an explicit empty list, while the other kind of force has no protocols key
    // at all.
    force["protocols"] = ojson::array();
  } else {
    force["stats"] = ojson{{"atk", 2}, {"def", 2}, {"sp", 1}, {"knw", 2}};
  }
  return force;
}

}  // namespace qdr
