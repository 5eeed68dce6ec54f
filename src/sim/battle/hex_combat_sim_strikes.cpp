// Attacks, single strikes and their factors, damage, healing, shields, knockback, concentration,
// and the stack-state helpers (effective speed and initiative, magic resistance).

#include <algorithm>
#include <cmath>

#include "sim/battle/hex_combat_sim.h"

namespace qdr {

using whole_math::ceil_i64;
using whole_math::floor_i64;
using whole_math::round_i64;

// ---------------------------------------------------------------------------------------------
// Stack state

int64_t HexCombatSim::_stack_total_hp(const BattleStack& s) {
  // The stored count and top_hp of a dead stack are ignored, so a corpse counts as zero in every
  // sum built on this.
  if (!s.alive || s.count <= 0) return 0;
  // All units but the top one are at full health. Ten units of 30 HP with 12 left on the top one
  // give 9 * 30 + 12 = 282.
  return sat_add((s.count - 1) * s.max_hp, s.top_hp);
}

// Reverses _stack_total_hp for a positive total: 282 at 30 HP each gives ten units with 12 on top,
// and exactly 300 gives ten with a full 30. It does not touch alive, so a caller must handle a
// total of zero or less itself, as _apply_damage does.
void HexCombatSim::_set_total_hp(BattleStack& s, int64_t total) {
  // Keeps the division below defined when max_hp is zero.
  int64_t hp = std::max<int64_t>(1, s.max_hp);
  s.count = total / hp + (total % hp != 0 ? 1 : 0);
  s.top_hp = total - (s.count - 1) * hp;
}

bool HexCombatSim::_hero_has_sub(int side, std::string_view sub) const {
  const BattleHeroState* h = _hero(side);
  return h != nullptr && h->has_sub(sub);
}

// The order of steps sets the result. Buffs come before SLOW and are scaled by it, while the aura
// comes after and counts in full. Speed 6 with HASTE is 9, SLOW makes it floor(5.85) = 5, and the
// aura lifts it to 7.
int64_t HexCombatSim::_preview_speed(const BattleStack& s, int64_t round) const {
  int64_t v = s.speed + s.speed_buff;
  if (round == 1 && _hero_has_sub(s.side, "SUB_TAC_R1_SPEED_1")) v += 1;
  if (s.has_status("HASTE")) v += 3;
  if (s.has_status("PRAYER")) v += 2;
  if (s.has_status("SLOW")) v = std::max<int64_t>(1, floor_i64(0.65 * static_cast<double>(v)));
  if (s.tier <= 5) {
    for (const auto& o : stacks)
      if (o.alive && o.side == s.side && o.has_tag(Tag::AURA_T1_T5_SPEED_PLUS_2)) {
        // One carrier is enough; further ones add nothing. A living carrier of tier 5 or lower
        // also finds itself here and gets the bonus.
        v += 2;
        break;
      }
  }
  return std::max<int64_t>(1, v);
}

int64_t HexCombatSim::_eff_speed(const BattleStack& s) const { return _preview_speed(s, round_num); }

// A negative round stands for the current one. The turn order preview passes a later round, so the
// first-round cut below must test the argument and not round_num.
int64_t HexCombatSim::_eff_initiative(const BattleStack& s, int64_t round) const {
  if (round < 0) round = round_num;
  int64_t v = s.initiative;
  if (s.has_status("HASTE")) v += 2;
  if (s.has_status("SLOW")) v = std::max<int64_t>(1, v - 2);
  // Rounding leaves small values alone: 12 becomes 11, but 4 gives 3.6 and stays 4.
  if (sovereign_lv > 0 && s.side == 0 && round == 1) v = std::max<int64_t>(1, round_i64(0.9 * static_cast<double>(v)));
  return std::max<int64_t>(1, v);
}

// Sources do not add up; the largest one wins. A 0.5 tag together with a level 3 hero skill of
// 0.25 still gives 0.5.
double HexCombatSim::_magic_resist(const BattleStack& s) const {
  double r = 0.0;
  bool locked = s.has_status("TECH_LOCKED");
  if (s.has_tag(Tag::MAGIC_RESIST_50)) r = std::max(r, 0.5);
  if (s.has_tag(Tag::MAGIC_RESIST_75)) r = std::max(r, 0.75);
  // TECH_LOCKED silences just the two pluggable tags. The fixed resistance tags and the hero's
  // share still count.
  if (!locked) {
    if (s.has_tag(Tag::PLUGGABLE_MODE_ENHANCED)) r = std::max(r, 0.3);
    else if (s.has_tag(Tag::PLUGGABLE_MODE)) r = std::max(r, 0.2);
  }
  if (const BattleHeroState* h = _hero(s.side)) {
    // The clamp keeps the level inside the four-entry table.
    int64_t lv = std::clamp<int64_t>(h->skill_level("SK_RESISTANCE"), 0, 3);
    static constexpr double BY_LEVEL[] = {0.0, 0.1, 0.18, 0.25};
    r = std::max(r, BY_LEVEL[lv]);
    // The world perk counts here only while the arena perk is empty.
    if (h->arena_perk == "ARMY_MAGIC_RESIST_15_START_BLESS" ||
        (h->arena_perk.empty() && h->world_perk == "SPEC_T7_ARBITER_BLESS"))
      r = std::max(r, 0.15);
  }
  return r;
}

double HexCombatSim::_protocol_resist_factor(int caster_side, const BattleStack& target) const {
  double r = _magic_resist(target);
  if (target.side != caster_side && _hero_has_sub(caster_side, "SUB_SOR_PIERCE_RES")) r *= 0.5;
  return 1.0 - r;
}

int64_t HexCombatSim::_guard_damage(const BattleStack& s, int64_t dmg) const {
  // Only a real hit is cut; nothing stays nothing.
  if (dmg <= 0) return dmg;
  // Rounding and the floor of 1 keep a real hit real: 10 becomes 9, while 1 stays 1.
  if (sovereign_lv >= 12 && s.side == 1 && s.unit_id == "NEU_T7_LEVIATHAN")
    return std::max<int64_t>(1, round_i64(0.9 * static_cast<double>(dmg)));
  return dmg;
}

// Decides whether a stack is big enough to feed its side's concentration. It uses the starting
// count, so losses during the battle do not change the answer.
bool HexCombatSim::_stack_can_charge_concentration(const BattleStack& s) const {
  if (s.tier >= 6) return true;
  if (!_valid_side(s.side)) return false;
  // Below tier 6 a stack must hold at least 8% of its side's starting power. With 10000 at the
  // start, 20 units of cost_cap 40 reach the needed 800.
  return static_cast<double>(s.initial_count) * static_cast<double>(s.cost_cap) >=
         0.08 * initial_power[static_cast<size_t>(s.side)];
}

// Points turn into bars and the remainder carries over, so a gain of one point more than
// POINTS_PER_BAR on an empty meter gives one bar and leaves one point.
void HexCombatSim::_add_concentration(int side, int64_t points) {
  if (!_valid_side(side) || points <= 0) return;
  size_t i = static_cast<size_t>(side);
  if (conc_bars[i] >= MAX_CONCENTRATION_BARS) return;
  conc_points[i] = sat_add(conc_points[i], points);
  while (conc_points[i] >= POINTS_PER_BAR && conc_bars[i] < MAX_CONCENTRATION_BARS) {
    conc_points[i] -= POINTS_PER_BAR;
    conc_bars[i] += 1;
  }
  // At the bar limit the remainder is dropped, and the early return above ignores later gains, so
  // no points pile up behind a full meter.
  if (conc_bars[i] >= MAX_CONCENTRATION_BARS) conc_points[i] = 0;
}

// ---------------------------------------------------------------------------------------------
// Damage, healing, shields, knockback

void HexCombatSim::_apply_damage(int stack_idx, int64_t dmg, bool /*magic*/) {
  if (!_valid_stack(stack_idx)) return;
  BattleStack& s = stacks[static_cast<size_t>(stack_idx)];
  if (!s.alive || dmg <= 0) return;
  // The cut comes first so that the event, the shield and the health loss below all work with the
  // same number.
  int64_t d = _guard_damage(s, dmg);
  CombatEvent hit;
  hit.type = "HIT";
  hit.to = s.pos;
  hit.idx = s.idx;
  // The event shows the hit before the shield takes its part.
  hit.dmg = d;
  _emit(hit);
  // Being hit costs the wait bonus and wakes a blinded stack, even when the shield then absorbs
  // the whole hit.
  s.wait_overclock_ready = false;
  s.statuses.erase("BLIND");
  // The shield pays first: 30 shield against a hit of 50 breaks and passes 20 on to health.
  int64_t absorbed = std::min(s.shield_hp, d);
  if (absorbed > 0) {
    s.shield_hp -= absorbed;
    if (s.shield_hp == 0) {
      CombatEvent br;
      br.type = "SHIELD_BREAK";
      br.to = s.pos;
      _emit(br);
    }
  } else {
    // Without this reset a negative shield value would raise the damage passed on.
    absorbed = 0;
  }
  int64_t rest = d - absorbed;
  if (rest > 0) {
    // Losing health charges concentration at most once per round. The flag is spent even if the
    // stack proves too small to charge, and _build_round_queue clears it. A fully absorbed hit
    // does not spend it.
    if (!s.dmg_conc_this_round) {
      s.dmg_conc_this_round = true;
      if (_stack_can_charge_concentration(s)) _add_concentration(s.side, 1);
    }
    int64_t total = _stack_total_hp(s) - rest;
    if (total <= 0) {
      // A stack with this tag survives its first lethal hit, and the damage beyond its last health
      // point is dropped. It returns with full top health and no DEFEAT event.
      if (s.has_tag(Tag::FIRST_DEATH_KEEP_15PCT_COUNTER) && !s.failover_used) {
        s.failover_used = true;
        // The share is taken from the starting count and rounded up: a stack that began with 10
        // returns with 2, even if just one was left before the hit.
        s.count = std::max<int64_t>(1, ceil_i64(0.15 * static_cast<double>(s.initial_count)));
        s.top_hp = s.max_hp;
        // This method does not know who struck, so it only raises the flag. _resolve_single_strike
        // reads it and sends the counter.
        s.pending_failover_counter = true;
      } else {
        // Clones count for nothing after the battle, so their death earns no experience.
        if (_valid_side(s.side) && !s.is_clone)
          dead_units_log[static_cast<size_t>(s.side)].push_back(
              DeadUnitRecord{s.unit_id, s.tier, s.initial_count, s.tags});
        s.count = 0;
        s.top_hp = 0;
        // Must be set before the healing loop and the awakening check below, since both skip or
        // zero a stack by its alive flag.
        s.alive = false;
        CombatEvent def;
        def.type = "DEFEAT";
        def.to = s.pos;
        def.unit_id = s.unit_id;
        def.side = s.side;
        _emit(def);
        // With both tags the larger share applies; they are not added.
        double share = s.has_tag(Tag::ON_DEATH_HEAL_ADJ_20) ? 0.2 : (s.has_tag(Tag::ON_DEATH_HEAL_ADJ_15) ? 0.15 : 0.0);
        if (share > 0.0) {
          Cell at = s.pos;
          int side = s.side;
          for (size_t k = 0; k < stacks.size(); ++k) {
            const BattleStack& o = stacks[k];
            if (!o.alive || o.side != side || HexGrid::hex_distance(o.pos, at) != 1) continue;
            // Each neighbour is healed by a share of its own starting health, not that of the
            // fallen stack: 20 units of 30 HP at 0.2 give 120. The floor is 10, and _heal_stack
            // still caps the result.
            int64_t amount = std::max<int64_t>(
                10, floor_i64(share * static_cast<double>(o.initial_count) * static_cast<double>(o.max_hp)));
            _heal_stack(static_cast<int>(k), amount);
          }
        }
      }
    } else {
      // The total is above zero here, as _set_total_hp needs.
      _set_total_hp(s, total);
    }
  }
  // The boss wakes when its side falls below two fifths of its start.
  BattleStack& t = stacks[static_cast<size_t>(stack_idx)];
  // awakened_round doubles as the "not yet" mark, so this fires once. It stands after all damage,
  // so a stack brought back by its failover already counts with its new health.
  if (sovereign_lv >= 20 && awakened_round == 0 && t.side == 1) {
    double sum = 0.0;
    for (const auto& o : stacks)
      if (o.side == 1 && !o.is_clone) sum += static_cast<double>(_stack_total_hp(o));
    // Comparing products avoids a division by a zero start. The test is strict: from 1000, a sum
    // of 400 does not wake the boss and 399 does.
    if (5.0 * sum < 2.0 * static_cast<double>(sovereign_start_hp)) {
      awakened_round = round_num;
      _log("AWAKEN");
    }
  }
}

void HexCombatSim::_heal_stack(int stack_idx, int64_t amount) {
  if (!_valid_stack(stack_idx) || amount <= 0) return;
  BattleStack& s = stacks[static_cast<size_t>(stack_idx)];
  // Healing can bring back fallen units of a living stack but does not revive a dead one.
  if (!s.alive) return;
  int64_t old_total = _stack_total_hp(s);
  // The ceiling is the full starting stack. Of 10 units with 30 HP, 6 remain with 10 on top, 160
  // in all; healing 100 gives 260, which is 9 units with 20 on top.
  int64_t cap = s.initial_count * s.max_hp;
  int64_t total = std::min(cap, sat_add(old_total, amount));
  // Also protects a stack already above the ceiling, which the min would otherwise cut down.
  if (total <= old_total) return;
  CombatEvent ev;
  ev.type = "HEAL";
  ev.to = s.pos;
  // Reports the health really gained, which can be less than the amount asked for.
  ev.amount = total - old_total;
  _emit(ev);
  _set_total_hp(s, total);
}

void HexCombatSim::_grant_shield(int stack_idx, int64_t amount) {
  if (!_valid_stack(stack_idx) || amount <= 0) return;
  BattleStack& s = stacks[static_cast<size_t>(stack_idx)];
  // Shields add up with no ceiling here. There is no alive test either, so a caller that cares
  // must make it, as the siphon does.
  s.shield_hp = sat_add(s.shield_hp, amount);
  CombatEvent ev;
  ev.type = "SHIELD_GAIN";
  ev.to = s.pos;
  _emit(ev);
}

// Pushes a living stack one cell to a free neighbour that lies farther from the pusher.
void HexCombatSim::_try_knockback(Cell pusher, int stack_idx) {
  if (!_valid_stack(stack_idx)) return;
  BattleStack& t = stacks[static_cast<size_t>(stack_idx)];
  if (!t.alive) return;
  OccupiedMap occ = get_occupied_map();
  Cell best = t.pos;
  int best_d = HexGrid::hex_distance(pusher, t.pos);
  for (Cell n : HexGrid::neighbors_of(t.pos)) {
    if (occ.has(n) || obstacles.has(n)) continue;
    int d = HexGrid::hex_distance(pusher, n);
    // The strict test keeps the first of several equally far cells, so the order of neighbors_of
    // decides ties and must not differ between peers.
    if (d > best_d) {
      best = n;
      best_d = d;
    }
  }
  // With no free cell farther away the stack stays put and no event is sent.
  if (best == t.pos) return;
  CombatEvent ev;
  ev.type = "PUSH";
  ev.from = t.pos;
  ev.to = best;
  ev.idx = t.idx;
  _emit(ev);
  t.pos = best;
}

// ---------------------------------------------------------------------------------------------
// Strikes

namespace {

// Engaged means a living enemy on a neighbouring cell, the same test as is_engaged_in_melee.
bool engaged_at(const std::vector<BattleStack>& stacks, const BattleStack& s) {
  for (const auto& o : stacks)
    if (o.alive && o.side != s.side && HexGrid::hex_distance(o.pos, s.pos) == 1) return true;
  return false;
}

}  // namespace

// Decided from the current position. An enemy alongside forces a shooter into melee unless its
// hero has the sub-skill; FORGETFULNESS rules out shooting in either case.
bool HexCombatSim::uses_ranged_attack(const BattleStack& s) const {
  if (!s.ranged || s.has_status("FORGETFULNESS")) return false;
  return !engaged_at(stacks, s) || _hero_has_sub(s.side, "SUB_ARC_NO_PENALTY");
}

int HexCombatSim::_strike_count(const BattleStack& s, bool ranged) const {
  if (ranged) return (s.has_tag(Tag::DOUBLE_SHOT) || _hero_has_sub(s.side, "SUB_ART_DOUBLE_SHOT")) ? 2 : 1;
  return s.has_tag(Tag::DOUBLE_MELEE) ? 2 : 1;
}

// Uses the defender's real first-strike flag. The longer overload lets a caller ask for the
// factors with that flag assumed either way.
StrikeFactors HexCombatSim::_strike_multiplier(const BattleStack& att, const BattleStack& def, bool ranged,
                                               int64_t moved, double extra) const {
  return _strike_multiplier(att, def, ranged, moved, extra, def.first_strike_received);
}

// Draws no random numbers and changes no stack, so it can serve an estimate as well as a real
// strike. It returns the attack-against-defence factor and the product of the special factors
// separately.
StrikeFactors HexCombatSim::_strike_multiplier(const BattleStack& att, const BattleStack& def, bool ranged,
                                               int64_t moved, double extra, bool def_struck_before) const {
  // A side without a hero falls back to this default one, so the code below needs no null tests.
  static const BattleHeroState NO_HERO{};
  const BattleHeroState& ha = _hero(att.side) ? *_hero(att.side) : NO_HERO;
  const BattleHeroState& hd = _hero(def.side) ? *_hero(def.side) : NO_HERO;
  const bool locked = att.has_status("TECH_LOCKED");
  auto fl = [](double v) { return floor_i64(v); };

  int64_t A = sat_add(sat_add(att.atk, att.atk_buff), ha.atk);
  int64_t D = sat_add(sat_add(def.def, def.def_buff), hd.def);
  // Attack aura of an adjacent enemy.
  for (const auto& o : stacks) {
    if (!o.alive || o.side == att.side || o.has_status("TECH_LOCKED") || !o.has_tag(Tag::ADJ_ENEMY_ATK_MINUS_20))
      continue;
    if (HexGrid::hex_distance(o.pos, att.pos) != 1) continue;
    // The cut covers base, buff and hero attack, but not PRAYER, which is added later: 16 drops to
    // 12, then rises to 15. The break means several carriers weaken the striker once.
    A = fl(0.8 * static_cast<double>(A));
    break;
  }
  if (def.has_status("STONE_SKIN")) D += 4;
  if (att.has_status("PRAYER")) A += 3;
  if (def.has_status("PRAYER")) D += 3;
  // Defence cuts; they never help a negative defence.
  if (!locked && D > 0) {
    // The first match wins and the order runs from strongest to weakest, so the wait bonus pierces
    // defence only when none of the tags applies.
    if (att.has_tag(Tag::IGNORE_DEF_50)) D = fl(0.5 * static_cast<double>(D));
    else if (att.has_tag(Tag::IGNORE_DEF_40)) D = fl(0.6 * static_cast<double>(D));
    else if (att.has_tag(Tag::PLUGGABLE_MODE_ENHANCED)) D = fl(0.7 * static_cast<double>(D));
    else if (att.has_tag(Tag::PLUGGABLE_MODE)) D = fl(0.75 * static_cast<double>(D));
    else if (att.wait_overclock_ready) D = fl(0.8 * static_cast<double>(D));
  }
  // Separate from the chain above, so it stacks with it and works under TECH_LOCKED: defence 20
  // halved to 10 becomes 9.
  if (ha.has_sub("SUB_OFF_PIERCE_10") && D > 0) D = fl(0.9 * static_cast<double>(D));
  double delta = static_cast<double>(A) - static_cast<double>(D);
  StrikeFactors f;
  // Each point of advantage adds 5%, up to a factor of 4 at 60 points; each point behind costs
  // 2.5%, down to 0.3 at 28 points. So 15 against 5 gives 1.5, and 5 against 15 gives 0.75.
  f.ad = delta >= 0 ? 1.0 + std::min(3.0, 0.05 * delta) : std::max(0.3, 1.0 + 0.025 * delta);

  // The factors multiply in a fixed order. Reordering them can shift the last bits of the product
  // and so the floored damage.
  double s = extra;
  const bool wait_perk =
      ha.arena_perk == "GUARANTEED_T4_REASONER_WAIT_BOOST" || ha.world_perk == "SPEC_T4_REASONER_WAIT_BOOST";
  // The perk raises this factor and also triggers the next one for tier 4, so such a stack strikes
  // at 1.45 * 1.2 = 1.74 after waiting.
  if (!locked && att.wait_overclock_ready) s *= wait_perk ? 1.45 : 1.25;  // 1
  if (!locked && att.tier == 4 && wait_perk) s *= 1.2;                       // 2
  if (!locked && att.tier == 5 &&
      (ha.arena_perk == "GUARANTEED_T5_EUV_DMG_PLUS_15" || ha.world_perk == "SPEC_T5_EUV_ARTILLERY"))
    s *= 1.15;  // 3
  if (!locked && att.tier == 2 && ha.arena_perk.empty() && ha.world_perk == "SPEC_T2_SNIPER_REDTEAM_DISCOUNT")
    s *= 1.15;  // 4
  // The bonus peaks at 7 hexes. A stack that struck without walking has moved 0, and so has a
  // counter-strike.
  if (!locked && att.has_tag(Tag::CHARGE_5PCT_PER_HEX) && moved > 0)
    s *= 1.0 + std::min(0.35, 0.05 * static_cast<double>(moved));  // 5
  const bool marked = def.has_status("VIOLATION");
  if (!locked && att.has_tag(Tag::BONUS_30_VS_HIGH_OR_MARKED) && (def.tier >= 6 || marked)) s *= 1.3;  // 6
  if (!locked && att.has_tag(Tag::BONUS_25_VS_MARKED_OR_BUFFED) &&
      (marked || def.has_status("BLESS") || def.has_status("HASTE")))
    s *= 1.25;                                                                // 7
  // On a marked target factors 6, 7 and 8 can all apply, for 1.3 * 1.25 * 1.15, or about 1.87.
  if (!locked && marked && ha.faction_id == "SAFETY_GOVERNANCE") s *= 1.15;  // 8
  if (!locked && ranged && att.has_tag(Tag::MOVE_AND_SHOOT) && !engaged_at(stacks, att)) s *= 1.1;  // 9
  if (ranged) {
    int64_t archery = std::clamp<int64_t>(ha.skill_level("SK_ARCHERY"), 0, 3);
    if (archery >= 1) s *= 1.0 + 0.1 * static_cast<double>(archery);  // 10
    bool exempt = (att.has_tag(Tag::NO_RANGE_PENALTY) && !locked) || ha.has_sub("SUB_ARC_NO_PENALTY") ||
                  ha.arena_perk == "RANGED_NO_PENALTY_INIT_PLUS_1" ||
                  (ha.arena_perk.empty() && ha.world_perk == "PATHFINDING_T2_NO_RANGE_PENALTY");
    // Exactly 8 hexes is still full strength; the penalty starts at 9.
    if (HexGrid::hex_distance(att.pos, def.pos) > 8 && !exempt) s *= 0.75;  // 11
  } else if (att.ranged) {
    // A shooter in melee deals half damage. This covers its ordinary retaliation too, which
    // act_attack resolves as a melee strike.
    bool exempt = (att.has_tag(Tag::NO_MELEE_PENALTY) && !locked) || ha.has_sub("SUB_ARC_NO_PENALTY");
    if (!exempt) s *= 0.5;  // 12
  }
  if (ranged && ha.has_sub("SUB_ARC_MARK_BONUS") && marked) s *= 1.2;                       // 13
  if (ranged && hd.has_sub("SUB_ARM_RANGED_SHIELD")) s *= 0.85;                             // 14
  // In a double strike just the first blow is softened, because _resolve_single_strike sets the
  // flag after computing its factors.
  if (hd.has_sub("SUB_ARM_FIRST_HIT_25") && !def_struck_before) s *= 0.75;                 // 15
  if (ranged && def.has_tag(Tag::RANGED_DMG_TAKEN_MINUS_25)) s *= 0.75;                     // 16
  if (ranged && def.has_status("AIR_SHIELD")) s *= 0.7;                                     // 17
  if (!ranged && def.has_status("SHIELD")) s *= 0.8;                                        // 18
  // The cut applied here is 3.5%.
  if (hd.arena_perk == "ARMY_DAMAGE_TAKEN_MINUS_10") s *= 0.965;                            // 19
  if (arena_sudden_death_round > 0 && round_num >= arena_sudden_death_round) s *= _sudden_death_factor();  // 20
  // The bonus lasts two rounds: a boss that wakes in round 7 has it in rounds 7 and 8.
  if (awakened_round > 0 && round_num < awakened_round + 2 && att.side == 1) s *= 1.2;      // 21
  f.special = s;
  return f;
}

StrikeResult HexCombatSim::_resolve_single_strike(int ai, int di, bool ranged, int64_t moved, bool counter,
                                                  double extra) {
  StrikeResult res;
  // An invalid index or a dead stack yields the default result, and nothing is drawn.
  if (!_valid_stack(ai) || !_valid_stack(di)) return res;
  // No stack is appended during a strike, so these references stay valid.
  BattleStack& att = stacks[static_cast<size_t>(ai)];
  BattleStack& def = stacks[static_cast<size_t>(di)];
  // Nothing strikes or is struck once dead (and nothing is drawn for it).
  if (!att.alive || !def.alive) return res;
  const BattleHeroState* ha = _hero(att.side);
  const bool locked = att.has_status("TECH_LOCKED");

  // 1-2. Luck, never for a counter-strike.
  double p = std::min(0.3, static_cast<double>(ha ? ha->luck : 1) * 0.0833 +
                               ((att.has_tag(Tag::VERIFIABLE_CRIT) && !locked) ? 0.05 : 0.0));
  // Drawn for each normal strike, whatever the chance is. Peers stay in step only if luck is drawn
  // before the damage roll and counters skip it. With luck 2 the chance is 0.1666, the tag lifts
  // it to 0.2166, and 0.3 is the cap.
  if (!counter) res.luck = rng.randf() < p;
  double luck_factor = res.luck ? ((ha && ha->has_sub("SUB_OFF_CRIT_DMG")) ? 2.5 : 2.0) : 1.0;
  // The roll is always drawn.
  int64_t roll = rng.randi_range(att.dmg_min, att.dmg_max);
  // BLESS beats CURSE when a stack has both. The roll is replaced after the draw so that statuses
  // do not shift the random sequence.
  if (att.has_status("BLESS")) roll = att.dmg_max;
  else if (att.has_status("CURSE")) roll = att.dmg_min;
  StrikeFactors f = _strike_multiplier(att, def, ranged, moved, extra);
  // Ten units rolling 3 with an attack factor of 1.5, no specials and luck deal 10 * 3 * 1.5 * 2 =
  // 90.
  double raw = static_cast<double>(att.count) * static_cast<double>(roll) * f.ad * f.special * luck_factor;
  int64_t dmg = std::max<int64_t>(1, floor_i64(raw));
  res.dmg = dmg;
  if (counter) {
    CombatEvent ev;
    ev.type = "COUNTER";
    ev.from = att.pos;
    ev.to = def.pos;
    ev.idx = att.idx;
    _emit(ev);
  }
  // Must come after _strike_multiplier, which reads the flag for the first-hit reduction.
  def.first_strike_received = true;
  _apply_damage(di, dmg);
  // Reflection of melee strikes.
  if (!ranged && att.alive) {
    const BattleHeroState* hd = _hero(def.side);
    // Reflection uses the computed damage, before shields, and happens even if the defender has
    // just died. It goes through _apply_damage and not through a strike, so it cannot be reflected
    // back.
    double share = (hd && hd->has_sub("SUB_RES_REFLECT_20")) ? 0.2 : (def.has_tag(Tag::REFLECT_MELEE_15) ? 0.15 : 0.0);
    if (share > 0.0) _apply_damage(ai, std::max<int64_t>(1, floor_i64(static_cast<double>(dmg) * share)));
  }
  // On-hit effects of the striker's tags.
  if (!locked) {
    // All shares below come from the computed damage, even where a shield took it or the target
    // had less health left. Splash is at least 1: 22% of 100 is 22, and 22% of 2 is 1.
    auto side_damage = [&](double share) { return std::max<int64_t>(1, floor_i64(static_cast<double>(dmg) * share)); };
    // The alive test is needed because reflection may have just killed the striker.
    if (att.has_tag(Tag::SHIELD_20_FINE_SIPHON) && att.alive) _grant_shield(ai, floor_i64(0.2 * static_cast<double>(dmg)));
    // The push comes before the splashes, so their distances are measured from the defender's new
    // cell.
    if (att.has_tag(Tag::KNOCKBACK_LINE_2HEX) && !ranged && def.alive) _try_knockback(att.pos, di);
    if (att.has_tag(Tag::CHAIN_SPLASH_2HEX)) {
      int hit = 0;
      // Picks the first two matching stacks in stack order, not the two nearest.
      for (size_t k = 0; k < stacks.size() && hit < 2; ++k) {
        const BattleStack& o = stacks[k];
        if (static_cast<int>(k) == di || !o.alive || o.side != def.side) continue;
        if (HexGrid::hex_distance(o.pos, def.pos) > 2) continue;
        _apply_damage(static_cast<int>(k), side_damage(0.22));
        ++hit;
      }
    }
    if (att.has_tag(Tag::CLEAVE_ADJ_6HEX) && !ranged) {
      for (size_t k = 0; k < stacks.size(); ++k) {
        const BattleStack& o = stacks[k];
        if (static_cast<int>(k) == di || !o.alive || o.side != def.side) continue;
        // The cleave is measured from the striker, unlike the two splashes, which are measured
        // from the target.
        if (HexGrid::hex_distance(o.pos, att.pos) != 1) continue;
        _apply_damage(static_cast<int>(k), side_damage(0.35));
      }
    }
    if (att.has_tag(Tag::PIERCE_LINE_2HEX) && ranged) {
      for (size_t k = 0; k < stacks.size(); ++k) {
        const BattleStack& o = stacks[k];
        if (static_cast<int>(k) == di || !o.alive || o.side != def.side) continue;
        // Any other stack of that side within two hexes of the target qualifies, in whatever
        // direction; the first in stack order takes the hit.
        if (HexGrid::hex_distance(o.pos, def.pos) > 2) continue;
        _apply_damage(static_cast<int>(k), side_damage(0.45));
        break;
      }
    }
    // A defender brought back by its failover counts as alive here, so it takes these effects and
    // gives no kill reward.
    if (def.alive) {
      if (att.has_tag(Tag::MARK_VIOLATION_15)) def.statuses.set("VIOLATION", 3);
      if (att.has_tag(Tag::SLOW_ON_HIT_35)) {
        // Drawn whenever the tag is present, also against an immune defender.
        double r = rng.randf();
        if (r < 0.35 && !def.has_tag(Tag::IMMUNE_SOFT_DEBUFF)) def.statuses.set("SLOW", 2);
      }
      if (att.has_tag(Tag::DISPEL_1_BUFF_ON_HIT)) {
        // Removes the first buff found in this order: with HASTE and SHIELD present, HASTE goes.
        for (std::string_view buff : {"BLESS", "HASTE", "STONE_SKIN", "SHIELD", "PRAYER"})
          if (def.statuses.erase(buff)) break;
      }
      if (att.has_tag(Tag::BLIND_ON_HIT_30)) {
        // Drawn before the test, so the random sequence does not depend on whether the blindness
        // takes hold.
        double r = rng.randf();
        if (r < 0.3) _apply_hard_cc(di, "BLIND", 1);
      }
      if (att.has_tag(Tag::LIFE_DRAIN_28_NON_MECH) && !def.mechanical)
        _heal_stack(ai, floor_i64(0.28 * static_cast<double>(dmg)));
      // The status blocks a second theft until _tick_statuses removes it and clears the bonus. The
      // defender keeps its attack; the striker's buff is overwritten with a fifth of the
      // defender's base value, so 30 gives 6.
      if (att.has_tag(Tag::STEAL_ATK_20_HIGH_TIER) && def.tier >= 5 && !att.has_status("ATK_STEAL")) {
        att.atk_buff = std::max<int64_t>(1, floor_i64(0.2 * static_cast<double>(def.atk)));
        att.statuses.set("ATK_STEAL", 2);
      }
      if (att.has_tag(Tag::DRAIN_HERO_TOKENS_10)) {
        if (BattleHeroState* hd = _hero(def.side)) hd->tokens = std::max<int64_t>(0, hd->tokens - 10);
      }
    } else if (_valid_side(att.side)) {
      size_t side = static_cast<size_t>(att.side);
      // The two rewards add up: a striker with both tags gains 600 for killing a tier 5 stack.
      if (att.has_tag(Tag::API_BOUNTY_ON_HIGH_TIER) && def.tier >= 5)
        post_battle_bounty_cap[side] = sat_add(post_battle_bounty_cap[side], 350);
      if (att.has_tag(Tag::POST_BATTLE_CAP_BONUS)) post_battle_bounty_cap[side] = sat_add(post_battle_bounty_cap[side], 250);
    }
  }
  // The failover's counter-strike.
  if (def.pending_failover_counter) {
    // Cleared before the nested strike and also when no counter can follow. The nested call is
    // itself a counter, so the exchange stops there. It does not use up a retaliation.
    def.pending_failover_counter = false;
    if (att.alive && def.alive && !counter) _resolve_single_strike(di, ai, def.ranged, 0, true);
  }
  return res;
}

bool HexCombatSim::act_attack(int target_idx, Cell approach) {
  BattleStack* a = get_active_stack();
  if (finished || a == nullptr || !_valid_stack(target_idx)) return false;
  // The index is kept because _resolve_single_strike and the event need it rather than the
  // pointer.
  const int ai = a->idx;
  BattleStack& t = stacks[static_cast<size_t>(target_idx)];
  if (!t.alive || t.side == a->side) return false;
  // Fixed before any walking, so one attack is melee or ranged throughout.
  const bool ranged = uses_ranged_attack(*a);
  int64_t moved = 0;
  if (!ranged && HexGrid::hex_distance(a->pos, t.pos) > 1) {
    // Each refusal comes before the first change, so a false result leaves the battle as it was.
    // The approach cell is ignored when the stack shoots or already stands next to the target.
    if (approach.c < 0 || !HexGrid::is_valid(approach) || HexGrid::hex_distance(approach, t.pos) != 1) return false;
    BoardReach reach;
    _fill_stack_reach(*a, reach);
    if (!reach.has(approach)) return false;
    // Feeds the charge bonus of each strike in this attack.
    moved = reach.steps_at(approach);
    CombatEvent ev;
    ev.type = "MOVE";
    ev.from = a->pos;
    ev.to = approach;
    ev.idx = ai;
    _emit(ev);
    a->pos = approach;
  }
  BattleStack& att = stacks[static_cast<size_t>(ai)];
  const int strikes = _strike_count(att, ranged);
  int64_t total = 0;
  bool any_luck = false, killed = false;
  for (int k = 0; k < strikes; ++k) {
    // Reflection or a failover counter can kill the attacker between strikes, so both sides are
    // tested.
    if (!att.alive || !t.alive) break;
    StrikeResult r = _resolve_single_strike(ai, target_idx, ranged, moved);
    total = sat_add(total, r.dmg);
    any_luck = any_luck || r.luck;
    if (!t.alive) killed = true;
  }
  // One retaliation, after all strikes.
  if (!ranged && att.alive && t.alive && t.retaliations_left > 0 && !att.has_tag(Tag::NO_RETALIATION) &&
      !is_incapacitated(t)) {
    // Spent before the blow. The counter flag means it draws no luck and cannot set off a failover
    // counter.
    t.retaliations_left -= 1;
    _resolve_single_strike(target_idx, ai, false, 0, true);
  }
  // Attack concentration (no alive test).
  if (!active_from_extra_or_wait && !att.atk_conc_this_round) {
    // Attacks from an extra or waited action give no charge and leave the flag unspent. For others
    // it is spent even if the stack is too small.
    att.atk_conc_this_round = true;
    if (_stack_can_charge_concentration(att)) _add_concentration(att.side, 1);
  }
  // Extra action.
  if (att.alive && !att.extra_used_this_round) {
    int64_t m = _stack_morale(att);
    bool morale_ok = false;
    if (m > 0) {
      // Drawn only for positive morale. Each point gives 4%, and as _stack_morale stops at 3 the
      // chance tops out at 12%.
      double r = rng.randf();
      morale_ok = r < std::min(0.18, 0.04 * static_cast<double>(m));
    }
    if ((killed && att.has_tag(Tag::EXTRA_ACTION_ON_KILL_ONCE)) ||
        (any_luck && att.has_tag(Tag::EXTRA_ACTION_ON_LUCK_ONCE)) || morale_ok) {
      // Limits a stack to one extra action per round. _advance serves this queue first, so it acts
      // again before anyone else in the normal order.
      att.extra_used_this_round = true;
      extra_queue.push_back(ai);
    }
  }
  // 9-10.
  att.wait_overclock_ready = false;
  _log("ATK:" + std::to_string(ai) + "->" + std::to_string(target_idx) + ":DMG=" + std::to_string(total));
  CombatEvent ev;
  ev.type = "ATTACK";
  ev.from = att.pos;
  ev.to = t.pos;
  ev.dmg = total;
  ev.luck = any_luck;
  ev.ranged = ranged;
  ev.idx = ai;
  _emit(ev);
  // Ticked after the strikes, so a status in its last turn still counted for them. One the
  // attacker gained during this attack loses a turn at once.
  _tick_statuses(ai);
  // Must be last: it picks the next actor and may start a new round.
  _advance();
  return true;
}

}  // namespace qdr
