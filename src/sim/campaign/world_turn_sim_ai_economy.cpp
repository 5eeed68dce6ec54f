// The computer rivals' economy: recruiting, troop exchange with towns, experience and level-ups.
// Every action goes through the same operations as the human's; only the choices are made here.

#include <algorithm>
#include <cmath>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::sat_add;
using whole_math::sat_mul;
using whole_math::sat_sub;

// Translates a building kind into the level that _ai_build_in_town compares with its build steps.
// Buildings stored as a flag count as 0 or 1, so a level 1 step is done once the flag is set. A
// missing level field reads as 1, and an unknown kind gives 0.
int64_t WorldTurnSim::_ai_building_level(const ojson& town_state, std::string_view kind) {
  if (kind == "HALL") return read_int(town_state, "hall_lv", 1);
  if (kind == "DWELLING") return read_int(town_state, "dwelling_lv", 1);
  if (kind == "FORT") return read_int(town_state, "fort_lv", 1);
  if (kind == "ACADEMY") return read_int(town_state, "academy_lv", 1);
  if (kind == "AUDIT_NODE") return read_bool(town_state, "audit_node_built", false) ? 1 : 0;
  if (kind == "UNIQUE") return read_bool(town_state, "unique_built", false) ? 1 : 0;
  return 0;
}

// recruits_by_town carries the number of purchases per town from one call to the next, so a later
// call with the same map continues towards ai_recruit_stacks instead of starting again. The caller
// owns the map and decides when the counts begin anew.
void WorldTurnSim::_ai_recruit_in_owned_towns(int64_t pid, int64_t build_reserve, AiRecruitsByTown& recruits_by_town) {
  if (!data || !player(pid) || is_player_outer_supply_halted(pid)) return;
  const DifficultyProfile& prof = difficulty_profile();
  const int64_t min_cap = prof.ai_recruit_min_cap;
  const bool high_first = prof.ai_recruit_high_first;
  const int64_t batch = prof.ai_recruit_batch;
  const int64_t per_town = prof.ai_recruit_stacks;
  // Reads cap afresh at each use, so earlier purchases in the loops are counted. With cap 5000 and
  // a build_reserve of 3000, 2000 is spendable; the result can be negative when the reserve
  // exceeds the cap.
  auto spendable = [&] { return sat_sub(read_int(*player(pid), "cap", 0), build_reserve); };

  // The ids are copied out first, so the loop does not walk the player's JSON array while
  // recruit_unit changes the campaign state.
  std::vector<int64_t> towns;
  if (const ojson* ids = read_arr(*player(pid), "town_ids")) {
    for (const auto& v : *ids) towns.push_back(to_int64(v, -1));
  }
  for (const int64_t hub_id : towns) {
    if (spendable() < min_cap) break;
    if (!get_town_state(pid, hub_id)) continue;
    std::vector<ojson> units = get_town_recruit_units(pid, hub_id);
    // The stable sort leaves units of equal tier in the order the town listed them, which keeps
    // the choice repeatable.
    std::stable_sort(units.begin(), units.end(), [&](const ojson& a, const ojson& b) {
      const int64_t ta = read_int(a, "tier", 1), tb = read_int(b, "tier", 1);
      return high_first ? ta > tb : ta < tb;
    });
    auto it = recruits_by_town.find(hub_id);
    int64_t bought = it == recruits_by_town.end() ? 0 : it->second;
    const ojson ctx = get_town_context(pid, hub_id);
    for (const ojson& unit : units) {
      if (bought >= per_town || spendable() < min_cap) break;
      const std::string unit_id = read_str(unit, "id");
      // State and pool are looked up again for each unit, because a purchase just before may have
      // changed them.
      const ojson* state = get_town_state(pid, hub_id);
      const ojson* pool = state ? read_obj(*state, "recruit_pool") : nullptr;
      const int64_t in_pool = pool ? read_int(*pool, unit_id, 0) : 0;
      if (in_pool <= 0) continue;
      const ojson& p = *player(pid);
      // The lower bound of 1 on the price prevents a division by zero, and a negative spendable
      // amount counts as 0. With 4300 spendable and a price of 500, 8 units are affordable.
      int64_t affordable = std::max<int64_t>(0, spendable()) / std::max<int64_t>(1, recruit_cap_per_unit(ctx, unit, false));
      if (const ojson* costs = read_obj(unit, "rare_cost")) {
        const ojson* held = read_obj(p, "rare");
        // The scarcest rare resource sets the limit: a cost of 2 with 5 held allows 2 units,
        // whatever the cap would allow. A resource not held at all brings the count to 0.
        for (const auto& [code, v] : costs->items()) {
          const int64_t c = to_int64(v, 0);
          if (c > 0) affordable = std::min(affordable, (held ? read_int(*held, code, 0) : 0) / c);
        }
      }
      const int64_t count = std::min({in_pool, batch, affordable});
      const ojson* army = read_arr(p, "hero_army");
      // When the hero's army cannot take this unit, the recruits are sent to the town's garrison
      // instead.
      const bool to_garrison = !can_add_army_stack(army ? *army : ojson::array(), unit_id);
      if (count > 0 && recruit_unit(pid, unit_id, count, true, false, hub_id, to_garrison)) ++bought;
    }
    recruits_by_town[hub_id] = bought;
  }
}

