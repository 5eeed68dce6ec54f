/*
 * Produces the choices of an arena draft and applies the chosen ones to heroes and armies. Relics
 * and talents are drawn at random from a seeded generator, while army packs are worked out from a
 * budget, unit costs and a fixed recipe table. The hero's arena_perk string adjusts budget, cost,
 * troop count and rerolls through small helpers. Pack generation and the balanced army share those
 * helpers, so a change to a perk reaches both. assemble_drafted_army() finally merges the chosen
 * packs into one army.
 */
#include "sim/arena/arena_draft_sim.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/data_loader.h"
#include "sim/rng.h"
#include "sim/whole_math.h"

namespace qdr {

namespace {

using whole_math::ceil_i64;
using whole_math::round_i64;
using whole_math::sat_add;
using whole_math::sat_mul;

// One unit of a recipe: position is an index into the faction's unit list, share its part of the
// slot budget.
struct Pair {
  int position;
  double share;
};

// The two shares add up to 1, and their order matters: money left over from the first unit passes
// to the second.
struct Recipe {
  const char* id;
  const char* name_en;
  const char* name_zh;
  Pair first, second;
};

// The outer index is the draft slot. Positions go up to 6, so a faction needs at least seven units
// before this table is used.
constexpr std::array<std::array<Recipe, 3>, 3> RECIPES = {{
    {{{"SWARM", "Vanguard Swarm", "人海先锋", {0, 0.55}, {1, 0.45}},
      {"SKIRMISH", "Skirmish Line", "机动游击", {1, 0.5}, {2, 0.5}},
      {"ELITE_LOW", "Core Guard", "精锐前排", {0, 0.25}, {2, 0.75}}}},
    {{{"MID_T4", "Tier-4 Core", "四阶主力", {3, 0.75}, {4, 0.25}},
      {"MID_BAL", "Balanced Mid", "均衡中坚", {3, 0.5}, {4, 0.5}},
      {"MID_T5", "Tier-5 Hammer", "五阶重锤", {3, 0.25}, {4, 0.75}}}},
    {{{"APEX_T7", "Singularity Apex", "奇点王牌", {6, 0.72}, {2, 0.28}},
      {"APEX_DUAL", "Twin High-Tier", "双高阶压制", {5, 0.55}, {4, 0.45}},
      {"APEX_T6", "Tier-6 Phalanx", "六阶决胜团", {5, 0.8}, {1, 0.2}}}},
}};

// One weight per unit position; together they add up to 1, so the whole budget is spread over the
// army.
constexpr std::array<double, 7> BALANCED_WEIGHTS = {0.08, 0.11, 0.13, 0.16, 0.16, 0.17, 0.19};

std::string perk_of(const ojson& hero) { return read_str(hero, "arena_perk"); }

std::vector<std::string> string_list(const ojson* arr) {
  std::vector<std::string> out;
  if (!arr) return out;
  for (const ojson& v : *arr)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

// Takes the i-th entry drawn from `pool` out of it; one draw, none for an empty pool.
template <typename T>
bool take_drawn(Rng& rng, std::vector<T>& pool, std::vector<T>& taken) {
  if (pool.empty()) return false;
  const auto i = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(pool.size()) - 1));
  taken.push_back(std::move(pool[i]));
  // Erasing keeps the remaining entries in order. Swapping in the last one would be quicker, but
  // later draws with the same seed would then pick other entries.
  pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

}  // namespace

ojson GrowthPack::to_json() const {
  return ojson{{"id", id}, {"name_zh", name_zh}, {"name_en", name_en},
               {"atk", atk}, {"def", def},        {"sp", sp},           {"knw", knw}};
}

// Missing numbers read as 0, so a partial record gives a pack without those gains.
GrowthPack GrowthPack::from_json(const ojson& j) {
  GrowthPack g;
  g.id = read_str(j, "id");
  g.name_zh = read_str(j, "name_zh");
  g.name_en = read_str(j, "name_en");
  g.atk = read_int(j, "atk", 0);
  g.def = read_int(j, "def", 0);
  g.sp = read_int(j, "sp", 0);
  g.knw = read_int(j, "knw", 0);
  return g;
}

ojson ArmyPack::to_json() const {
  return ojson{{"id", id},   {"name_zh", name_zh},     {"name_en", name_en},
               {"stacks", army_to_json(stacks)}, {"cap_value", cap_value}, {"seed", seed}};
}

ArmyPack ArmyPack::from_json(const ojson& j) {
  ArmyPack p;
  p.id = read_str(j, "id");
  p.name_zh = read_str(j, "name_zh");
  p.name_en = read_str(j, "name_en");
  if (const ojson* s = read_arr(j, "stacks")) p.stacks = army_from_json(*s);
  p.cap_value = read_int(j, "cap_value", 0);
  p.seed = read_int(j, "seed", 0);
  return p;
}

ojson TalentOffer::to_json() const {
  ojson subs_json = ojson::array();
  for (const std::string& s : subs) subs_json.push_back(s);
  return ojson{{"skill_id", skill_id}, {"name_zh", name_zh}, {"next_level", next_level}, {"subs", subs_json}};
}

TalentOffer TalentOffer::from_json(const ojson& j) {
  TalentOffer t;
  t.skill_id = read_str(j, "skill_id");
  t.name_zh = read_str(j, "name_zh");
  // A record without a level reads as a first-level offer.
  t.next_level = read_int(j, "next_level", 1);
  t.subs = string_list(read_arr(j, "subs"));
  return t;
}

// The result covers the whole army; a pack slot gets a third of it, so 18900 means 6300 per slot
// before scaling.
int64_t ArenaDraftSim::hero_budget(const ojson& hero) {
  // The perk is named 10 % and gives 5 %.
  return perk_of(hero) == "EXTRA_DRAFT_BUDGET_10_PCT" ? 18900 : BASE_ARENA_BUDGET;
}

int64_t ArenaDraftSim::hero_rerolls(const ojson& hero) {
  return perk_of(hero) == "FREE_LOW_TIER_DRAFT_REROLL_2" ? 4 : 2;
}

// The order is part of the result, since ArenaDraftConfirm picks by index. The four numbers are
// attack, defense, sp and knw, so BASTION's 1, 3 means +1 attack and +3 defense.
std::vector<GrowthPack> ArenaDraftSim::get_growth_packs() {
  return {
      {"BLITZ", "猛攻成长 (+3攻/+1防)", "Blitz (+3 ATK / +1 DEF)", 3, 1, 0, 0},
      {"ARCANE", "能量法核 (+3法/+1知)", "Arcane (+3 SP / +1 KNW)", 0, 0, 3, 1},
      {"BASTION", "铁壁防线 (+3防/+1攻)", "Bastion (+3 DEF / +1 ATK)", 1, 3, 0, 0},
  };
}

// A hero holds one perk string, so at most one discount applies. At position 6 a cost of 1000
// falls to 800; at position 3 it falls to 850.
double ArenaDraftSim::_position_cost(const ojson& unit, int position, const std::string& perk) {
  double cost = static_cast<double>(read_int(unit, "cost_cap", 100));
  if (position == 6 && perk == "ONE_HIGH_TIER_DRAFT_DISCOUNT_20") cost *= 0.8;
  if (position == 3 && perk == "GUARANTEED_T4_MOE_COST_MINUS_15") cost *= 0.85;
  return cost;
}

// Rounding up means even a single unit gains one: 1 x 1.08 becomes 2, and 10 becomes 11.
int64_t ArenaDraftSim::_raised_count(int64_t count, int position, const std::string& perk) {
  // The perk is named 15 % and gives 8 %.
  if (position <= 2 && perk == "LOW_TIER_STACK_COUNT_PLUS_15")
    return ceil_i64(static_cast<double>(count) * 1.08);
  return count;
}

// Builds one pack per recipe of the slot. p_seed is only recorded in the packs and does not steer
// them: the same faction data, hero, slot and scale give the same stacks.
std::vector<ArmyPack> ArenaDraftSim::generate_army_pack_choices(const DataLoader& data, const std::string& faction_id,
                                                                const ojson& hero, int64_t tier_slot, int64_t p_seed,
                                                                double budget_scale) {
  const std::vector<ojson> units = data.get_faction_units(faction_id, true);
  if (units.size() < ARMY_POSITIONS) return {};
  const std::string perk = perk_of(hero);
  // Clamping would let NaN through, because every comparison with it is false, and the counts
  // would then be computed from NaN.
  if (std::isnan(budget_scale)) budget_scale = 1.0;
  const double slot_budget =
      static_cast<double>(hero_budget(hero)) * std::clamp(budget_scale, 0.5, 1.5) / 3.0;
  // Any slot other than 0 or 1 uses the third row.
  const auto& recipes = RECIPES[tier_slot == 0 ? 0 : tier_slot == 1 ? 1 : 2];
  std::vector<ArmyPack> out;
  for (const Recipe& r : recipes) {
    ArmyPack pack;
    pack.id = r.id;
    pack.name_en = r.name_en;
    pack.name_zh = r.name_zh;
    pack.seed = p_seed;
    double carry = 0.0;
    for (const Pair& pair : {r.first, r.second}) {
      const ojson& unit = units[static_cast<size_t>(pair.position)];
      const double cost = _position_cost(unit, pair.position, perk);
      const double pair_budget = slot_budget * pair.share + carry;
      // At least one unit is bought even when the budget is too small, and the inner max prevents
      // a division by zero for free units. Example: a slot budget of 6000 with share 0.55 is 3300;
      // at cost 1000 that buys 3.
      int64_t count = std::max<int64_t>(1, round_i64(pair_budget / std::max(1.0, cost)));
      // In that example 300 is left and joins the second unit's 2700, making 3000. If rounding up
      // overspends, as with 7 units at 500 against 3300, the carry is 0 and the second unit is not
      // charged for it.
      carry = std::max(0.0, pair_budget - static_cast<double>(count) * cost);
      // Raised after the carry is worked out, so the extra troops cost nothing from the budget,
      // though they do count in cap_value.
      count = _raised_count(count, pair.position, perk);
      pack.stacks.push_back(ArmyStack{read_str(unit, "id"), count, std::nullopt, ojson::object()});
      pack.cap_value = sat_add(pack.cap_value, sat_mul(count, round_i64(cost)));
    }
    out.push_back(std::move(pack));
  }
  return out;
}

std::vector<ojson> ArenaDraftSim::generate_relic_choices(const DataLoader& data, int64_t p_seed) {
  Rng rng(static_cast<uint64_t>(p_seed));
  std::vector<ojson> pool;
  const auto& ids = data.relics.ids();
  for (size_t i = 0; i < ids.size(); ++i) {
    ojson r = data.relics.records()[i].is_object() ? data.relics.records()[i] : ojson::object();
    // Set on every record, even one that was not an object, because the sort below reads it as a
    // string.
    r["id"] = ids[i];
    pool.push_back(std::move(r));
  }
  // Sorting by id makes a seed's draw independent of the order in which the relics were loaded.
  std::stable_sort(pool.begin(), pool.end(), [](const ojson& a, const ojson& b) {
    return a["id"].get_ref<const std::string&>() < b["id"].get_ref<const std::string&>();
  });
  std::vector<ojson> taken;
  // Drawn entries leave the pool, so no relic is offered twice; with fewer than three relics the
  // list is simply shorter.
  while (taken.size() < 3 && take_drawn(rng, pool, taken)) {
  }
  return taken;
}

std::vector<TalentOffer> ArenaDraftSim::generate_skill_levelup_choices(const DataLoader& data,
                                                                      const ojson& owned_skills, int64_t p_seed) {
  Rng rng(static_cast<uint64_t>(p_seed));
  std::vector<std::string> fresh, upgrades;
  for (const std::string& id : data.skills.ids()) {
    const int64_t lv = owned_skills.is_object() ? read_int(owned_skills, id, 0) : 0;
    // Levels up to 0 count as new and 1 or 2 as upgradable; a skill at 3 or more goes in neither
    // list and is not offered. Both lists keep the order of data.skills, which therefore affects
    // what a seed yields.
    if (lv <= 0) fresh.push_back(id);
    else if (lv <= 2) upgrades.push_back(id);
  }
  std::vector<std::string> taken;
  // One new skill and one upgrade come first, so both kinds appear when both exist. An empty list
  // uses up no random number, and a hero with no skills is offered new ones only.
  take_drawn(rng, fresh, taken);
  take_drawn(rng, upgrades, taken);
  // Built after the two draws above, which removed their picks, so the third pick cannot repeat
  // one.
  std::vector<std::string> rest = fresh;
  rest.insert(rest.end(), upgrades.begin(), upgrades.end());
  while (taken.size() < 3 && take_drawn(rng, rest, taken)) {
  }
  std::vector<TalentOffer> out;
  for (const std::string& id : taken) {
    TalentOffer t;
    t.skill_id = id;
    const ojson* def = data.skills.find(id);
    t.name_zh = def ? read_str(*def, "name_zh", id) : id;
    // An owned level of 2 gives 3, the one level at which the offer lists subs.
    t.next_level = (owned_skills.is_object() ? std::max<int64_t>(0, read_int(owned_skills, id, 0)) : 0) + 1;
    if (t.next_level == 3 && def) t.subs = string_list(read_arr(*def, "subs"));
    out.push_back(std::move(t));
  }
  return out;
}

BattleHero ArenaDraftSim::apply_arena_hero_build(const ojson& hero, const GrowthPack& growth_pack,
                                                 const TalentOffer& skill_choice, const ojson& relic) {
  ojson h = hero.is_object() ? hero : ojson::object();
  const ojson no_relic = ojson::object();
  const ojson& rel = relic.is_object() ? relic : no_relic;
  h["level"] = ARENA_HERO_LEVEL;
  const ojson* old_stats = read_obj(h, "stats");
  ojson stats = old_stats ? *old_stats : ojson::object();
  const std::array<std::pair<const char*, int64_t>, 4> gains = {
      {{"atk", growth_pack.atk}, {"def", growth_pack.def}, {"sp", growth_pack.sp}, {"knw", growth_pack.knw}}};
  for (const auto& [key, gain] : gains)
    stats[key] = sat_add(sat_add(read_int(stats, key, 2), gain), read_int(rel, key, 0));
  h["stats"] = std::move(stats);
  if (!skill_choice.skill_id.empty()) {
    const ojson* old_skills = read_obj(h, "skills");
    ojson skills = old_skills ? *old_skills : ojson::object();
    // Set to 3 whatever level the offer names or the hero already had.
    skills[skill_choice.skill_id] = 3;
    h["skills"] = std::move(skills);
    const ojson* old_subs = read_arr(h, "sub_skills");
    ojson subs = old_subs ? *old_subs : ojson::array();
    // Only the first listed sub is granted, and not a second time if the hero already has it.
    if (!skill_choice.subs.empty() && std::find(subs.begin(), subs.end(), ojson(skill_choice.subs.front())) == subs.end())
      subs.push_back(skill_choice.subs.front());
    h["sub_skills"] = std::move(subs);
  }
  const std::string relic_id = read_str(rel, "id");
  if (!relic_id.empty()) {
    const ojson* old_relics = read_arr(h, "relics");
    ojson relics = old_relics ? *old_relics : ojson::array();
    if (std::find(relics.begin(), relics.end(), ojson(relic_id)) == relics.end()) relics.push_back(relic_id);
    h["relics"] = std::move(relics);
  }
  // Written in every case, so without a relic id a value already on the hero is reset to 0.
  h["relic_concentration_bars"] = relic_id.empty() ? 0 : read_int(rel, "bonus_conc", 0);
  return h;
}

// Packs may share a unit: ELITE_LOW and APEX_T7 both use position 2, so stacks of 4 and 6 become
// one stack of 10.
Army ArenaDraftSim::assemble_drafted_army(const std::vector<ArmyPack>& packs) {
  Army army;
  for (const ArmyPack& p : packs)
    for (const ArmyStack& s : p.stacks) {
      if (s.unit_id.empty() || s.count <= 0) continue;
      auto it = std::find_if(army.begin(), army.end(), [&](const ArmyStack& a) { return a.unit_id == s.unit_id; });
      if (it != army.end()) it->count = sat_add(it->count, s.count);
      else if (army.size() < 7) army.push_back(ArmyStack{s.unit_id, s.count, std::nullopt, ojson::object()});
    }
  return army;
}

// Uses all unit positions at fixed weights, with no carry between them, and does not depend on the
// seed.
Army ArenaDraftSim::build_balanced_arena_army(const DataLoader& data, const std::string& faction_id,
                                              const ojson& hero, int64_t /*p_seed*/) {
  const std::vector<ojson> units = data.get_faction_units(faction_id, true);
  if (units.size() < ARMY_POSITIONS) return {};
  const std::string perk = perk_of(hero);
  const auto budget = static_cast<double>(hero_budget(hero));
  Army army;
  for (int i = 0; i < ARMY_POSITIONS; ++i) {
    const ojson& unit = units[static_cast<size_t>(i)];
    const double cost = _position_cost(unit, i, perk);
    // With a budget of 18900, the first weight of 0.08 gives 1512, which at cost 100 buys 15
    // units.
    int64_t count = std::max<int64_t>(1, round_i64(budget * BALANCED_WEIGHTS[static_cast<size_t>(i)] / std::max(1.0, cost)));
    count = _raised_count(count, i, perk);
    army.push_back(ArmyStack{read_str(unit, "id"), count, std::nullopt, ojson::object()});
  }
  return army;
}

}  // namespace qdr
