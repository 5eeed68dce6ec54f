// The computer rivals' economy: recruiting, troop exchange with towns, experience and level-ups.
// Every action goes through the same operations as the human's; only the choices are made here.

#include <algorithm>

#include "sim/campaign/campaign_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using campaign_math::sat_add;
using campaign_math::sat_mul;
using campaign_math::sat_sub;

int64_t WorldTurnSim::_ai_building_level(const ojson& town_state, std::string_view kind) {
  if (kind == "HALL") return read_int(town_state, "hall_lv", 1);
  if (kind == "DWELLING") return read_int(town_state, "dwelling_lv", 1);
  if (kind == "FORT") return read_int(town_state, "fort_lv", 1);
  if (kind == "ACADEMY") return read_int(town_state, "academy_lv", 1);
  if (kind == "AUDIT_NODE") return read_bool(town_state, "audit_node_built", false) ? 1 : 0;
  if (kind == "UNIQUE") return read_bool(town_state, "unique_built", false) ? 1 : 0;
  return 0;
}

void WorldTurnSim::_ai_recruit_in_owned_towns(int64_t pid, int64_t build_reserve, AiRecruitsByTown& recruits_by_town) {
  if (!data || !player(pid) || is_player_outer_supply_halted(pid)) return;
  const DifficultyProfile& prof = difficulty_profile();
  const int64_t min_cap = prof.ai_recruit_min_cap;
  const bool high_first = prof.ai_recruit_high_first;
  const int64_t batch = prof.ai_recruit_batch;
  const int64_t per_town = prof.ai_recruit_stacks;
  auto spendable = [&] { return sat_sub(read_int(*player(pid), "cap", 0), build_reserve); };

  std::vector<int64_t> towns;
  if (const ojson* ids = read_arr(*player(pid), "town_ids")) {
    for (const auto& v : *ids) towns.push_back(to_int64(v, -1));
  }
  for (const int64_t hub_id : towns) {
    if (spendable() < min_cap) break;
    if (!get_town_state(pid, hub_id)) continue;
    std::vector<ojson> units = get_town_recruit_units(pid, hub_id);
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
      const ojson* state = get_town_state(pid, hub_id);
      const ojson* pool = state ? read_obj(*state, "recruit_pool") : nullptr;
      const int64_t in_pool = pool ? read_int(*pool, unit_id, 0) : 0;
      if (in_pool <= 0) continue;
      const ojson& p = *player(pid);
      int64_t affordable = std::max<int64_t>(0, spendable()) / std::max<int64_t>(1, recruit_cap_per_unit(ctx, unit, false));
      if (const ojson* costs = read_obj(unit, "rare_cost")) {
        const ojson* held = read_obj(p, "rare");
        for (const auto& [code, v] : costs->items()) {
          const int64_t c = to_int64(v, 0);
          if (c > 0) affordable = std::min(affordable, (held ? read_int(*held, code, 0) : 0) / c);
        }
      }
      const int64_t count = std::min({in_pool, batch, affordable});
      const ojson* army = read_arr(p, "hero_army");
      const bool to_garrison = !can_add_army_stack(army ? *army : ojson::array(), unit_id);
      if (count > 0 && recruit_unit(pid, unit_id, count, true, false, hub_id, to_garrison)) ++bought;
    }
    recruits_by_town[hub_id] = bought;
  }
}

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
  if (merged.size() > static_cast<size_t>(MAX_ARMY_STACKS)) {
    std::stable_sort(merged.begin(), merged.end(), [](const Stack& a, const Stack& b) { return a.value > b.value; });
    kept.assign(merged.begin(), merged.begin() + MAX_ARMY_STACKS);
    stays.assign(merged.begin() + MAX_ARMY_STACKS, merged.end());
  } else {
    kept = merged;
  }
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
    AiReinforcement r = _ai_reinforce_from_town(army ? *army : ojson::array(), garrison ? *garrison : ojson::array());
    (*player(pid))["hero_army"] = std::move(r.army);
    (*state)["town_garrison"] = std::move(r.garrison);
    return;
  }
}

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
  if (choice.kind == "SUB") {
    static constexpr std::array<const char*, 5> KEY_SUBS{"SUB_LOG_EXTRA_STEP", "SUB_EST_CAP_600", "SUB_PATH_NO_PENALTY",
                                                         "SUB_ART_DOUBLE_SHOT", "SUB_WIS_COST_MINUS_15"};
    const bool key = std::find(KEY_SUBS.begin(), KEY_SUBS.end(), choice.sub_id) != KEY_SUBS.end();
    return base + (key ? 18.0 : 4.0);
  }
  const int64_t next_lv = choice.next_lv > 0 ? choice.next_lv : 1;
  return base + 3.0 * static_cast<double>(next_lv - 1);
}

void WorldTurnSim::_ai_spend_level_ups(int64_t pid) {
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
    const double share = static_cast<double>(ranged) / static_cast<double>(std::max<int64_t>(1, power));
    const ojson hero = get_campaign_battle_hero(pid);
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
    if (!apply_level_up_choice(pid, choices[best])) return;
  }
}

}  // namespace qdr