// Pools both armies by unit id and deals them out again, without touching the campaign state. The
// two returned lists belong together: storing only one of them would duplicate or lose troops.
AiReinforcement WorldTurnSim::_ai_reinforce_from_town(const ojson& hero_army, const ojson& town_garrison) const {
  struct Stack {
    std::string unit_id;
    int64_t count = 0;
    int64_t value = 0;
  };
  std::vector<Stack> merged;
  auto add_from = [&](const ojson& army) {
    if (!army.is_array()) return;
    for (const auto& st : army) {
      if (!st.is_object()) continue;
      const std::string id = read_str(st, "unit_id");
      const int64_t n = read_int(st, "count", 0);
      if (id.empty() || n <= 0) continue;
      // The same unit in both armies becomes one stack, so 30 with the hero and 20 in the town
      // count as 50 before anything is divided.
      auto found = std::find_if(merged.begin(), merged.end(), [&](const Stack& s) { return s.unit_id == id; });
      if (found == merged.end()) {
        merged.push_back(Stack{id, n, 0});
      } else {
        found->count = sat_add(found->count, n);
      }
    }
  };
  add_from(hero_army);
  add_from(town_garrison);
  for (Stack& s : merged) {
    const ojson* u = unit_def(s.unit_id);
    s.value = sat_mul(s.count, u ? read_int(*u, "cost_cap", 100) : 100);
  }
  std::vector<Stack> kept;
  std::vector<Stack> stays;
  // With too many stacks the most valuable ones go with the hero and the rest stay. Hero stacks
  // were added first and the sort is stable, so on equal value they come before those found only
  // in the garrison.
  if (merged.size() > static_cast<size_t>(MAX_ARMY_STACKS)) {
    std::stable_sort(merged.begin(), merged.end(), [](const Stack& a, const Stack& b) { return a.value > b.value; });
    kept.assign(merged.begin(), merged.begin() + MAX_ARMY_STACKS);
    stays.assign(merged.begin() + MAX_ARMY_STACKS, merged.end());
  } else {
    kept = merged;
  }
  // Applies only when everything fits and there are at least three stacks, so the hero keeps two
  // or more. With values 5000, 4000 and 1000 the total is 10000 and the limit 1500, so the 1000
  // stack stays in town.
  if (stays.empty() && kept.size() >= 3) {
    int64_t total = 0;
    size_t cheapest = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
      total = sat_add(total, kept[i].value);
      if (kept[i].value < kept[cheapest].value) cheapest = i;
    }
    // A small stack is worth more guarding the town than trailing the hero.
    if (static_cast<double>(kept[cheapest].value) <= static_cast<double>(total) * 0.15) {
      stays.push_back(kept[cheapest]);
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(cheapest));
    }
  }
  AiReinforcement out;
  for (const Stack& s : kept) out.army.push_back(ojson{{"unit_id", s.unit_id}, {"count", s.count}});
  for (const Stack& s : stays) out.garrison.push_back(ojson{{"unit_id", s.unit_id}, {"count", s.count}});
  return out;
}

// Trades troops only in the owned town whose cell is the hero's, and stops after that one. A town
// without a readable position is passed over.
void WorldTurnSim::_ai_leave_garrison(int64_t pid) {
  ojson* p = player(pid);
  if (!p || !has_living_hero(pid)) return;
  const Cell hero = get_hero_cell(pid);
  const ojson* ids = read_arr(*p, "town_ids");
  if (!ids) return;
  for (const auto& v : *ids) {
    const int64_t hub_id = to_int64(v, -1);
    const ojson* h = hub(hub_id);
    Cell cell{-1, -1};
    if (!h || !read_any(*h, "pos") || !read_cell(*read_any(*h, "pos"), cell) || !(cell == hero)) continue;
    ojson* state = get_town_state(pid, hub_id);
    if (!state) return;
    const ojson* army = read_arr(*player(pid), "hero_army");
    const ojson* garrison = read_arr(*state, "town_garrison");
    // The result holds its own copies, so both lists can be overwritten afterwards although army
    // and garrison still point into them.
    AiReinforcement r = _ai_reinforce_from_town(army ? *army : ojson::array(), garrison ? *garrison : ojson::array());
    (*player(pid))["hero_army"] = std::move(r.army);
    (*state)["town_garrison"] = std::move(r.garrison);
    return;
  }
}

