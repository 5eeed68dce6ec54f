// Hero protocols: token costs, expert mass, hard control. The cast itself refuses until its effects exist.

#include <algorithm>
#include <cmath>

#include "sim/battle/hex_combat_sim.h"

namespace qdr {

namespace {

BattleHeroState hero_view(const BattleHero& hero) {
  BattleHeroState h;
  if (!hero.is_object()) return h;
  if (const ojson* v = read_obj(hero, "skills")) h.skills = *v;
  if (const ojson* v = read_arr(hero, "sub_skills")) h.sub_skills = *v;
  h.arena_perk = read_str(hero, "arena_perk", "");
  h.world_perk = read_str(hero, "world_perk", "");
  return h;
}

}  // namespace

bool HexCombatSim::_is_expert_mass(const BattleHeroState& hero, const ojson& protocol) {
  if (!read_bool(protocol, "expert_mass", false)) return false;
  std::string school = read_str(protocol, "school", "");
  if (school == "DISRUPT") return hero.skill_level("SK_INFRA_M") >= 3 || hero.has_sub("SUB_INF_MASS_SLOW");
  if (school == "MANEUVER") return hero.skill_level("SK_DIFF_M") >= 3 || hero.has_sub("SUB_DIF_MASS_HASTE");
  if (school == "SUPPORT") return hero.skill_level("SK_RED_ALIGN_M") >= 3 || hero.has_sub("SUB_ALG_MASS_BLESS");
  return false;
}

bool HexCombatSim::_is_expert_mass(const BattleHero& hero, const ojson& protocol) {
  return _is_expert_mass(hero_view(hero), protocol);
}

int64_t HexCombatSim::protocol_token_cost(const BattleHeroState& hero, const ojson& protocol) {
  auto fl = [](double v) { return cut_to_int64(std::floor(v)); };
  int64_t c = std::clamp<int64_t>(read_int(protocol, "token_cost", 10), -2147483647, 2147483647);
  if (_is_expert_mass(hero, protocol) && read_int(protocol, "level", 1) <= 2) c += 4;
  std::string school = read_str(protocol, "school", "");
  if (hero.arena_perk == "REDTEAM_TOKEN_COST_MINUS_30" && (school == "DISRUPT" || school == "STRIKE"))
    c = fl(static_cast<double>(c) * 0.7);
  if (hero.has_sub("SUB_WIS_COST_MINUS_15")) c = fl(static_cast<double>(c) * 0.85);
  if (hero.has_sub("SUB_RED_CHEAP_CC") && read_bool(protocol, "hard_cc", false)) c = fl(static_cast<double>(c) * 0.75);
  return c;
}

int64_t HexCombatSim::protocol_token_cost(const BattleHero& hero, const ojson& protocol) {
  return protocol_token_cost(hero_view(hero), protocol);
}

bool HexCombatSim::is_damage_protocol(std::string_view effect) {
  return effect == "DIRECT_DMG_BASE_100_SP_75" || effect == "DIRECT_DMG_BASE_20_SP_25" ||
         effect == "CHAIN_DMG_BASE_50_SP_40_BOUNCE_4" || effect == "AOE_2HEX_BASE_40_SP_15" ||
         effect == "ALL_UNITS_DMG_BASE_60_SP_40";
}

bool HexCombatSim::_has_aura_immune_jailbreak(int side) const {
  for (const auto& s : stacks)
    if (s.alive && s.side == side && s.has_tag(Tag::AURA_IMMUNE_JAILBREAK)) return true;
  return false;
}

void HexCombatSim::_apply_hard_cc(int stack_idx, std::string_view control, int64_t base_turns) {
  if (!_valid_stack(stack_idx)) return;
  BattleStack& s = stacks[static_cast<size_t>(stack_idx)];
  const BattleHeroState* h = _hero(s.side);
  if (s.has_tag(Tag::IMMUNE_MIND)) return;
  if (h && (h->has_sub("SUB_RES_CC_IMMUNE") || h->arena_perk == "IMMUNE_MIND_MORALE_PLUS_1" ||
            (h->arena_perk.empty() && h->world_perk == "IMMUNE_FEAR_MORALE_PLUS_1")))
    return;
  CcEntry e;
  if (const CcEntry* old = s.cc_history.find(control)) e = *old;
  e.count = (round_num - e.last_round <= 2) ? e.count + 1 : 1;
  e.last_round = round_num;
  s.cc_history.set(control, e);
  if (e.count >= 3) return;
  int64_t turns = e.count == 1 ? base_turns : std::max<int64_t>(1, base_turns / 2);
  s.statuses.set(control, turns);
  CombatEvent ev;
  ev.type = "CONTROL";
  ev.to = s.pos;
  _emit(ev);
}

std::vector<HexCombatSim::DamageHit> HexCombatSim::protocol_damage_hits(const ojson& protocol, int caster_side,
                                                                         int target_idx) const {
  return {};
}

bool HexCombatSim::act_cast_protocol(std::string_view protocol_id, int target_idx, Cell target_cell) { return false; }

}  // namespace qdr
