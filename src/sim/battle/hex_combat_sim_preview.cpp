// Attack previews: the strike formula at the two ends of the damage range, on copies; the battle is
// never changed (no record, event, log line or draw).

#include <algorithm>
#include <cmath>

#include "sim/battle/hex_combat_sim.h"

namespace qdr {

using whole_math::floor_i64;

std::pair<int64_t, int64_t> HexCombatSim::preview_first_strike(const BattleStack& att, const BattleStack& def,
                                                               int64_t moved) const {
  StrikeFactors f = _strike_multiplier(att, def, uses_ranged_attack(att), moved, 1.0);
  int64_t low = att.dmg_min, high = att.dmg_max;
  if (att.has_status("BLESS")) low = high;
  else if (att.has_status("CURSE")) high = low;
  auto dmg = [&](int64_t roll) {
    return std::max<int64_t>(1, floor_i64(static_cast<double>(att.count) * static_cast<double>(roll) * f.ad * f.special));
  };
  return {dmg(low), dmg(high)};
}

void HexCombatSim::_preview_apply_damage_to_copy(BattleStack& c, int64_t dmg) const {
  if (dmg <= 0 || !c.alive) return;
  int64_t d = _guard_damage(c, dmg);
  c.first_strike_received = true;
  c.statuses.erase("BLIND");
  int64_t absorbed = std::max<int64_t>(0, std::min(c.shield_hp, d));
  c.shield_hp -= absorbed;
  int64_t rest = d - absorbed;
  if (rest <= 0) return;
  int64_t total = _stack_total_hp(c) - rest;
  if (total <= 0) {
    if (c.has_tag(Tag::FIRST_DEATH_KEEP_15PCT_COUNTER) && !c.failover_used) {
      c.failover_used = true;
      c.count = std::max<int64_t>(1, cut_to_int64(std::ceil(0.15 * static_cast<double>(c.initial_count))));
      c.top_hp = c.max_hp;
    } else {
      c.count = 0;
      c.top_hp = 0;
      c.alive = false;
    }
  } else {
    _set_total_hp(c, total);
  }
}

int64_t HexCombatSim::_preview_kills_for_damage(const BattleStack& s, int64_t dmg) const {
  if (dmg <= 0 || !s.alive) return 0;
  BattleStack copy = s;
  _preview_apply_damage_to_copy(copy, dmg);
  return std::max<int64_t>(0, s.count - copy.count);
}

AttackPreview HexCombatSim::preview_attack_outcome(const BattleStack& att, const BattleStack& def,
                                                   int64_t moved) const {
  AttackPreview p;
  const bool ranged = uses_ranged_attack(att);
  p.strikes = _strike_count(att, ranged);
  BattleStack low = def, high = def;
  const int64_t count0 = def.count;
  int64_t low_total = 0, high_total = 0;
  for (int k = 0; k < p.strikes; ++k) {
    if (low.alive) {
      int64_t d = preview_first_strike(att, low, moved).first;
      low_total = sat_add(low_total, _guard_damage(low, d));
      _preview_apply_damage_to_copy(low, d);
    }
    if (high.alive) {
      int64_t d = preview_first_strike(att, high, moved).second;
      high_total = sat_add(high_total, _guard_damage(high, d));
      _preview_apply_damage_to_copy(high, d);
    }
  }
  p.dmg_min = std::min(low_total, high_total);
  p.dmg_max = std::max(low_total, high_total);
  int64_t k_low = std::max<int64_t>(0, count0 - low.count);
  int64_t k_high = std::max<int64_t>(0, count0 - high.count);
  p.kills_min = std::min(k_low, k_high);
  p.kills_max = std::max(k_low, k_high);
  p.lethal = !low.alive;
  p.will_retaliate = !ranged && def.retaliations_left > 0 && !att.has_tag(Tag::NO_RETALIATION) &&
                     !low.has_status("KILLSWITCH_STUN") && !p.lethal;
  if (p.will_retaliate) {
    int64_t low_survivors = high.alive ? high.count : 0;
    int64_t high_survivors = std::max<int64_t>(1, low.count);
    StrikeFactors f = _strike_multiplier(low, att, false, 0, 1.0);
    int64_t lo = def.dmg_min, hi = def.dmg_max;
    if (low.has_status("BLESS")) lo = hi = def.dmg_max;
    else if (low.has_status("CURSE")) lo = hi = def.dmg_min;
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