// Scores are only compared with each other, and a skill not named here keeps the base of 25.
// ranged_share moves weight between two skills: at 0.5 SK_ARCHERY gets 65 and SK_OFFENSE 49.5, and
// they change places at about 0.37.
double WorldTurnSim::_ai_skill_value(const LevelUpChoice& choice, double ranged_share, bool caster) const {
  const std::string& s = choice.skill_id;
  double base = 25.0;
  if (s == "SK_LOGISTICS") {
    base = game_day <= 21 ? 85.0 : 65.0;
  } else if (s == "SK_ESTATES") {
    base = game_day <= 14 ? 76.0 : 40.0;
  } else if (s == "SK_PATHFIND") {
    base = 60.0;
  } else if (s == "SK_ARCHERY") {
    base = 30.0 + 70.0 * ranged_share;
  } else if (s == "SK_OFFENSE") {
    base = 72.0 - 45.0 * ranged_share;
  } else if (s == "SK_ARMORER") {
    base = 65.0;
  } else if (s == "SK_INTEL" || s == "SK_SORCERY" || s == "SK_WISDOM") {
    base = caster ? 66.0 : 42.0;
  } else if (s == "SK_INFRA_M" || s == "SK_DIFF_M" || s == "SK_RED_ALIGN_M") {
    base = caster ? 52.0 : 34.0;
  } else if (s == "SK_RESISTANCE") {
    base = 47.0;
  }
  // A SUB choice gets a fixed bonus on its parent skill's base and ignores next_lv. With skill_id
  // SK_LOGISTICS on day 10, SUB_LOG_EXTRA_STEP scores 85 + 18 = 103.
  if (choice.kind == "SUB") {
    static constexpr std::array<const char*, 5> KEY_SUBS{"SUB_LOG_EXTRA_STEP", "SUB_EST_CAP_600", "SUB_PATH_NO_PENALTY",
                                                         "SUB_ART_DOUBLE_SHOT", "SUB_WIS_COST_MINUS_15"};
    const bool key = std::find(KEY_SUBS.begin(), KEY_SUBS.end(), choice.sub_id) != KEY_SUBS.end();
    return base + (key ? 18.0 : 4.0);
  }
  const int64_t next_lv = choice.next_lv > 0 ? choice.next_lv : 1;
  // Each level above the first adds 3 points, so next_lv 3 adds 6. A next_lv of 0 or less counts
  // as 1 and adds nothing.
  return base + 3.0 * static_cast<double>(next_lv - 1);
}

void WorldTurnSim::_ai_spend_level_ups(int64_t pid) {
  // At most eight level-ups are spent per call; more than that stay pending. Army, hero and
  // choices are read again in each round because the choice just applied can change the scores.
  for (int round = 0; round < 8; ++round) {
    const ojson* p = player(pid);
    if (!p || read_int(*p, "pending_level_ups", 0) <= 0) return;
    const std::vector<LevelUpChoice> choices = get_level_up_choices(pid);
    if (choices.empty()) return;
    const int64_t power = _estimate_army_power(pid);
    int64_t ranged = 0;
    if (const ojson* army = read_arr(*p, "hero_army")) {
      for (const auto& st : *army) {
        if (!st.is_object()) continue;
        const ojson* u = unit_def(read_str(st, "unit_id"));
        if (u && read_bool(*u, "ranged", false)) {
          ranged = sat_add(ranged, sat_mul(read_int(st, "count", 0), read_int(*u, "cost_cap", 100)));
        }
      }
    }
    // Weighs ranged stacks by cost rather than by head count, as a share of the estimated army
    // power. The lower bound of 1 covers an army with no power.
    const double share = static_cast<double>(ranged) / static_cast<double>(std::max<int64_t>(1, power));
    const ojson hero = get_campaign_battle_hero(pid);
    // Spell power must exceed attack by at least 1, so a hero with 2 and 2 is not a caster.
    const bool caster = read_int(hero, "sp", 2) >= sat_add(read_int(hero, "atk", 2), 1);
    size_t best = 0;
    double best_value = _ai_skill_value(choices[0], share, caster);
    for (size_t i = 1; i < choices.size(); ++i) {
      const double v = _ai_skill_value(choices[i], share, caster);
      if (v > best_value) {
        best_value = v;
        best = i;
      }
    }
    // A refused choice ends the loop, since the next round would most likely pick the same one
    // again.
    if (!apply_level_up_choice(pid, choices[best])) return;
  }
}

