// Attack previews: the strike formula at the two ends of the damage range, on light copies of the
// struck stack; the battle is never changed (no record, event, log line or draw).

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "sim/battle/hex_combat_sim.h"

namespace qdr {

using whole_math::floor_i64;

// Reads the defender's live first_strike_received, so the range holds for the very next strike
// only. preview_attack_outcome carries that flag forward itself, on its copies.
std::pair<int64_t, int64_t> HexCombatSim::preview_first_strike(const BattleStack& att, const BattleStack& def,
                                                               int64_t moved) const {
  return _preview_strike_range(att, def, uses_ranged_attack(att), moved, def.first_strike_received);
}

// Both ends share one set of factors, so only the roll differs: 10 attackers with damage 2 to 3,
// f.ad 1.5 and f.special 1 give 30 and 45. Guard and shield are not taken off yet.
std::pair<int64_t, int64_t> HexCombatSim::_preview_strike_range(const BattleStack& att, const BattleStack& def,
                                                                bool ranged, int64_t moved,
                                                                bool def_struck_before) const {
  StrikeFactors f = _strike_multiplier(att, def, ranged, moved, 1.0, def_struck_before);
  int64_t low = att.dmg_min, high = att.dmg_max;
  // BLESS is tested first and so wins when both statuses are present; either one narrows the range
  // to a single value.
  if (att.has_status("BLESS")) low = high;
  else if (att.has_status("CURSE")) high = low;
  auto dmg = [&](int64_t roll) {
    return std::max<int64_t>(1, floor_i64(static_cast<double>(att.count) * static_cast<double>(roll) * f.ad * f.special));
  };
  return {dmg(low), dmg(high)};
}

// The light copy changes as _apply_damage changes the stack (BLIND also ends there, but no preview reads it).
void HexCombatSim::_preview_apply_damage(const BattleStack& s, PreviewHealth& c, int64_t dmg) const {
  if (dmg <= 0 || !c.alive) return;
  // Guard comes off before the shield, so the shield pays only for what the guard let through.
  int64_t d = _guard_damage(s, dmg);
  // Set before the shield is worked out, because a strike the shield swallows whole still counts
  // as the first one.
  c.first_strike_received = true;
  int64_t absorbed = std::max<int64_t>(0, std::min(c.shield_hp, d));
  c.shield_hp -= absorbed;
  int64_t rest = d - absorbed;
  if (rest <= 0) return;
  const int64_t hp = std::max<int64_t>(1, s.max_hp);
  // Hit points of the whole stack: every unit but the top one is full. With count 5, max_hp 10 and
  // top_hp 4 that is 44.
  const int64_t before = c.count <= 0 ? 0 : sat_add((c.count - 1) * s.max_hp, c.top_hp);
  int64_t total = before - rest;
  if (total <= 0) {
    // The failover works once per copy and drops the leftover damage. An initial_count of 30 gives
    // 4.5, rounded up to 5 full units.
    if (s.has_tag(Tag::FIRST_DEATH_KEEP_15PCT_COUNTER) && !c.failover_used) {
      c.failover_used = true;
      c.count = std::max<int64_t>(1, cut_to_int64(std::ceil(0.15 * static_cast<double>(s.initial_count))));
      c.top_hp = s.max_hp;
    } else {
      c.count = 0;
      c.top_hp = 0;
      c.alive = false;
    }
  } else {
    // As _set_total_hp.
    c.count = total / hp + (total % hp != 0 ? 1 : 0);
    // The count was rounded up, so the top unit holds the remainder: 14 points at 10 each are 2
    // units with top_hp 4, while 20 points are 2 units with top_hp 10.
    c.top_hp = total - (c.count - 1) * hp;
  }
}

int64_t HexCombatSim::_preview_kills_for_damage(const BattleStack& s, int64_t dmg) const {
  if (dmg <= 0 || !s.alive) return 0;
  PreviewHealth copy = PreviewHealth::of(s);
  _preview_apply_damage(s, copy, dmg);
  // A failover can bring back more units than stood before, which would make the difference
  // negative; such a strike counts as no kills.
  return std::max<int64_t>(0, s.count - copy.count);
}

AttackPreview HexCombatSim::preview_attack_outcome(const BattleStack& att, const BattleStack& def,
                                                   int64_t moved) const {
  AttackPreview p;
  const bool ranged = uses_ranged_attack(att);
  p.strikes = _strike_count(att, ranged);
  // The strike factors differ only by whether the defender was struck before: each is worked out once.
  std::array<std::optional<std::pair<int64_t, int64_t>>, 2> range_by_struck;
  auto strike_range = [&](bool struck_before) {
    auto& r = range_by_struck[struck_before ? 1 : 0];
    if (!r) r = _preview_strike_range(att, def, ranged, moved, struck_before);
    return *r;
  };
  // Two separate fights run side by side, one taking the lowest damage at each strike and one the
  // highest, so they may lose the defender at different strikes.
  PreviewHealth low = PreviewHealth::of(def), high = low;
  const int64_t count0 = def.count;
  int64_t low_total = 0, high_total = 0;
  for (int k = 0; k < p.strikes; ++k) {
    if (low.alive) {
      int64_t d = strike_range(low.first_strike_received).first;
      // The total takes the guarded figure, but the copy gets the raw one, since
      // _preview_apply_damage applies the guard itself.
      low_total = sat_add(low_total, _guard_damage(def, d));
      _preview_apply_damage(def, low, d);
    }
    if (high.alive) {
      int64_t d = strike_range(high.first_strike_received).second;
      high_total = sat_add(high_total, _guard_damage(def, d));
      _preview_apply_damage(def, high, d);
    }
  }
  // The low run can end with the larger total, because a dead copy takes no more strikes. Against
  // 45 hit points and no guard, two strikes of 30 to 50 give 60 in the low run and 50 in the high
  // one.
  p.dmg_min = std::min(low_total, high_total);
  p.dmg_max = std::max(low_total, high_total);
  int64_t k_low = std::max<int64_t>(0, count0 - low.count);
  int64_t k_high = std::max<int64_t>(0, count0 - high.count);
  p.kills_min = std::min(k_low, k_high);
  p.kills_max = std::max(k_low, k_high);
  // Lethal means that even the lowest rolls kill.
  p.lethal = !low.alive;
  p.will_retaliate = !ranged && def.retaliations_left > 0 && !att.has_tag(Tag::NO_RETALIATION) &&
                     !def.has_status("KILLSWITCH_STUN") && !p.lethal;
  if (p.will_retaliate) {
    // The ends cross over: the highest damage leaves the fewest defenders to strike back. If that
    // run kills them all, the lower end of the retaliation is 0, not the usual minimum of 1.
    int64_t low_survivors = high.alive ? high.count : 0;
    int64_t high_survivors = std::max<int64_t>(1, low.count);
    // The struck defender strikes back with its own factors: no field the strikes changed enters them.
    StrikeFactors f = _strike_multiplier(def, att, false, 0, 1.0);
    int64_t lo = def.dmg_min, hi = def.dmg_max;
    if (def.has_status("BLESS")) lo = hi = def.dmg_max;
    else if (def.has_status("CURSE")) lo = hi = def.dmg_min;
    auto dmg = [&](int64_t n, int64_t roll) {
      return std::max<int64_t>(1, floor_i64(static_cast<double>(n) * static_cast<double>(roll) * f.ad * f.special));
    };
    int64_t rmin = low_survivors > 0 ? dmg(low_survivors, lo) : 0;
    int64_t rmax = dmg(high_survivors, hi);
    p.ret_kills_min = _preview_kills_for_damage(att, rmin);
    p.ret_kills_max = _preview_kills_for_damage(att, rmax);
    p.ret_dmg_min = _guard_damage(att, rmin);
    p.ret_dmg_max = _guard_damage(att, rmax);
  }
  return p;
}

}  // namespace qdr
