// Hero protocols: token costs, the cast and its effects, protocol damage, hard control.

#include <algorithm>
#include <cmath>
#include <string>

#include "sim/battle/hex_combat_sim.h"
#include "sim/whole_math.h"

namespace qdr {

namespace {

// What the cost and mass rules read of a hero, from either hero form.
struct HeroView {
  std::string_view arena_perk;
  // Borrowed from the hero, so a view must not outlive it. Null stands for a missing list, which
  // reads as level 0 or as no sub-skill.
  const ojson* skills = nullptr;
  const ojson* sub_skills = nullptr;

  int64_t skill(std::string_view id) const {
    if (!skills || !skills->is_object()) return 0;
    auto it = skills->find(std::string(id));
    return it == skills->end() ? 0 : to_int64(*it, 0);
  }
  bool sub(std::string_view id) const {
    if (!sub_skills || !sub_skills->is_array()) return false;
    for (const auto& s : *sub_skills)
      if (s.is_string() && s.get_ref<const std::string&>() == id) return true;
    return false;
  }
};

HeroView view_of(const BattleHeroState& h) { return HeroView{h.arena_perk, &h.skills, &h.sub_skills}; }

// The view's arena_perk points into perk_buf, so the caller must keep that string alive and
// unchanged while it uses the view.
HeroView view_of(const BattleHero& h, std::string& perk_buf) {
  perk_buf = h.is_object() ? read_str(h, "arena_perk") : std::string();
  HeroView v{perk_buf};
  if (h.is_object()) {
    v.skills = read_obj(h, "skills");
    v.sub_skills = read_arr(h, "sub_skills");
  }
  return v;
}

// These three readers take any JSON value: one that is not an object yields the empty string, the
// given default or false.
std::string proto_str(const ojson& p, std::string_view key) { return p.is_object() ? read_str(p, key) : std::string(); }
int64_t proto_int(const ojson& p, std::string_view key, int64_t def) { return p.is_object() ? read_int(p, key, def) : def; }
bool proto_bool(const ojson& p, std::string_view key) { return p.is_object() && read_bool(p, key, false); }

// The protocol must allow mass casting and the hero must have either level 3 of the school's skill
// or its sub-skill. A school not listed here is never cast as mass.
bool expert_mass(const HeroView& h, const ProtocolFacts& protocol) {
  if (!protocol.expert_mass) return false;
  const std::string& school = protocol.school;
  if (school == "DISRUPT") return h.skill("SK_INFRA_M") >= 3 || h.sub("SUB_INF_MASS_SLOW");
  if (school == "MANEUVER") return h.skill("SK_DIFF_M") >= 3 || h.sub("SUB_DIF_MASS_HASTE");
  if (school == "SUPPORT") return h.skill("SK_RED_ALIGN_M") >= 3 || h.sub("SUB_ALG_MASS_BLESS");
  return false;
}

// Each discount rounds down before the next is applied, so their order affects the price. A level
// 2 DISRUPT hard_cc protocol of cost 10, cast as mass with every discount, goes 14, 9, 7, 5.
int64_t token_cost(const HeroView& h, const ProtocolFacts& protocol) {
  // Bad data must not make a cast pay the caster back.
  int64_t c = std::max<int64_t>(0, protocol.token_cost);
  const std::string& school = protocol.school;
  // Added before the discounts, so the surcharge is discounted too. Mass casts of level 3 and
  // above pay no surcharge.
  if (expert_mass(h, protocol) && protocol.level <= 2) c += 4;
  if (h.arena_perk == "REDTEAM_TOKEN_COST_MINUS_30" && (school == "DISRUPT" || school == "STRIKE"))
    c = cut_to_int64(std::floor(static_cast<double>(c) * 0.7));
  if (h.sub("SUB_WIS_COST_MINUS_15")) c = cut_to_int64(std::floor(static_cast<double>(c) * 0.85));
  if (h.sub("SUB_RED_CHEAP_CC") && protocol.hard_cc)
    c = cut_to_int64(std::floor(static_cast<double>(c) * 0.75));
  return c;
}

}  // namespace

// Missing fields become level 1, cost 10, false or empty text; a value that is not an object gives
// the same defaults throughout.
ProtocolFacts ProtocolFacts::of(const ojson& protocol) {
  ProtocolFacts f;
  f.scope = proto_str(protocol, "scope");
  f.effect = proto_str(protocol, "effect");
  f.school = proto_str(protocol, "school");
  f.level = proto_int(protocol, "level", 1);
  f.token_cost = proto_int(protocol, "token_cost", 10);
  f.expert_mass = proto_bool(protocol, "expert_mass");
  f.hard_cc = proto_bool(protocol, "hard_cc");
  return f;
}

// Looks each id up once per loader and remembers failures as well, as an empty optional. The
// loader is told apart by its address alone, and a change of loader destroys the stored facts, so
// pointers handed out before it must not be used after it.
const ProtocolFacts* ProtocolFactsMemo::get(const DataLoader* data, std::string_view id) {
  if (data != _data) {
    _by_id.clear();
    _data = data;
  }
  for (const auto& [known, facts] : _by_id)
    if (known == id) return facts ? &*facts : nullptr;
  // Without a loader every id is unknown; that answer is stored too, until a different loader
  // pointer comes in.
  const ojson* rec = data ? data->protocols.find(id) : nullptr;
  std::optional<ProtocolFacts> facts;
  if (rec && rec->is_object()) facts = ProtocolFacts::of(*rec);
  _by_id.emplace_back(std::string(id), std::move(facts));
  return _by_id.back().second ? &*_by_id.back().second : nullptr;
}

bool HexCombatSim::_is_expert_mass(const BattleHeroState& hero, const ojson& protocol) {
  return expert_mass(view_of(hero), ProtocolFacts::of(protocol));
}

bool HexCombatSim::_is_expert_mass(const BattleHero& hero, const ojson& protocol) {
  std::string buf;
  return expert_mass(view_of(hero, buf), ProtocolFacts::of(protocol));
}

int64_t HexCombatSim::protocol_token_cost(const BattleHeroState& hero, const ojson& protocol) {
  return token_cost(view_of(hero), ProtocolFacts::of(protocol));
}

int64_t HexCombatSim::protocol_token_cost(const BattleHero& hero, const ojson& protocol) {
  std::string buf;
  return token_cost(view_of(hero, buf), ProtocolFacts::of(protocol));
}

// For callers that already hold the facts, for instance from ProtocolFactsMemo; the price is the
// same as from the record.
int64_t HexCombatSim::protocol_token_cost(const BattleHeroState& hero, const ProtocolFacts& protocol) {
  return token_cost(view_of(hero), protocol);
}

// protocol_damage_hits relies on this list: its last branch takes whatever id is left as the
// all-units effect, so an id added here needs a branch of its own there.
bool HexCombatSim::is_damage_protocol(std::string_view effect) {
  return effect == "DIRECT_DMG_BASE_100_SP_75" || effect == "DIRECT_DMG_BASE_20_SP_25" ||
         effect == "CHAIN_DMG_BASE_50_SP_40_BOUNCE_4" || effect == "AOE_2HEX_BASE_40_SP_15" ||
         effect == "ALL_UNITS_DMG_BASE_60_SP_40";
}

// One living holder of the tag shields its whole side from the BERSERK control; the tag is lost
// with its last living holder.
bool HexCombatSim::_has_aura_immune_jailbreak(int side) const {
  for (const auto& s : stacks)
    if (s.alive && s.side == side && s.has_tag(Tag::AURA_IMMUNE_JAILBREAK)) return true;
  return false;
}

// Applies a control with falling effect. The immunities are tested first, so an immune stack gains
// no history. After that the first use in a row gets full turns, the second gets half and later
// ones get nothing.
void HexCombatSim::_apply_hard_cc(int stack_idx, std::string_view control, int64_t base_turns) {
  if (!_valid_stack(stack_idx)) return;
  BattleStack& s = stacks[static_cast<size_t>(stack_idx)];
  if (s.has_tag(Tag::IMMUNE_MIND)) return;
  if (const BattleHeroState* h = _hero(s.side)) {
    if (h->has_sub("SUB_RES_CC_IMMUNE")) return;
    if (h->arena_perk == "IMMUNE_MIND_MORALE_PLUS_1") return;
    // The world perk protects only a hero without an arena perk, the same precedence as in
    // _apply_round_one_bonuses.
    if (h->arena_perk.empty() && h->world_perk == "IMMUNE_FEAR_MORALE_PLUS_1") return;
  }
  CcEntry entry;
  if (const CcEntry* old = s.cc_history.find(control)) entry = *old;
  // A run continues while uses are at most 2 rounds apart: uses in rounds 1, 3 and 5 count 1, 2
  // and 3, while one in round 8 starts again at 1.
  int64_t count = (round_num - entry.last_round <= 2) ? entry.count + 1 : 1;
  // Stored before the early return, so a refused attempt also moves last_round on and keeps the
  // run going.
  s.cc_history.set(control, CcEntry{round_num, count});
  if (count >= 3) return;
  // Whole division: 5 turns become 2, and 1 turn would become 0, so it is held at 1.
  int64_t turns = count == 1 ? base_turns : std::max<int64_t>(1, base_turns / 2);
  s.statuses.set(control, turns);
  CombatEvent e;
  e.type = "CONTROL";
  e.to = s.pos;
  _emit(std::move(e));
}

std::vector<HexCombatSim::DamageHit> HexCombatSim::protocol_damage_hits(const ojson& protocol, int caster_side,
                                                                          int target_idx) const {
  return protocol_damage_hits(ProtocolFacts::of(protocol), caster_side, target_idx);
}

// Lists who would be hit and for how much without changing anything; act_cast_protocol then
// applies the list. An effect that does no damage, a bad index or a missing hero gives an empty
// list.
std::vector<HexCombatSim::DamageHit> HexCombatSim::protocol_damage_hits(const ProtocolFacts& protocol,
                                                                          int caster_side, int target_idx) const {
  std::vector<DamageHit> hits;
  const std::string& effect = protocol.effect;
  if (!is_damage_protocol(effect) || !_valid_stack(target_idx)) return hits;
  const BattleHeroState* hero = _hero(caster_side);
  if (!hero) return hits;
  const BattleStack& target = stacks[static_cast<size_t>(target_idx)];
  double sp = static_cast<double>(std::max<int64_t>(1, hero->sp));
  const std::string& school = protocol.school;
  bool red_school = school == "STRIKE" || school == "DISRUPT";
  int64_t sorcery = hero->skill_level("SK_SORCERY");
  // The bonuses add up rather than multiply: level 2 gives 0.18, the perk 0.10 for the two red
  // schools, so m is 1.28, and 1.43 with the spread sub-skill.
  double s = sorcery >= 3 ? 0.25 : sorcery == 2 ? 0.18 : sorcery == 1 ? 0.10 : 0.0;
  double p = (red_school && hero->arena_perk == "REDTEAM_TOKEN_COST_MINUS_30") ? 0.10 : 0.0;
  double l = red_school ? hero->law_real("redteam_dmg", 0.0) : 0.0;
  // An infinite or NaN law value would spoil every product below and has no whole-number floor, so
  // it counts as no bonus.
  if (!std::isfinite(l)) l = 0.0;
  double m = 1.0 + s + p + l;
  bool spread = effect == "CHAIN_DMG_BASE_50_SP_40_BOUNCE_4" || effect == "AOE_2HEX_BASE_40_SP_15" ||
                effect == "ALL_UNITS_DMG_BASE_60_SP_40";
  if (spread && hero->has_sub("SUB_SOR_AOE_15")) m += 0.15;
  auto r = [&](const BattleStack& x) { return _protocol_resist_factor(caster_side, x); };

  if (effect == "DIRECT_DMG_BASE_100_SP_75" || effect == "DIRECT_DMG_BASE_20_SP_25") {
    // The figures in force are these, not the ones in the id: at sp 5 the first effect gives 65 +
    // 160 = 225, and with m at 1.28 it gives 288 before resistance.
    double b = effect == "DIRECT_DMG_BASE_100_SP_75" ? 65.0 + 32.0 * sp : 35.0 + 30.0 * sp;
    if (target.alive) hits.push_back({target_idx, whole_math::floor_i64(b * m * r(target))});
  } else if (effect == "CHAIN_DMG_BASE_50_SP_40_BOUNCE_4") {
    double b = (60.0 + 35.0 * sp) * m;
    if (!target.alive) return hits;
    hits.push_back({target_idx, whole_math::floor_i64(b * r(target))});
    // Counts bounces beyond the first target, so a chain hits at most 4 stacks, or 5 with the
    // sub-skill.
    size_t limit = hero->has_sub("SUB_DIF_CHAIN_5") ? 4 : 3;
    size_t bounces = 0;
    // Bounces follow stack order, not distance, and stay on the target's side.
    for (const auto& x : stacks) {
      if (bounces >= limit) break;
      if (x.idx == target_idx || !x.alive || x.side != target.side) continue;
      // Halved from the unrounded value, so rounding does not build up: at sp 4 with m and
      // resistance at 1 the hits are 200, 100, 50, 25. Skipped stacks neither halve it nor use up
      // a bounce.
      b = b / 2.0;
      hits.push_back({x.idx, std::max<int64_t>(1, whole_math::floor_i64(b * r(x)))});
      ++bounces;
    }
  } else if (effect == "AOE_2HEX_BASE_40_SP_15") {
    double b = (45.0 + 20.0 * sp) * m;
    for (const auto& x : stacks) {
      // Side is not checked, so the caster's own stacks within 2 hexes are hit as well. The target
      // is at distance 0 and is spared only by the tag.
      if (!x.alive || x.has_tag(Tag::IMMUNE_OVERHEAT) || HexGrid::hex_distance(x.pos, target.pos) > 2) continue;
      hits.push_back({x.idx, whole_math::floor_i64(b * r(x))});
    }
  } else {  // ALL_UNITS_DMG_BASE_60_SP_40
    double b = (70.0 + 40.0 * sp) * m;
    for (const auto& x : stacks)
      if (x.alive) hits.push_back({x.idx, whole_math::floor_i64(b * r(x))});
  }
  return hits;
}

bool HexCombatSim::_hero_knows_protocol(int side, std::string_view protocol_id) const {
  const BattleHeroState* h = _hero(side);
  if (!h || !h->protocols.is_array()) return false;
  // Entries that are not strings are skipped, and ids must match exactly.
  for (const auto& p : h->protocols)
    if (p.is_string() && p.get_ref<const std::string&>() == protocol_id) return true;
  return false;
}

// Every refusal returns false before pay() runs, so a failed cast changes nothing. Once paid, the
// cast returns true whatever its effect achieved. The active stack keeps its turn unless the cast
// killed it.
bool HexCombatSim::act_cast_protocol(std::string_view protocol_id, int target_idx, Cell target_cell) {
  if (finished) return false;
  const BattleStack* active = get_active_stack();
  if (!active || !data) return false;
  const int side = active->side;
  BattleHeroState* hero = _hero(side);
  // The flag is per side, so a cast during one stack's turn blocks casting on its side's other
  // turns while it is set.
  if (!hero || hero_cast_used_round[static_cast<size_t>(side)]) return false;
  const ojson* protocol = data->protocols.find(protocol_id);
  if (!protocol || !protocol->is_object() || proto_str(*protocol, "scope") != "COMBAT") return false;
  const int64_t cost = protocol_token_cost(*hero, *protocol);
  if (hero->tokens < cost) return false;
  const std::string effect = proto_str(*protocol, "effect");
  const int64_t level = proto_int(*protocol, "level", 1);
  const int64_t sp = std::max<int64_t>(1, hero->sp);
  const std::string pid(protocol_id);

  // Call this once, after the last check that can refuse the cast; tokens cannot go below zero
  // because the cost was compared with them earlier.
  auto pay = [&] {
    hero->tokens -= cost;
    protocol_tokens_spent[static_cast<size_t>(side)] += cost;
    hero_cast_used_round[static_cast<size_t>(side)] = true;
    telemetry_casts[static_cast<size_t>(side)] += 1;
  };
  auto emit_cast = [&](const char* type, Cell to) {
    CombatEvent e;
    e.type = type;
    e.to = to;
    e.pid = pid;
    _emit(std::move(e));
  };

  if (effect == "SPAWN_BARRIER_2T") {
    // A target cell off the board falls back to a fixed cell, which must pass the same checks.
    Cell cell = HexGrid::is_valid(target_cell) ? target_cell : Cell{5, 3};
    // A barrier may not stand on a stack or another obstacle, nor cut the board in two.
    if (get_occupied_map().has(cell) || obstacles.has(cell) || HexGrid::would_disconnect_board(cell, obstacle_cells()))
      return false;
    pay();
    BattleObstacle barrier;
    // At sp 4 the barrier has 240 hit points.
    barrier.hp = 120 + 30 * sp;
    barrier.turns_left = 2;
    barrier.destructible = true;
    obstacles.set(cell, barrier);
    _log("CAST:" + std::to_string(side) + ":" + pid + "@" + std::to_string(cell.c) + "," + std::to_string(cell.r));
    emit_cast("CAST", cell);
    _check_battle_end();
    return true;
  }

  if (!_valid_stack(target_idx)) return false;
  {
    const BattleStack& t = stacks[static_cast<size_t>(target_idx)];
    if (!t.alive) return false;
    // LAW_VEIL stops enemy protocols up to level 4; level 5 and casts from the stack's own side
    // pass through.
    if (t.side != side && level <= 4 && t.has_status("LAW_VEIL")) return false;
  }
  pay();
  const int target_side = stacks[static_cast<size_t>(target_idx)].side;

  std::vector<int> affected;
  // A mass cast reaches the living stacks on the target's side, whichever side that is. The veil
  // is checked again for each, so a veiled neighbour drops out, while the chosen target has
  // already passed and is always in the list.
  if (_is_expert_mass(*hero, *protocol)) {
    for (const auto& s : stacks) {
      if (!s.alive || s.side != target_side) continue;
      if (target_side != side && level <= 4 && s.has_status("LAW_VEIL")) continue;
      affected.push_back(s.idx);
    }
  } else {
    affected.push_back(target_idx);
  }
  auto soft_immune = [&](int i) { return stacks[static_cast<size_t>(i)].has_tag(Tag::IMMUNE_SOFT_DEBUFF); };
  auto set_on_list = [&](const char* status, int64_t turns, bool spare_soft_immune) {
    for (int i : affected) {
      if (spare_soft_immune && soft_immune(i)) continue;
      stacks[static_cast<size_t>(i)].statuses.set(status, turns);
    }
  };
  auto plus = [&](const char* sub) -> int64_t { return hero->has_sub(sub) ? 1 : 0; };

  if (is_damage_protocol(effect)) {
    // The whole list is worked out before the first hit lands, so a stack that dies on the way
    // does not shift the later hits.
    for (const DamageHit& h : protocol_damage_hits(*protocol, side, target_idx)) _apply_damage(h.idx, h.damage, true);
  } else if (effect == "HEAL_REVIVE_BASE_40_SP_50") {
    _heal_stack(target_idx, 80 + 50 * sp);
  } else if (effect == "STUN_UNTIL_HIT") {
    // sp is the full length in turns; _apply_hard_cc may shorten or refuse it.
    _apply_hard_cc(target_idx, "BLIND", sp);
  } else if (effect == "ATTACK_NEAREST_UNIT") {
    if (!_has_aura_immune_jailbreak(target_side)) _apply_hard_cc(target_idx, "BERSERK", 1);
    const BattleStack& t = stacks[static_cast<size_t>(target_idx)];
    // The status is read back because _apply_hard_cc can refuse through immunity or repeated use,
    // and without BERSERK there is no strike.
    if (t.alive && t.has_status("BERSERK")) {
      int nearest = -1;
      int best = 1 << 30;
      for (const auto& x : stacks) {
        if (!x.alive || x.idx == target_idx) continue;
        int d = HexGrid::hex_distance(t.pos, x.pos);
        // Friend and foe both count as nearest. The strict comparison keeps the first in stack
        // order on a tie, so the choice is repeatable.
        if (d < best) {
          best = d;
          nearest = x.idx;
        }
      }
      if (nearest >= 0) _resolve_single_strike(target_idx, nearest, false, 0, true);
    }
  } else if (effect == "COMBAT_TELEPORT_ALLY") {
    if (target_side == side) {
      OccupiedMap occ = get_occupied_map();
      auto free_cell = [&](Cell c) { return HexGrid::is_valid(c) && !occ.has(c) && !obstacles.has(c); };
      Cell dest{-1, -1};
      if (free_cell(target_cell)) {
        dest = target_cell;
      } else {
        // With no usable cell given, the stack goes to the first free neighbour of column 6 in its
        // own row; if none is free it stays where it is.
        for (Cell n : HexGrid::neighbors_of(Cell{6, stacks[static_cast<size_t>(target_idx)].pos.r}))
          if (free_cell(n)) {
            dest = n;
            break;
          }
      }
      if (HexGrid::is_valid(dest)) stacks[static_cast<size_t>(target_idx)].pos = dest;
    }
  } else if (effect == "SPAWN_1HP_CLONE") {
    if (target_side == side) {
      OccupiedMap occ = get_occupied_map();
      for (Cell n : HexGrid::neighbors_of(stacks[static_cast<size_t>(target_idx)].pos)) {
        if (occ.has(n) || obstacles.has(n)) continue;
        // The clone keeps the count, attack values and statuses of its source but has 1 hit point
        // per unit, so a clone of 20 units holds 20 in all.
        BattleStack clone = stacks[static_cast<size_t>(target_idx)];
        // Must equal the place the clone takes in stacks, because idx is used as an index
        // everywhere; nothing may be added between here and the push_back.
        clone.idx = static_cast<int>(stacks.size());
        clone.pos = n;
        clone.max_hp = 1;
        clone.top_hp = 1;
        clone.shield_hp = 0;
        clone.skill_uses_left = 0;
        clone.is_clone = true;
        normal_queue.push_back(clone.idx);
        stacks.push_back(std::move(clone));
        break;
      }
    }
  } else if (effect == "SPEED_MINUS_25_TO_50") {
    // Turns equal sp, plus one with the sub-skill: sp 3 gives 3 or 4. The last argument leaves out
    // stacks tagged IMMUNE_SOFT_DEBUFF.
    set_on_list("SLOW", sp + plus("SUB_INF_MASS_SLOW"), true);
  } else if (effect == "SPEED_PLUS_3_TO_5") {
    set_on_list("HASTE", sp + plus("SUB_DIF_MASS_HASTE"), false);
  } else if (effect == "FORCE_MAX_DMG") {
    set_on_list("BLESS", sp + plus("SUB_ALG_MASS_BLESS"), false);
  } else if (effect == "FORCE_MIN_DMG") {
    set_on_list("CURSE", sp, true);
  } else if (effect == "CLEANSE_STATUS") {
    // Clears helpful statuses as well as harmful ones, so BLESS, HASTE and LAW_VEIL are lost too.
    for (int i : affected) stacks[static_cast<size_t>(i)].statuses.clear();
  } else if (effect == "DEF_PLUS_3_TO_6") {
    set_on_list("STONE_SKIN", sp, false);
  } else if (effect == "DEF_MINUS_3_TO_5_STACKABLE") {
    // Hits the chosen target alone, and each cast takes another 4 off, as this is a running sum
    // and not a status with turns.
    if (!soft_immune(target_idx)) stacks[static_cast<size_t>(target_idx)].def_buff -= 4;
  } else if (effect == "MELEE_DMG_TAKEN_MINUS_15_TO_30" || effect == "RANGED_DMG_TAKEN_MINUS_25_TO_50") {
    bool shield_plus = hero->has_sub("SUB_INF_SHIELD_PLUS");
    set_on_list(effect == "MELEE_DMG_TAKEN_MINUS_15_TO_30" ? "SHIELD" : "AIR_SHIELD", sp + (shield_plus ? 1 : 0),
                false);
    // The sub-skill also gives shield points, but only to the caster's own stacks: 40 each at sp
    // 4.
    if (shield_plus)
      for (int i : affected)
        if (stacks[static_cast<size_t>(i)].side == side) _grant_shield(i, 20 + 5 * sp);
  } else if (effect == "DISABLE_RANGED") {
    set_on_list("FORGETFULNESS", sp, true);
  } else if (effect == "ATK_DEF_SPEED_PLUS_2_TO_4") {
    set_on_list("PRAYER", sp, false);
  } else if (effect == "IMMUNE_LV1_LV4_PROTOCOLS") {
    set_on_list("LAW_VEIL", sp, false);
  }
  // Any other effect id is paid for and does nothing.

  _log("CAST:" + std::to_string(side) + ":" + pid + "->" + std::to_string(target_idx));
  // The position is read after the effect, so a teleport reports the cell the stack arrived at.
  emit_cast("CAST", stacks[static_cast<size_t>(target_idx)].pos);
  for (int i : affected)
    if (i != target_idx) emit_cast("PROTOCOL_TARGET", stacks[static_cast<size_t>(i)].pos);
  if (!_check_battle_end()) {
    // A cast that killed the caster side's own active stack (area hit, berserk strike) must not leave a
    // dead stack to act: its turn is lost at once.
    const BattleStack* now = get_active_stack();
    if (now && !now->alive) _advance();
  }
  return true;
}

}  // namespace qdr