// Returns a copy, so callers can build, buy and upgrade while looping over it. An unknown player
// gives an empty list.
std::vector<int64_t> WorldTurnSim::_ai_town_list(int64_t pid) const {
  std::vector<int64_t> out;
  const ojson* p = player(pid);
  if (const ojson* ids = p ? read_arr(*p, "town_ids") : nullptr) {
    for (const auto& v : *ids) out.push_back(to_int64(v, -1));
  }
  return out;
}

// The result is cap to be saved, not cap spent: a town that builds, or has nothing within reach,
// adds 0, and one waiting for a building of 5000 adds 5000.
int64_t WorldTurnSim::_ai_build_owned_towns(int64_t pid) {
  if (!player(pid) || is_player_outer_supply_halted(pid)) return 0;
  int64_t reserve = 0;
  for (const int64_t hub_id : _ai_town_list(pid)) reserve = sat_add(reserve, _ai_build_in_town(pid, hub_id));
  return reserve;
}

// Tries the wishes in order. The first successful build ends the search with 0; the first wish
// that lacks only a little cap ends it with that building's full cap cost, so later and perhaps
// cheaper wishes do not eat the savings.
int64_t WorldTurnSim::_ai_build_in_town(int64_t pid, int64_t hub_id) {
  const ojson* state = get_town_state(pid, hub_id);
  if (!state || read_bool(*state, "built_today", false)) return 0;
  const ojson st = *state;
  std::vector<std::string> wishes;
  // A kind is kept once, at its earliest place. This matters for FORT, which a threat can put
  // ahead of its turn in AI_BUILD_ORDER.
  auto wish = [&](const std::string& kind) {
    if (std::find(wishes.begin(), wishes.end(), kind) == wishes.end()) wishes.push_back(kind);
  };
  // Enemy power near the town that exceeds its garrison moves the fort to the front, but only
  // below fort level 3.
  if (read_int(st, "fort_lv", 1) < 3) {
    const std::optional<Cell> cell = _ai_town_cell(hub_id);
    if (cell && _ai_enemy_power_near(pid, *cell, 2) > _ai_town_garrison_power(pid, hub_id)) wish("FORT");
  }
  bool has_market = false;
  for (const int64_t t : _ai_town_list(pid)) has_market = has_market || has_resource_market(pid, t);
  for (const AiBuildStep& step : AI_BUILD_ORDER) {
    const std::string kind = step.kind;
    if (_ai_building_level(st, kind) >= step.level) continue;
    // Once capitol_built_global is set, a hall of level 3 or more is no longer wished for, so the
    // town does not save for it.
    if (kind == "HALL" && read_int(st, "hall_lv", 1) >= 3 && capitol_built_global) continue;
    if (kind == "AUDIT_NODE" && (game_day < 8 || has_market)) continue;
    wish(kind);
  }
  for (const std::string& kind : wishes) {
    const BuildingCost cost = building_cost(get_town_context(pid, hub_id), kind);
    const bool rare_kind = kind == "DWELLING" || kind == "FORT" || kind == "HALL" || kind == "ACADEMY";
    // Buying changes the player's stock, so the player is read and the price tested again below
    // instead of trusting the exchange to have succeeded.
    if (rare_kind && !cost.rare.empty() && !can_afford_cost(*player(pid), cost)) _ai_buy_building_rares(pid, cost);
    const ojson& p = *player(pid);
    if (can_afford_cost(p, cost)) {
      if (build_town_building(pid, kind, true, hub_id)) return 0;
      continue;
    }
    // Setting the cap cost to 0 shows whether cap is the only thing missing. With a cost of 5000
    // and 3800 held the shortage is 1200; if that lies within AI_SAVE_WINDOW_CAP, the full 5000 is
    // returned, because a reserve is taken off the whole cap and not off the shortage.
    BuildingCost no_cap = cost;
    no_cap.cap = 0;
    const int64_t short_cap = sat_sub(cost.cap, read_int(p, "cap", 0));
    if (can_afford_cost(p, no_cap) && short_cap > 0 && short_cap <= AI_SAVE_WINDOW_CAP) return cost.cap;
  }
  return 0;
}

int64_t WorldTurnSim::_ai_market_hub(int64_t pid) {
  for (const int64_t hub_id : get_ordered_town_ids(pid)) {
    if (has_resource_market(pid, hub_id)) return hub_id;
  }
  return -1;
}

