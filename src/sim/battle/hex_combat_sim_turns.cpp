// The battle's clock: round queues, the next actor, round ends, the boss pulse, and the turn-ending
// simple actions (wait, skip, move), deployment and retreat.

#include <algorithm>
#include <cmath>

#include "sim/battle/hex_combat_sim.h"

namespace qdr {

// Null when no stack is to act, as after _advance ends the battle with index -1. The pointer goes
// stale if the stacks vector grows.
BattleStack* HexCombatSim::get_active_stack() {
  return _valid_stack(active_stack_idx) ? &stacks[static_cast<size_t>(active_stack_idx)] : nullptr;
}

const BattleStack* HexCombatSim::get_active_stack() const {
  return _valid_stack(active_stack_idx) ? &stacks[static_cast<size_t>(active_stack_idx)] : nullptr;
}

OccupiedMap HexCombatSim::get_occupied_map() const {
  OccupiedMap m;
  for (const auto& s : stacks) {
    // Dead stacks are left out, so their cells can be entered again.
    if (!s.alive || !HexGrid::is_valid(s.pos)) continue;
    m.idx[HexGrid::index_of(s.pos)] = s.idx;
    m.set.add(s.pos);
  }
  return m;
}

bool HexCombatSim::is_engaged_in_melee(int stack_idx) const {
  if (!_valid_stack(stack_idx)) return false;
  const BattleStack& s = stacks[static_cast<size_t>(stack_idx)];
  for (const auto& o : stacks)
    if (o.alive && o.side != s.side && HexGrid::hex_distance(o.pos, s.pos) == 1) return true;
  return false;
}

bool HexCombatSim::in_pulse(Cell cell) const {
  // Validity is tested first, since with no pulse marked the centre is (-1, -1) and a distance to
  // it means nothing.
  return HexGrid::is_valid(pulse_center) && HexGrid::hex_distance(cell, pulse_center) <= 1;
}

bool HexCombatSim::is_incapacitated(const BattleStack& s) {
  return s.statuses.has("BLIND") || s.statuses.has("KILLSWITCH_STUN");
}

// Durations count the stack's own actions, not rounds: this runs when it attacks, moves, skips or
// loses a turn to incapacity. Waiting does not tick.
void HexCombatSim::_tick_statuses(int stack_idx) {
  if (!_valid_stack(stack_idx)) return;
  BattleStack& s = stacks[static_cast<size_t>(stack_idx)];
  bool steal_ended = false;
  auto& items = s.statuses.items();
  std::vector<StatusMap::Item> kept;
  kept.reserve(items.size());
  for (auto& [id, turns] : items) {
    int64_t left = turns - 1;
    // A status of 1 turn ends at this tick. Survivors keep their order.
    if (left <= 0) {
      if (id == "ATK_STEAL") steal_ended = true;
      continue;
    }
    kept.emplace_back(id, left);
  }
  items = std::move(kept);
  // The steal replaced any earlier bonus, so nothing is restored.
  if (steal_ended) s.atk_buff = 0;
}

// Sorts each side by initiative, then speed, then slot, and merges the two lists by initiative and
// speed. The result must be the same on every peer.
std::vector<int> HexCombatSim::_merge_round_order(std::vector<int> side0, std::vector<int> side1, int64_t round,
                                                  bool preview) const {
  auto init_of = [&](int i) { return _eff_initiative(stacks[static_cast<size_t>(i)], round); };
  auto speed_of = [&](int i) {
    const BattleStack& s = stacks[static_cast<size_t>(i)];
    return preview ? _preview_speed(s, round) : _eff_speed(s);
  };
  auto by_order = [&](int a, int b) {
    int64_t ia = init_of(a), ib = init_of(b);
    if (ia != ib) return ia > ib;
    int64_t sa = speed_of(a), sb = speed_of(b);
    if (sa != sb) return sa > sb;
    return stacks[static_cast<size_t>(a)].slot < stacks[static_cast<size_t>(b)].slot;
  };
  // Stable: a stack and its clone keep stack order, the same on every peer.
  std::stable_sort(side0.begin(), side0.end(), by_order);
  std::stable_sort(side1.begin(), side1.end(), by_order);
  std::vector<int> out;
  out.reserve(side0.size() + side1.size());
  // Full ties start with side 0 in odd rounds and side 1 in even ones.
  int first = (round % 2 != 0) ? 0 : 1;
  size_t a = 0, b = 0;
  while (a < side0.size() || b < side1.size()) {
    if (a >= side0.size()) {
      out.push_back(side1[b++]);
      continue;
    }
    if (b >= side1.size()) {
      out.push_back(side0[a++]);
      continue;
    }
    int x = side0[a], y = side1[b];
    int64_t ix = init_of(x), iy = init_of(y);
    int take;
    if (ix != iy) {
      take = ix > iy ? 0 : 1;
    } else {
      int64_t sx = speed_of(x), sy = speed_of(y);
      if (sx != sy) {
        take = sx > sy ? 0 : 1;
      } else {
        // The privilege passes over at each full tie. With A and B against X, all equal, an odd
        // round gives A, X, B and an even one X, A, B.
        take = first;
        first = 1 - first;
      }
    }
    if (take == 0) out.push_back(side0[a++]);
    else out.push_back(side1[b++]);
  }
  return out;
}

void HexCombatSim::_build_round_queue() {
  normal_queue.clear();
  wait_queue.clear();
  extra_queue.clear();
  hero_cast_used_round = {false, false};
  // The tower fires before the lists are filled, so a stack it kills gets no turn.
  if (siege_mode) {
    siege_drone_ready = true;
    _fire_siege_tower_if_active();
  }
  std::vector<int> lists[2];
  for (auto& s : stacks) {
    if (!s.alive) continue;
    // The per-round limits start afresh here; act_attack, act_wait and _apply_damage spend them.
    s.retaliations_left = s.has_tag(Tag::RETALIATE_TWICE) ? 2 : 1;
    s.waited_this_round = false;
    s.wait_overclock_ready = false;
    s.atk_conc_this_round = false;
    s.dmg_conc_this_round = false;
    s.extra_used_this_round = false;
    if (s.side == 0 || s.side == 1) lists[s.side].push_back(s.idx);
  }
  normal_queue = _merge_round_order(std::move(lists[0]), std::move(lists[1]), round_num, false);
}

void HexCombatSim::_end_round_decay_obstacles() {
  // Expired cells are collected first, because erasing during the loop would disturb the
  // iteration.
  CellSet expired;
  for (auto& [cell, ob] : obstacles.items()) {
    // A negative turns_left means the obstacle does not run out. One with a single turn left goes
    // at this round end.
    if (!ob.destructible || ob.turns_left < 0) continue;
    ob.turns_left -= 1;
    if (ob.turns_left <= 0) expired.add(cell);
  }
  if (!expired.empty()) obstacles.erase_if([&](Cell c, const BattleObstacle&) { return expired.has(c); });
}

// Runs on a three-round cycle after round_num has gone up: round 2 marks a cell, round 3 strikes
// it, round 4 does nothing. Players thus have round 2 to move away.
void HexCombatSim::_run_boss_round() {
  int64_t rem = round_num % 3;
  if (rem == 2) {
    int64_t best = 0;
    Cell mark = pulse_center;
    for (const auto& s : stacks) {
      if (s.side != 0 || !s.alive) continue;
      int64_t hp = _stack_total_hp(s);
      // The strict test keeps the earlier stack when two have equal health.
      if (hp > best) {
        best = hp;
        mark = s.pos;
      }
    }
    pulse_center = mark;
  } else if (rem == 0 && HexGrid::is_valid(pulse_center)) {
    const BattleHeroState* boss = _hero(1);
    int64_t sp = boss ? boss->sp : 1;
    double dmg = static_cast<double>(15 + 5 * sp);
    for (size_t i = 0; i < stacks.size(); ++i) {
      const BattleStack& s = stacks[i];
      if (s.side != 0 || !s.alive || HexGrid::hex_distance(s.pos, pulse_center) > 1) continue;
      // Spell power 4 gives 35. A resistance of 0.5 leaves 17.5, which std::round takes up to 18.
      int64_t d = cut_to_int64(std::round(dmg * _protocol_resist_factor(1, s)));
      _apply_damage(static_cast<int>(i), d, true);
    }
    _log("PULSE:" + cell_text(pulse_center));
    // Clears the mark so that in_pulse reports false until the next one.
    pulse_center = Cell{-1, -1};
    _check_battle_end();
  }
}

// Chooses the next actor from the extra, normal and waiting queues in that order, and starts new
// rounds until one is found. Ends the battle's clock with index -1.
void HexCombatSim::_advance() {
  if (_check_battle_end()) {
    active_stack_idx = -1;
    return;
  }
  auto take_front = [](std::vector<int>& q) {
    int i = q.front();
    q.erase(q.begin());
    return i;
  };
  // Rounds in which nobody can act pass straight through; MAX_ROUNDS bounds the loop.
  while (true) {
    if (!extra_queue.empty()) {
      int i = take_front(extra_queue);
      // An extra action lost to death or incapacity is dropped without a status tick, unlike a
      // lost normal turn.
      if (_valid_stack(i) && stacks[static_cast<size_t>(i)].alive && !is_incapacitated(stacks[static_cast<size_t>(i)])) {
        active_stack_idx = i;
        active_from_extra_or_wait = true;
        return;
      }
      continue;
    }
    std::vector<int>* q = !normal_queue.empty() ? &normal_queue : (!wait_queue.empty() ? &wait_queue : nullptr);
    if (q != nullptr) {
      bool from_wait = (q == &wait_queue);
      int i = take_front(*q);
      if (!_valid_stack(i) || !stacks[static_cast<size_t>(i)].alive) continue;
      if (is_incapacitated(stacks[static_cast<size_t>(i)])) {
        // The lost turn still ticks, and that is how a one-turn BLIND runs out.
        _tick_statuses(i);
        continue;
      }
      active_stack_idx = i;
      active_from_extra_or_wait = from_wait;
      return;
    }
    // The round ends.
    for (int side = 0; side < 2; ++side) {
      BattleHeroState* h = _hero(side);
      // Tokens already above the maximum are left alone, while 95 of 100 rises to 100.
      if (h && h->has_sub("SUB_INT_REGEN_10") && h->tokens < h->max_tokens)
        h->tokens = std::min(h->max_tokens, h->tokens + 10);
    }
    _end_round_decay_obstacles();
    round_num += 1;
    if (round_num > MAX_ROUNDS) {
      _end_by_timeout();
      active_stack_idx = -1;
      return;
    }
    if (sovereign_lv >= 16) {
      _run_boss_round();
      // The pulse may have killed the last defenders, so no queue is built after that.
      if (finished) {
        active_stack_idx = -1;
        return;
      }
    }
    _build_round_queue();
    // A tower shot at the round start may have ended the battle.
    if (finished) {
      active_stack_idx = -1;
      return;
    }
  }
}

bool HexCombatSim::act_wait() {
  BattleStack* s = get_active_stack();
  // A stack may wait once per round, otherwise it could put off its turn forever.
  if (finished || s == nullptr || s->waited_this_round) return false;
  s->waited_this_round = true;
  if (s->has_tag(Tag::WAIT_OVERCLOCK_25_PIERCE_20)) s->wait_overclock_ready = true;
  // Waiting stacks act in the order in which they waited, after the normal queue is empty.
  wait_queue.push_back(s->idx);
  if (_valid_side(s->side)) telemetry_waits[static_cast<size_t>(s->side)] += 1;
  _log("WAIT:" + std::to_string(s->idx));
  _advance();
  return true;
}

bool HexCombatSim::act_skip() {
  BattleStack* s = get_active_stack();
  if (finished || s == nullptr) return false;
  int i = s->idx;
  _log("SKIP:" + std::to_string(i));
  _tick_statuses(i);
  _advance();
  return true;
}

CellSteps HexCombatSim::_stack_reach(const BattleStack& s) const {
  BoardReach reach;
  _fill_stack_reach(s, reach);
  return reach.to_steps();
}

void HexCombatSim::_fill_stack_reach(const BattleStack& s, BoardReach& out) const {
  // The clamp keeps the cast to int in range.
  int range = static_cast<int>(std::clamp<int64_t>(_eff_speed(s), 0, 99));
  bool leap = s.flying || s.has_tag(Tag::LEAP_OBSTACLES_2HEX);
  HexGrid::fill_reach(out, s.pos, range, leap, s.has_tag(Tag::UNBLOCKABLE_MOVE), get_occupied_map().set,
                      obstacles.cells());
}

bool HexCombatSim::act_move(Cell dest) {
  BattleStack* s = get_active_stack();
  if (finished || s == nullptr) return false;
  BoardReach reach;
  _fill_stack_reach(*s, reach);
  if (!reach.has(dest)) return false;
  CombatEvent ev;
  ev.type = "MOVE";
  ev.from = s->pos;
  ev.to = dest;
  ev.idx = s->idx;
  _emit(ev);
  s->pos = dest;
  // Moving gives up the wait bonus; act_attack clears it only after the strikes have used it.
  s->wait_overclock_ready = false;
  int i = s->idx;
  _log("MOVE:" + std::to_string(i) + ":" + std::to_string(dest.c) + "," + std::to_string(dest.r));
  _tick_statuses(i);
  _advance();
  return true;
}

bool HexCombatSim::act_tactics_swap(Cell a, Cell b) {
  if (!tactics_phase || finished) return false;
  // Any value but 1 is treated as side 0.
  int side = tactics_side == 1 ? 1 : 0;
  if (!HexGrid::is_valid(a) || !HexGrid::is_valid(b)) return false;
  if (!is_deployment_cell_for_side(a, side) || !is_deployment_cell_for_side(b, side)) return false;
  // Only the destination needs this test, since the first cell must hold one of the side's own
  // stacks.
  if (obstacles.has(b)) return false;
  OccupiedMap occ = get_occupied_map();
  int ia = occ.at(a);
  if (ia < 0 || stacks[static_cast<size_t>(ia)].side != side) return false;
  int ib = occ.at(b);
  if (ib >= 0) {
    if (stacks[static_cast<size_t>(ib)].side != side) return false;
    // Two own stacks trade places. Naming the same cell twice succeeds and changes nothing.
    std::swap(stacks[static_cast<size_t>(ia)].pos, stacks[static_cast<size_t>(ib)].pos);
  } else {
    stacks[static_cast<size_t>(ia)].pos = b;
  }
  return true;
}

void HexCombatSim::finish_tactics_phase() {
  // The front entry is the side that is placing now. Once it is done, the next side in the queue
  // takes over.
  if (!_tactics_queue.empty()) _tactics_queue.erase(_tactics_queue.begin());
  if (!_tactics_queue.empty()) {
    tactics_phase = true;
    tactics_side = _tactics_queue.front();
    return;
  }
  tactics_phase = false;
  tactics_side = -1;
  // The tower waits until no side is left to place its stacks.
  if (siege_mode) _fire_siege_tower_out_of_round();
}

bool HexCombatSim::act_retreat(int side) {
  if (finished || !_valid_side(side)) return false;
  // Retreat is allowed during deployment too, so the placement state is cleared with it.
  _tactics_queue.clear();
  tactics_phase = false;
  tactics_side = -1;
  finished = true;
  retreated_side = side;
  winner_side = 1 - side;
  _log("RETREAT:" + std::to_string(side));
  return true;
}

int64_t HexCombatSim::_stack_morale(const BattleStack& s) const {
  const BattleHeroState* h = _hero(s.side);
  int64_t m = h ? h->morale : 1;
  if (tide_active && s.tier >= 6) m -= 2;
  for (const auto& o : stacks)
    if (o.alive && o.side != s.side && o.has_tag(Tag::ADJ_MORALE_MINUS_1) && HexGrid::hex_distance(o.pos, s.pos) == 1)
      m -= 1;
  // Immunity lifts a negative result to zero. Hero morale 1, minus 2 for the tide and 1 for a
  // neighbour, is -2, or 0 with the tag.
  if (s.has_tag(Tag::IMMUNE_LOW_MORALE) && m < 0) return 0;
  return std::clamp<int64_t>(m, -3, 3);
}

std::vector<TurnOrderEntry> HexCombatSim::get_turn_order_preview_entries(int limit) const {
  std::vector<TurnOrderEntry> out;
  if (finished) return out;
  // A limit of zero or less gives an empty list.
  size_t cap = limit > 0 ? static_cast<size_t>(limit) : 0;
  std::vector<int> current;
  std::vector<bool> listed(stacks.size(), false);
  auto add = [&](int i) {
    // A stack can be active and queued for an extra action at once; it is listed once, at its
    // earliest place.
    if (!_valid_stack(i) || !stacks[static_cast<size_t>(i)].alive || listed[static_cast<size_t>(i)]) return;
    listed[static_cast<size_t>(i)] = true;
    current.push_back(i);
  };
  add(active_stack_idx);
  for (int i : extra_queue) add(i);
  for (int i : normal_queue) add(i);
  for (int i : wait_queue) add(i);
  for (size_t k = 0; k < current.size() && out.size() < cap; ++k) {
    TurnOrderEntry e;
    e.stack_idx = current[k];
    e.round = round_num;
    e.active = (k == 0 && current[k] == active_stack_idx);
    out.push_back(e);
  }
  if (current.size() >= cap) return out;
  std::vector<int> lists[2];
  // Stacks incapacitated now are left out of the next round, though their status may end before
  // it.
  for (const auto& s : stacks)
    if (s.alive && !is_incapacitated(s) && (s.side == 0 || s.side == 1)) lists[s.side].push_back(s.idx);
  int64_t next_round = round_num + 1;
  std::vector<int> next = _merge_round_order(std::move(lists[0]), std::move(lists[1]), next_round, true);
  if (next.empty() || out.size() >= cap) return out;
  TurnOrderEntry sep;
  // The separator uses up one of the places: with a limit of 5 and three current entries, one
  // stack of the next round still fits.
  sep.separator = true;
  sep.round = next_round;
  out.push_back(sep);
  for (size_t k = 0; k < next.size() && out.size() < cap; ++k) {
    TurnOrderEntry e;
    e.stack_idx = next[k];
    e.round = next_round;
    e.active = false;
    out.push_back(e);
  }
  return out;
}

}  // namespace qdr
