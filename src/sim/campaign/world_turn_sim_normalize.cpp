// Carrying older saves forward, and the relic and rare-stock rules.

#include <algorithm>
#include <set>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::sat_add;
using whole_math::sat_mul;
using whole_math::sat_sub;

namespace {

// Brings player, hub and map records from older saves to the current keys and codes, and keeps the
// rules for relics and opening rare stock. Player records get defaults only where a key is absent,
// then have experience, movement and stock converted; hubs, map objects and neutral nodes get
// their renamed codes. Converted values are marked by a version number, a new key or the removal
// of the old one, so a second pass does not convert them again.
void add_missing(ojson& rec, const char* key, ojson value) {
  if (!rec.contains(key)) rec[key] = std::move(value);
}

// Older rare codes: SYN is now DAT, ALG now SIL.
void migrate_rare_code(std::optional<std::string>& code) {
  if (code == "SYN") code = "DAT";
  if (code == "ALG") code = "SIL";
}

void migrate_rare_code(ojson& rec, const char* key) {
  const ojson* v = read_any(rec, key);
  if (!v || !v->is_string()) return;
  // The code is copied out before rec is written, because v points into the very value being
  // replaced.
  const std::string code = v->get<std::string>();
  if (code == "SYN") rec[key] = "DAT";
  if (code == "ALG") rec[key] = "SIL";
}

void fold_rare(ojson& rare, const char* old_code, const char* new_code) {
  if (!rare.contains(old_code)) return;
  int64_t moved = read_int(rare, old_code, 0);
  // Old stock is added to the new code, not written over it: SYN 5 beside DAT 1 leaves DAT 6.
  // Erasing the old key stops the next load from adding it again.
  rare[new_code] = sat_add(read_int(rare, new_code, 0), moved);
  rare.erase(old_code);
}

}  // namespace

ojson& WorldTurnSim::normalize_player_dict(ojson& p) const {
  // Anything but an object is dropped and rebuilt from defaults alone. Below, a key that is
  // present keeps its value even if its type is odd, since add_missing tests only for presence.
  if (!p.is_object()) p = ojson::object();
  // Missing keys.
  add_missing(p, "hero_id", "H_DEFAULT");
  add_missing(p, "hero_world_perk", "");
  add_missing(p, "hero_xp", 0);
  add_missing(p, "hero_level", 1);
  add_missing(p, "pending_level_ups", 0);
  add_missing(p, "hero_bonus_stats", ojson{{"atk", 0}, {"def", 0}, {"sp", 0}, {"knw", 0}});
  add_missing(p, "hero_skills", ojson::object());
  add_missing(p, "hero_sub_skills", ojson::array());
  add_missing(p, "town_garrison", ojson::array());
  // The fallback is the player's own id, the same rule normalize_world_state uses.
  add_missing(p, "hero_hub_id", read_int(p, "id", 0));
  add_missing(p, "hero_mp", 12.0);
  add_missing(p, "hero_max_mp", 12);
  add_missing(p, "distill_weekly_cap", 120);
  add_missing(p, "dwelling_lv", 4);
  add_missing(p, "academy_lv", 1);
  add_missing(p, "recruit_pool", ojson::object());
  add_missing(p, "relics", ojson::array());
  add_missing(p, "unique_built", false);
  add_missing(p, "grail_built", false);
  add_missing(p, "obelisk_clues", 0);
  add_missing(p, "built_today", false);
  add_missing(p, "rush_used_this_week", false);
  add_missing(p, "outside_zone_days", 0);
  add_missing(p, "t7_cost_mult", 1.0);
  add_missing(p, "rush_premium", 1.25);
  add_missing(p, "law_daily_cap_bonus", 0);
  add_missing(p, "law_mine_mult", 1.0);
  add_missing(p, "law_growth_mult", 1.0);
  add_missing(p, "law_tribunal_mult", 1.0);
  add_missing(p, "law_atk_t4_t7", 0);
  add_missing(p, "law_mech_def", 0);
  add_missing(p, "law_mech_speed", 0);
  add_missing(p, "law_redteam_dmg", 0.0);
  add_missing(p, "law_rock_hp", 150);

  // Experience onto the current curve, keeping the level and the share of progress.
  int64_t curve = read_int(p, "hero_xp_curve", 1);
  // A record without hero_xp_curve reads as curve 1. Storing the new version at the end of the
  // block is what keeps experience from being rescaled on each load.
  if (curve < HERO_XP_CURVE_VERSION) {
    int64_t level = std::max<int64_t>(1, read_int(p, "hero_level", 1));
    // Progress inside the level is what remains after the old cost of the levels already gained.
    // The clamp holds it between 0 and one point short of a full level, so a record whose
    // experience and level disagree can't gain or lose a level here.
    int64_t legacy = sat_sub(read_int(p, "hero_xp", 0), sat_mul(level - 1, LEGACY_HERO_XP_PER_LEVEL));
    legacy = std::clamp<int64_t>(legacy, 0, LEGACY_HERO_XP_PER_LEVEL - 1);
    int64_t threshold = hero_level_xp(level);
    int64_t step = sat_sub(hero_level_xp(sat_add(level, 1)), threshold);
    // The share of progress carries over: a hero halfway through the old level lands halfway
    // through the new one, rounded down. Multiplying before dividing keeps the fraction from
    // vanishing in whole numbers.
    p["hero_xp"] = sat_add(threshold, sat_mul(legacy, step) / LEGACY_HERO_XP_PER_LEVEL);
    p["hero_xp_curve"] = HERO_XP_CURVE_VERSION;
  }

  // Movement points.
  p["hero_mp"] = snap_mp(read_real(p, "hero_mp", 12.0));

  // The older `dat` resource is now `stl`.
  if (!p.contains("stl")) p["stl"] = read_int(p, "dat", 15);

  // Rare stock.
  ojson rare = p.contains("rare") && p["rare"].is_object() ? p["rare"] : ojson::object();
  // Folding must come before the defaults: a save with only SYN 5 ends with DAT 5, whereas filling
  // first would give 2 + 5 = 7.
  fold_rare(rare, "SYN", "DAT");
  fold_rare(rare, "ALG", "SIL");
  for (const char* code : RARE_KEYS) {
    if (!rare.contains(code)) rare[code] = 2;
  }
  p["rare"] = std::move(rare);
  return p;
}