// Checks everything before the first exchange, so nothing is bought for a building that would
// still lack pwr, stl or cap. A shortage of the faction's own primary rare resource also stops it.
void WorldTurnSim::_ai_buy_building_rares(int64_t pid, const BuildingCost& cost) {
  const int64_t market = _ai_market_hub(pid);
  const ojson* pp = player(pid);
  if (market < 0 || !pp || !data) return;
  const ojson& p = *pp;
  if (read_int(p, "pwr", 0) < cost.pwr || read_int(p, "stl", 0) < cost.stl) return;
  const ojson* faction = data->factions.find(read_str(p, "faction_id"));
  const std::string primary = faction ? read_str(*faction, "primary_rare_resource") : "";
  const ojson* held = read_obj(p, "rare");
  std::vector<std::pair<std::string, int64_t>> missing;
  int64_t total = 0;
  for (const auto& [code, need] : cost.rare) {
    const int64_t lack = sat_sub(need, held ? read_int(*held, code, 0) : 0);
    if (lack <= 0) continue;
    if (code == primary) return;
    missing.emplace_back(code, lack);
    total = sat_add(total, lack);
  }
  // Only one or two missing units in total are bought.
  if (total < 1 || total > 2) return;
  // The cap must cover the building, 1000 per missing unit and 2500 on top: for a building of 5000
  // with 2 units missing that is 9500.
  if (read_int(p, "cap", 0) < sat_add(sat_add(cost.cap, sat_mul(1000, total)), 2500)) return;
  for (const auto& [code, lack] : missing) exchange_resource(pid, "CAP", code, sat_mul(1000, lack), market);
}

void WorldTurnSim::_ai_choose_law(int64_t pid) {
  const ojson* pp = player(pid);
  if (!pp || !data) return;
  const ojson& p = *pp;
  const std::string faction = read_str(p, "faction_id");
  const ojson* enacted = read_arr(p, "enacted_laws");
  auto is_enacted = [&](const std::string& id) {
    if (!enacted) return false;
    for (const auto& e : *enacted) {
      if (e.is_string() && e.get_ref<const std::string&>() == id) return true;
    }
    return false;
  };
  auto starts = [](const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; };
  std::string best;
  double best_score = 0.0;
  const auto& ids = data->laws.ids();
  const auto& recs = data->laws.records();
  for (size_t i = 0; i < recs.size() && i < ids.size(); ++i) {
    const ojson& law = recs[i];
    if (read_str(law, "faction_id") != faction || is_enacted(ids[i])) continue;
    const std::string effect = read_str(law, "effect");
    const bool tide_law = starts(effect, "TIDE_MITIGATION");
    if (tide_law && !enable_tide) continue;
    // Laws whose effect is not singled out below keep this middle score, above the 20 given to the
    // least wanted ones.
    double score = 35.0;
    if (effect == "DAILY_CAP_PLUS_500_T7_COST_MINUS_10" || effect == "ALL_MINES_PLUS_15_PCT" ||
        effect == "T1_T4_GROWTH_PLUS_15") {
      // Up to day 18 these growth and income laws lead with 85 against 62 for the combat laws;
      // from day 19 the order turns to 55 against 80.
      score = game_day <= 18 ? 85.0 : 55.0;
    } else if (effect == "ROCK_HP_220_MECH_SPEED_PLUS_1" || effect == "MECH_DEF_PLUS_2" ||
               effect == "REDTEAM_DMG_PLUS_15" || effect == "T4_T7_ATK_PLUS_2_HEAT_PLUS_1") {
      score = game_day <= 18 ? 62.0 : 80.0;
    } else if (effect == "TRIBUNAL_CAP_PLUS_20_PCT") {
      score = read_bool(p, "has_tribunal", false) ? 77.0 : 20.0;
    } else if (effect == "RUSH_PREMIUM_115_INSTEAD_125") {
      score = 20.0;
    } else if (tide_law) {
      // A tide that is active, or at most three days off once critical, lifts the law to 90, above
      // every other score here. Otherwise it ranks like an ordinary law.
      const bool tide_near = tide_active_days_left > 0 || (tide_critical_reached && days_until_next_tide <= 3);
      score = tide_near ? 90.0 : 35.0;
    }
    // The empty test accepts the first candidate at any score; after that only a strictly better
    // one wins, so ties go to the earlier record.
    if (best.empty() || score > best_score) {
      best = ids[i];
      best_score = score;
    }
  }
  // Without the points for the best law nothing is enacted; the same choice comes again tomorrow.
  if (!best.empty()) enact_law(pid, best);
}

