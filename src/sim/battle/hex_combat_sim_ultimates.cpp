// Unit ultimates: concentration bars spent on a stack's own skill instead of moving or attacking.

#include <algorithm>
#include <cmath>
#include <string>

#include "sim/battle/hex_combat_sim.h"
#include "sim/whole_math.h"

namespace qdr {

namespace {

// Ultimates aimed at the user itself; the rest need a living enemy unless listed otherwise.
bool self_aimed(const std::string& id) {
  return id == "OPEN_WEIGHT_SHARE" || id == "NODE_FAILOVER" || id == "AIRGAP_FORTRESS";
}

}  // namespace

// Each refusal returns false before any state changes. After the payment the call always runs
// through to the turn advance and returns true, even when the strikes deal 0.
bool HexCombatSim::act_use_concentration_skill(int target_idx, Cell target_cell) {
  if (finished) return false;
  BattleStack* user_ptr = get_active_stack();
  if (!user_ptr) return false;
  // Later code reaches the user by this index through user(), which looks the stack up again each
  // time, so nothing after the checks depends on user_ptr.
  const int u = user_ptr->idx;
  const ojson& skill = user_ptr->concentration_skill;
  if (!skill.is_object()) return false;
  if (user_ptr->skill_uses_left <= 0) return false;
  const int side = user_ptr->side;
  // Sides are numbered 0 and 1, so 1 - side is the opponent.
  const int enemy = 1 - side;
  // Bad data must not hand out bars.
  const int64_t cost = std::max<int64_t>(0, read_int(skill, "bars", 1));
  if (conc_bars[static_cast<size_t>(side)] < cost) return false;
  const std::string sid = read_str(skill, "id");

  auto user = [&]() -> BattleStack& { return stacks[static_cast<size_t>(u)]; };
  // The index is tested first, so -1 or any other invalid target gives false instead of reading
  // outside stacks.
  auto living_enemy = [&](int i) {
    return _valid_stack(i) && stacks[static_cast<size_t>(i)].alive && stacks[static_cast<size_t>(i)].side == enemy;
  };

  // Fixed before the effect runs, so the event shows where the target stood even if a knockback
  // moves it. A valid stack wins over a valid cell, and the user's own cell is the last resort.
  Cell landing = _valid_stack(target_idx)        ? stacks[static_cast<size_t>(target_idx)].pos
                 : HexGrid::is_valid(target_cell) ? target_cell
                                                  : user().pos;
  const size_t events_before = last_combat_events.size();

  // Target checks: a refusal here costs nothing.
  if (sid == "TERRAIN_REWRITE") {
    // The rock needs a free cell on the board, and it may not cut the board into separate parts.
    if (!HexGrid::is_valid(target_cell) || get_occupied_map().has(target_cell) || obstacles.has(target_cell) ||
        HexGrid::would_disconnect_board(target_cell, obstacle_cells()))
      return false;
  } else if (sid == "TECH_LOCKOUT_OR_REVIVE") {
    // Three targets pass: a living enemy to lock, a living friend to heal, or a fallen friend to
    // revive.
    if (!_valid_stack(target_idx)) return false;
    const BattleStack& t = stacks[static_cast<size_t>(target_idx)];
    if (t.side == side) {
      // A fallen stack can only rise on a cell that is still free.
      if (!t.alive && (get_occupied_map().has(t.pos) || obstacles.has(t.pos))) return false;
    } else if (!t.alive) {
      return false;
    }
  } else if (!self_aimed(sid)) {
    // Ids without a rule of their own land here too, so the enemy branches below can index
    // target_idx without testing it again.
    if (!living_enemy(target_idx)) return false;
  }

  conc_bars[static_cast<size_t>(side)] -= cost;
  user().skill_uses_left -= 1;

  // Gives 0 when either stack is already dead, so a branch can chain strikes without checking who
  // survived the one before.
  auto strike = [&](int target, double k, int64_t moved = 0) -> int64_t {
    if (!stacks[static_cast<size_t>(target)].alive || !user().alive) return 0;
    return _resolve_single_strike(u, target, true, moved, false, k).dmg;
  };
  // Lowers the target's defence for this one strike by 30%, but by at least 2: def 25 loses 7, def
  // 5 loses 2.
  auto def_cut_strike = [&](double k) {
    BattleStack& t = stacks[static_cast<size_t>(target_idx)];
    const int64_t before = t.def_buff;
    t.def_buff -= std::max<int64_t>(2, whole_math::floor_i64(0.3 * static_cast<double>(t.def)));
    strike(target_idx, k, 2);
    // Puts back the saved value, so a change to def_buff made during the strike does not last.
    stacks[static_cast<size_t>(target_idx)].def_buff = before;
  };
  auto self_shield = [&](double share) {
    // Measured on the user's total HP at the moment of the call; branches that shield before
    // striking use the HP from before the strike.
    _grant_shield(u, whole_math::floor_i64(share * static_cast<double>(_stack_total_hp(user()))));
  };

  if (sid == "FORCED_KILLSWITCH") {
    BattleStack& t = stacks[static_cast<size_t>(target_idx)];
    t.statuses.set("KILLSWITCH_STUN", 1);
    double avg = static_cast<double>(t.dmg_min + t.dmg_max) * 0.5 * static_cast<double>(t.count);
    // Built from the target's own damage range, not the user's. With damage 10 to 14, 20 creatures
    // and 310 total HP, avg is 240, the two limits are 144 and 108, and 108 is dealt.
    int64_t dmg = std::max<int64_t>(
        1, std::min(whole_math::floor_i64(0.6 * avg), whole_math::floor_i64(0.35 * static_cast<double>(_stack_total_hp(t)))));
    _apply_damage(target_idx, dmg, false);
  } else if (sid == "TERRAIN_REWRITE") {
    BattleObstacle rock;
    const BattleHeroState* h = _hero(side);
    rock.hp = h ? h->law_int("rock_hp", 150) : 150;
    rock.turns_left = 3;
    rock.destructible = true;
    obstacles.set(target_cell, rock);
  } else if (sid == "TECH_LOCKOUT") {
    stacks[static_cast<size_t>(target_idx)].statuses.set("TECH_LOCKED", 1);
  } else if (sid == "TECH_LOCKOUT_OR_REVIVE") {
    BattleStack& t = stacks[static_cast<size_t>(target_idx)];
    if (t.side != side) {
      t.statuses.set("TECH_LOCKED", 1);
    } else if (!t.alive) {
      t.alive = true;
      // 30% of the starting count, rounded up and at least 1: a stack that began with 25 returns
      // with 8, the top one at full HP.
      t.count = std::max<int64_t>(1, whole_math::ceil_i64(0.3 * static_cast<double>(t.initial_count)));
      t.top_hp = t.max_hp;
    } else {
      // Scales with the starting strength, not the current one: 10 creatures of 45 HP give
      // floor(157.5) = 157.
      _heal_stack(target_idx,
                  whole_math::floor_i64(0.35 * static_cast<double>(t.initial_count) * static_cast<double>(t.max_hp)));
    }
  } else if (sid == "OPEN_WEIGHT_SHARE") {
    for (auto& s : stacks)
      if (s.alive && s.side == side) {
        s.statuses.set("HASTE", 1);
        s.statuses.set("BLESS", 1);
      }
  } else if (sid == "NODE_FAILOVER") {
    self_shield(0.25);
    // Drops every status, helpful ones included.
    user().statuses.clear();
  } else if (sid == "AIRGAP_FORTRESS") {
    self_shield(0.25);
    user().statuses.set("STONE_SKIN", 2);
    user().statuses.set("LAW_VEIL", 2);
    // The enemy is optional here: without a living one the skill still gives the shield and both
    // statuses.
    if (living_enemy(target_idx)) strike(target_idx, 0.8);
  } else if (sid == "DEEP_REFLECT" || sid == "DEEP_REFLECT_EX") {
    self_shield(0.12);
    strike(target_idx, sid == "DEEP_REFLECT" ? 1.35 : 1.45);
  } else if (sid == "AGENT_EXEC_SURGE") {
    user().statuses.set("HASTE", 2);
    strike(target_idx, 1.45);
  } else if (sid == "SPARSE_BURST") {
    strike(target_idx, 0.95);
    int extra = 0;
    // The extra strikes go to the first two other living enemies in stack order, not the nearest
    // ones.
    for (size_t i = 0; i < stacks.size() && extra < 2; ++i) {
      if (static_cast<int>(i) == target_idx || !living_enemy(static_cast<int>(i))) continue;
      strike(static_cast<int>(i), 0.45);
      ++extra;
    }
  } else if (sid == "DISTILL_SIPHON") {
    int64_t dmg = strike(target_idx, 1.4);
    // Follows the damage the strike reports: 201 dealt asks for a heal of 70.
    _heal_stack(u, whole_math::floor_i64(0.35 * static_cast<double>(dmg)));
  } else if (sid == "HBM_RAM_CHARGE" || sid == "EUV_PIERCE_BEAM") {
    def_cut_strike(1.38);
  } else if (sid == "COMPUTE_BEAM_OVERLOAD") {
    def_cut_strike(1.45);
  } else if (sid == "SUPPLY_LOCKDOWN") {
    strike(target_idx, 1.3);
    BattleStack& t = stacks[static_cast<size_t>(target_idx)];
    t.statuses.set("SLOW", 2);
    t.statuses.set("CURSE", 2);
  } else if (sid == "SEISMIC_WAFER_SHOCK") {
    const Cell center = stacks[static_cast<size_t>(target_idx)].pos;
    // The victims are listed before the first strike, so deaths or moves during the strikes cannot
    // change who was in range. The target itself is at distance 0 and is included.
    std::vector<int> hit;
    for (const auto& s : stacks)
      if (s.alive && s.side == enemy && HexGrid::hex_distance(s.pos, center) <= 2) hit.push_back(s.idx);
    for (int i : hit) strike(i, 0.95);
  } else if (sid == "LEAP_POUNCE") {
    // Set before the strike, so the status is already in place while it resolves.
    stacks[static_cast<size_t>(target_idx)].statuses.set("VIOLATION", 3);
    strike(target_idx, 1.35, 2);
  } else if (sid == "KINETIC_OVERDRIVE") {
    user().statuses.set("HASTE", 2);
    strike(target_idx, 1.35);
  } else if (sid == "KINETIC_BULLDOZE") {
    strike(target_idx, 1.6);
    // Comes after the strike, which therefore resolves with the target still on its old cell.
    _try_knockback(user().pos, target_idx);
  } else if (sid == "PRECISION_JAILBREAK") {
    strike(target_idx, 1.28);
    // Only a target that survived the strike is blinded.
    if (stacks[static_cast<size_t>(target_idx)].alive) _apply_hard_cc(target_idx, "BLIND", 1);
  } else if (sid == "SANCTION_SIPHON") {
    int64_t dmg = strike(target_idx, 1.32);
    // Stops at zero: a hero with 10 tokens loses 10, not 15. A side without a hero loses nothing.
    if (BattleHeroState* eh = _hero(enemy)) eh->tokens = std::max<int64_t>(0, eh->tokens - 15);
    _grant_shield(u, whole_math::floor_i64(0.2 * static_cast<double>(dmg)));
  } else {
    // Any id without a branch above becomes a plain strong strike.
    strike(target_idx, 1.45);
  }

  telemetry_ults[static_cast<size_t>(side)] += 1;
  _log("ULT:" + std::to_string(u) + ":" + sid);

  CombatEvent e;
  e.type = "ULT";
  e.from = user().pos;
  e.to = landing;
  e.sid = sid;
  e.tier = user().tier;
  if (const BattleHeroState* h = _hero(side)) e.faction = h->faction_id;
  e.idx = u;
  // Counts the events the effect added: 12 before and 15 now gives 3. It must be read before this
  // event is emitted.
  e.preceding_count = static_cast<int64_t>(last_combat_events.size() - events_before);
  if (sid == "OPEN_WEIGHT_SHARE") {
    for (const auto& s : stacks)
      if (s.alive && s.side == side) e.recipients.push_back(s.pos);
  } else {
    e.recipients.push_back(landing);
    // Tier 7 users also list each cell that was hit, once per cell; landing is already in the
    // list.
    if (user().tier == 7) {
      for (size_t i = events_before; i < last_combat_events.size(); ++i) {
        const CombatEvent& ev = last_combat_events[i];
        if (ev.type != "HIT") continue;
        if (std::find(e.recipients.begin(), e.recipients.end(), ev.to) == e.recipients.end())
          e.recipients.push_back(ev.to);
      }
    }
  }
  _emit(std::move(e));
  // Ticking after the emit keeps whatever the tick records out of preceding_count.
  _tick_statuses(u);
  _advance();
  return true;
}

}  // namespace qdr