void WorldTurnSim::normalize_world_state() {
  for (auto& p : players) {
    if (!p.is_object()) continue;
    int64_t id = read_int(p, "id", 0);
    p["id"] = id;
    ojson towns = ojson::array();
    std::set<int64_t> seen;
    if (const ojson* old = read_arr(p, "town_ids")) {
      for (const auto& t : *old) {
        auto v = to_opt_int(t);
        // Repeats are dropped but the order stays, so [3, 1, 3] becomes [3, 1]. Order matters
        // because the first town is the default for markets and recruiting, and the place where a
        // hero revives.
        if (!v || !seen.insert(*v).second) continue;
        towns.push_back(*v);
      }
    }
    p["town_ids"] = std::move(towns);
    p["hero_hub_id"] = read_int(p, "hero_hub_id", id);
  }
  for (auto& h : hubs) {
    if (!h.is_object()) continue;
    h["id"] = read_int(h, "id", 0);
    h["owner_id"] = read_int(h, "owner_id", -1);
    if (!h.contains("daily_stl")) h["daily_stl"] = read_int(h, "daily_dat", 2);
    migrate_rare_code(h, "rare_type");
  }
  for (auto& e : map_objects) {
    if (e.obj.type == "MINE" || e.obj.type == "PICKUP_RES") migrate_rare_code(e.obj.res_type);
    migrate_rare_code(e.obj.reward_rare);
  }
  for (auto& n : neutral_nodes) {
    if (n.is_object()) migrate_rare_code(n, "reward_rare");
  }
}

ojson WorldTurnSim::_initial_rare_stock(const std::string& faction_id) const {
  ojson stock{{"SIL", 2}, {"DAT", 2}, {"RAR", 2}};
  const ojson* f = data ? data->factions.find(faction_id) : nullptr;
  if (!f) return stock;
  const std::string primary = read_str(*f, "primary_rare_resource", "SIL");
  // Codes outside the three known ones are ignored, so a faction record can't add a new resource
  // here.
  if (stock.contains(primary)) stock[primary] = 4;
  const std::string secondary = read_str(*f, "secondary_rare_resource", "");
  if (!secondary.empty() && stock.contains(secondary)) {
    // The larger value wins, so a faction naming the same resource twice keeps 4 and doesn't fall
    // to 3. Two different ones give 4 and 3, with 2 for the last.
    stock[secondary] = std::max<int64_t>(3, read_int(stock, secondary, 2));
  }
  return stock;
}

RelicBonuses WorldTurnSim::get_hero_relic_bonuses(int64_t pid) const {
  const ojson* p = player(pid);
  return p ? _relic_bonuses_of(*p) : RelicBonuses{};
}

RelicBonuses WorldTurnSim::_relic_bonuses_of(const ojson& p) const {
  RelicBonuses b;
  if (!data) return b;
  const ojson* relics = read_arr(p, "relics");
  if (!relics) return b;
  // Ids that are not strings or have no relic record add nothing. An id listed twice counts twice,
  // since repeats are not filtered here.
  for (const auto& id : *relics) {
    if (!id.is_string()) continue;
    const ojson* r = data->relics.find(id.get<std::string>());
    if (!r) continue;
    b.atk = sat_add(b.atk, read_int(*r, "atk", 0));
    b.def = sat_add(b.def, read_int(*r, "def", 0));
    b.sp = sat_add(b.sp, read_int(*r, "sp", 0));
    b.knw = sat_add(b.knw, read_int(*r, "knw", 0));
    b.daily_cap = sat_add(b.daily_cap, read_int(*r, "daily_cap", 0));
    b.bonus_conc = sat_add(b.bonus_conc, read_int(*r, "bonus_conc", 0));
  }
  return b;
}

ojson RelicBonuses::to_json() const {
  return ojson{{"atk", atk}, {"def", def}, {"sp", sp}, {"knw", knw}, {"daily_cap", daily_cap}, {"bonus_conc", bonus_conc}};
}

std::vector<std::string> WorldTurnSim::_grant_vault_relics(ojson& p, const std::string& rarity, int64_t count) const {
  std::vector<std::string> granted;
  if (!data || count <= 0 || !p.is_object()) return granted;
  ojson owned_list = p.contains("relics") && p["relics"].is_array() ? p["relics"] : ojson::array();
  std::set<std::string> owned;
  for (const auto& id : owned_list) {
    if (id.is_string()) owned.insert(id.get<std::string>());
  }
  const auto& ids = data->relics.ids();
  const auto& recs = data->relics.records();
  // Relics are taken in table order, not at random, so the same inputs grant the same relics. When
  // too few unowned ones of that rarity remain, the result is shorter than count.
  for (size_t i = 0; i < recs.size() && static_cast<int64_t>(granted.size()) < count; ++i) {
    if (read_str(recs[i], "rarity") != rarity || owned.count(ids[i])) continue;
    owned.insert(ids[i]);
    owned_list.push_back(ids[i]);
    granted.push_back(ids[i]);
  }
  p["relics"] = std::move(owned_list);
  return granted;
}

}  // namespace qdr