void WorldTurnSim::_ai_upgrade_stationed_army(int64_t pid, int64_t build_reserve) {
  if (!player(pid) || !data) return;
  for (const int64_t hub_id : _ai_town_list(pid)) {
    const ojson* st = get_town_state(pid, hub_id);
    if (!st) continue;
    const int64_t dwelling = read_int(*st, "dwelling_lv", 1);
    const std::string town_faction = read_str(get_town_context(pid, hub_id), "faction_id");
    int64_t available = std::max<int64_t>(0, sat_sub(read_int(*player(pid), "cap", 0), build_reserve));
    // Two limits apply per town: all cap above the reserve, and a tighter one for ordinary
    // upgrades. With cap 6000 and a reserve of 1000, available is 5000 and budget is 70 percent of
    // 4000, or 2800.
    int64_t budget = static_cast<int64_t>(std::floor(static_cast<double>(std::max<int64_t>(0, available - 1000)) * 0.7));
    std::vector<int64_t> armies;  // -1 the hero's army, else the town's garrison
    const std::optional<Cell> cell = _ai_town_cell(hub_id);
    // The hero's army is entered before the garrison, so it has first call on the money.
    if (has_living_hero(pid) && cell && get_hero_cell(pid) == *cell) armies.push_back(-1);
    armies.push_back(hub_id);
    for (const int64_t which : armies) {
      const int64_t size = static_cast<int64_t>(_upgrade_army(pid, which).size());
      // Runs from the last stack to the first because an upgrade that merges stacks can shorten
      // the army. The army is read again each time, and the check below skips an index that no
      // longer exists.
      for (int64_t i = size - 1; i >= 0; --i) {
        const ojson army = _upgrade_army(pid, which);
        if (i >= static_cast<int64_t>(army.size())) continue;
        const ojson& stack = army[static_cast<size_t>(i)];
        const ojson* u = unit_def(read_str(stack, "unit_id"));
        if (!u || read_int(*u, "tier", 1) > dwelling || read_str(*u, "faction_id") != town_faction) continue;
        const UnitUpgradeQuote q = quote_army_upgrade(pid, i, which);
        if (!q.ok) continue;
        bool merges = false;
        for (const auto& s : army) merges = merges || (s.is_object() && read_str(s, "unit_id") == q.new_id);
        // An upgrade that joins an existing stack, or one in an army of six or more stacks, may
        // use all available cap; others must stay within budget.
        const int64_t limit = (merges || army.size() >= 6) ? available : budget;
        if (q.cost > limit) continue;
        if (!upgrade_army_unit(pid, i, which).ok) continue;
        available = sat_sub(available, q.cost);
        // A merge may cost more than the budget that is left, so the budget stops at 0 while
        // available falls by the full cost.
        budget = std::max<int64_t>(0, sat_sub(budget, q.cost));
      }
    }
  }
}

// Measures what the army gains, not what arrives: units worth 3000 that displace a stack worth
// 1200 gain 1800. The result can be negative, and both callers drop it because their best value
// starts at 0.
int64_t WorldTurnSim::_ai_airdrop_gain(int64_t pid, const std::string& unit_id, int64_t count) const {
  const ojson* p = player(pid);
  if (!p || count <= 0) return 0;
  const ojson arrival = ojson::array({ojson{{"unit_id", unit_id}, {"count", count}}});
  const int64_t value = _army_value(arrival);
  const ojson* army = read_arr(*p, "hero_army");
  if (can_add_army_stack(army ? *army : ojson::array(), unit_id)) return value;
  const int64_t slot = _airdrop_replacement(pid, unit_id, count);
  if (slot >= 0 && army && slot < static_cast<int64_t>(army->size())) {
    return sat_sub(value, _army_value(ojson::array({(*army)[static_cast<size_t>(slot)]})));
  }
  return 0;
}

void WorldTurnSim::_ai_send_ring_airdrop(int64_t pid, const std::vector<int64_t>& towns, int64_t power,
                                         int64_t budget) {
  int64_t best_value = 0;
  int64_t best_hub = -1;
  int64_t best_count = 0;
  std::string best_unit;
  for (const int64_t hub_id : towns) {
    const ojson* st = get_town_state(pid, hub_id);
    if (!st) continue;
    for (const ojson& unit : get_town_recruit_units(pid, hub_id)) {
      const std::string uid = read_str(unit, "id");
      const ojson* s2 = get_town_state(pid, hub_id);
      const ojson* pool = s2 ? read_obj(*s2, "recruit_pool") : nullptr;
      const int64_t in_pool = pool ? read_int(*pool, uid, 0) : 0;
      // Largest count whose quote is valid within the budget.
      int64_t lo = 0, hi = in_pool;
      while (lo < hi) {
        // Rounding up is needed for the loop to end: with lo 4 and hi 5, rounding down would give
        // 4 again and again. The search relies on smaller counts fitting whenever a larger one
        // does, and leaves lo at 0 if none fits.
        const int64_t mid = lo + (hi - lo + 1) / 2;
        const FieldAirdropQuote q = _quote_field_airdrop(pid, uid, mid, true, hub_id, false);
        if (q.ok && q.total_cost <= budget) {
          lo = mid;
        } else {
          hi = mid - 1;
        }
      }
      if (lo <= 0) continue;
      const int64_t value = _ai_airdrop_gain(pid, uid, lo);
      // A drop must add at least a tenth of the hero's present power, so a power of 8000 calls for
      // a gain of 800.
      if (value > best_value && static_cast<double>(value) >= 0.1 * static_cast<double>(power)) {
        best_value = value;
        best_hub = hub_id;
        best_unit = uid;
        best_count = lo;
      }
    }
  }
  if (best_hub >= 0) launch_safe_zone_airdrop(pid, best_unit, best_count, true, best_hub);
}

// Sends at most one drop per call, and none while the hero stands in an owned town or an earlier
// order is still open. With supply halted it recruits from town pools; otherwise it takes units
// out of a garrison.
void WorldTurnSim::_ai_send_reinforcements(int64_t pid, int64_t build_reserve, bool evacuation_only) {
  const ojson* pp = player(pid);
  if (!pp || !has_living_hero(pid)) return;
  const int64_t power = _estimate_army_power(pid);
  if (power <= 0 || (difficulty == "CASUAL" && !collapse_active)) return;
  const Cell hero = get_hero_cell(pid);
  const std::vector<int64_t> towns = get_ordered_town_ids(pid);
  for (const int64_t hub_id : towns) {
    const std::optional<Cell> cell = _ai_town_cell(hub_id);
    if (cell && *cell == hero) return;
  }
  for (const auto& order : airdrops) {
    if (read_int(order, "player_id", -1) != pid) continue;
    const std::string status = read_str(order, "status");
    if (status == "IN_TRANSIT" || status == "WAITING") return;
  }
  const int64_t cap = read_int(*pp, "cap", 0);
  const int64_t spare = sat_sub(sat_sub(cap, build_reserve), 1500);
  if (is_player_outer_supply_halted(pid)) {
    const int64_t budget = sat_sub(cap, build_reserve);
    const ojson info = next_collapse_info();
    const int64_t eff = read_int(info, "effective_day", sat_add(game_day, 2));
    const bool shrinks = eff <= sat_add(game_day, 1);
    // The hero must stand inside the supplied zone, and if the ring shrinks by tomorrow also
    // inside the next ring. Without an effective_day the shrink counts as two days off and does
    // not block the drop.
    if (budget > 0 && !is_cell_in_outer_supply_zone(hero) && (!shrinks || !_is_cell_outside_next_ring(hero))) {
      _ai_send_ring_airdrop(pid, towns, power, budget);
    }
    return;
  }
  const int64_t threat = _ai_enemy_power_near(pid, hero, 1);
  const double mp_limit = static_cast<double>(hero_mp_limit(pid));
  int64_t best_gain = 0;
  int64_t best_hub = -1;
  int64_t best_count = 0;
  int64_t best_fee = 0;
  size_t best_index = 0;
  std::string best_unit;
  const double dpower = static_cast<double>(power);
  for (const int64_t hub_id : towns) {
    const std::optional<Cell> cell = _ai_town_cell(hub_id);
    // A town about to fall outside the ring is emptied on easier terms: the whole cap may be
    // spent, including the build reserve, distance does not matter, and a smaller gain is enough.
    const bool evacuates = collapse_active && collapse_phase() == 1 && cell && _is_cell_outside_next_ring(*cell);
    if (evacuation_only && !evacuates) continue;
    if (!evacuates) {
      if (spare < 150) continue;
      const double dist = cell ? WorldGrid::_dist(*cell, hero) : 0.0;
      // A town within 80 percent of the hero's movement limit is left for a visit on foot, unless
      // nearby enemies outweigh the army. With a limit of 20, a town at distance 15 is skipped.
      if (cell && dist < 0.8 * mp_limit && threat <= power) continue;
    }
    const int64_t budget = evacuates ? cap : spare;
    const ojson* st = get_town_state(pid, hub_id);
    const ojson* garrison = st ? read_arr(*st, "town_garrison") : nullptr;
    if (!garrison || garrison->empty()) continue;
    const int64_t reserve = cell ? _ai_enemy_power_near(pid, *cell, 2) : 0;
    const int64_t gvalue = _army_value(*garrison);
    for (size_t i = 0; i < garrison->size(); ++i) {
      const ojson& stack = (*garrison)[i];
      if (!stack.is_object()) continue;
      const std::string uid = read_str(stack, "unit_id");
      const ojson* u = unit_def(uid);
      const int64_t unit_value = std::max<int64_t>(1, u ? read_int(*u, "cost_cap", 100) : 100);
      // The garrison keeps enough value to match the enemies near the town. With a garrison worth
      // 9000, a reserve of 4000 and units worth 300, at most 5000 / 300 = 16 may leave.
      int64_t count = std::min(read_int(stack, "count", 0), std::max<int64_t>(0, gvalue - reserve) / unit_value);
      auto fee_of = [&](int64_t n) { return _garrison_airdrop_fee(pid, sat_mul(n, unit_value)); };
      // What the launch charges: the fee after the hero's airdrop perks.
      auto paid_of = [&](int64_t n) { return _airdrop_fee(pid, fee_of(n)); };
      int64_t lo = 0, hi = std::max<int64_t>(0, count);
      while (lo < hi) {
        const int64_t mid = lo + (hi - lo + 1) / 2;
        if (paid_of(mid) <= budget) {
          lo = mid;
        } else {
          hi = mid - 1;
        }
      }
      count = lo;
      if (count <= 0) continue;
      const int64_t fee = fee_of(count);
      if (paid_of(count) > budget) continue;
      const int64_t gain = sat_mul(count, unit_value);
      const int64_t net = _ai_airdrop_gain(pid, uid, count);
      if (net > best_gain && static_cast<double>(net) >= (evacuates ? 0.1 : 0.18) * dpower &&
          sat_sub(gvalue, gain) >= reserve) {
        best_gain = net;
        best_hub = hub_id;
        best_unit = uid;
        best_count = count;
        best_fee = fee;
        best_index = i;
      }
    }
  }
  if (best_hub < 0) return;
  // The launch gets the fee before perks; paid_of served only to test the budget.
  if (!launch_airdrop(pid, best_hub, best_hub, best_unit, best_count, best_fee, 1)) return;
  ojson* st = get_town_state(pid, best_hub);
  if (!st || !(*st)["town_garrison"].is_array()) return;
  ojson& garrison = (*st)["town_garrison"];
  if (best_index >= garrison.size()) return;
  // Units leave the garrison only after a successful launch, so a refused one costs no troops.
  // best_index was found before the launch and is valid only while the stack order is unchanged.
  const int64_t left = sat_sub(read_int(garrison[best_index], "count", 0), best_count);
  if (left > 0) {
    garrison[best_index]["count"] = left;
  } else {
    garrison.erase(garrison.begin() + static_cast<std::ptrdiff_t>(best_index));
  }
}

void WorldTurnSim::_ai_open_treasure_chest(int64_t pid, const std::string& key) {
  const ojson* pp = player(pid);
  const MapObject* chest = map_objects.find(key);
  if (!pp || !chest) return;
  const int64_t floor_cap = (difficulty == "HARD" || difficulty == "SINGULARITY") ? 2500 : 3500;
  const int64_t cash = read_int(*pp, "cap", 0);
  bool take_xp = false;
  // With enough cash in hand the experience is taken at once; the checks below matter only to a
  // poorer player.
  if (cash >= floor_cap) {
    take_xp = true;
  } else {
    const int64_t income = get_daily_income(pid).CAP;
    const int64_t reward_xp = chest->reward_xp.value_or(1000);
    const ojson& p = *player(pid);
    if (game_day > 7 && _estimate_army_power(pid) >= 6000) {
      const int64_t xp = read_int(p, "hero_xp", 0);
      const int64_t next = hero_level_xp(sat_add(read_int(p, "hero_level", 1), 1));
      const bool levels = sat_add(xp, reward_xp) >= next;
      // Either a high income or a level within reach justifies the experience. With 4200 held, a
      // reward of 1000 and the next level at 5000, the hero rises; cash 900 plus income 700 then
      // passes the 1500 limit.
      take_xp = income >= floor_cap || (difficulty != "CASUAL" && levels && sat_add(cash, income) >= 1500);
    }
    if (!take_xp) {
      bool all_built = false;
      const std::vector<int64_t> towns = _ai_town_list(pid);
      // A player without towns must not count as having built everywhere, which the loop alone
      // would conclude.
      if (!towns.empty()) {
        all_built = true;
        for (const int64_t hub_id : towns) {
          const ojson* st = get_town_state(pid, hub_id);
          all_built = all_built && st && read_bool(*st, "built_today", false);
        }
      }
      if (all_built || (game_day <= 7 && read_int(p, "hero_level", 1) <= 2)) {
        // When no town can build today, or early on with a low-level hero, the experience is taken
        // if cash and one day's income still reach the saving window.
        take_xp = sat_add(cash, income) >= AI_SAVE_WINDOW_CAP;
      }
    }
  }
  resolve_treasure_chest(pid, key, take_xp);
  // The experience may have brought a level, so pending level-ups are spent at once; with none
  // pending this does nothing.
  _ai_spend_level_ups(pid);
}
}  // namespace qdr
