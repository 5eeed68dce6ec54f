/*
 * Plays the active stack's turn by trying actions in a fixed order, from the siege drone and the
 * hero's protocol through ultimate, shot and melee down to walking, waiting and skipping. Drone
 * and protocol may be followed by a further action; from the ultimate on, the first action the
 * battle accepts ends the turn. The choices rest on one currency, the value of a unit times the
 * units expected to fall, weighted by threat. The helpers that score or pick read the battle,
 * while the siege walk and the protocol cast also act on it.
 */
#include "sim/battle/battle_ai.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace qdr {

namespace {

constexpr double NEG_INF = -std::numeric_limits<double>::infinity();

bool leaps(const BattleStack& s) { return s.flying || s.has_tag(Tag::LEAP_OBSTACLES_2HEX); }
bool passes(const BattleStack& s) { return s.has_tag(Tag::UNBLOCKABLE_MOVE); }

bool adjacent(Cell a, Cell b) { return HexGrid::hex_distance(a, b) == 1; }

// Whether a reach holds any of the cells.
bool reaches_any(const BoardReach& reach, const NeighborList& cells) {
  for (Cell c : cells)
    if (reach.has(c)) return true;
  return false;
}

bool in_queue(const std::vector<int>& q, int idx) { return std::find(q.begin(), q.end(), idx) != q.end(); }

// A skill without a bar cost counts as 1 bar, and a negative cost counts as 0.
int64_t ult_bars(const ojson& skill) { return std::max<int64_t>(0, read_int(skill, "bars", 1)); }

bool self_aimed_ult(const std::string& id) {
  return id == "OPEN_WEIGHT_SHARE" || id == "NODE_FAILOVER" || id == "AIRGAP_FORTRESS";
}

// A unit's value by its data record, when the record gives one.
std::optional<double> record_unit_cost(const DataLoader* data, const BattleStack& s) {
  if (!data) return std::nullopt;
  const ojson* rec = data->units.find(s.unit_id);
  const ojson* c = rec && rec->is_object() ? read_any(*rec, "cost_cap") : nullptr;
  if (!c || !c->is_number()) return std::nullopt;
  double v = to_real(*c, 0.0);
  if (!std::isfinite(v)) return std::nullopt;
  // The floor keeps cheap units worth hitting: a record of 5 counts as 20.
  return std::max(20.0, v);
}

}  // namespace

// ---------------------------------------------------------------- values

double BattleAI::_unit_cost(const HexCombatSim& b, const BattleStack& s) {
  // The record's value is kept per stack; the fallback by tier is cheap and follows a changed tier.
  if (const double* memo = b._ai_unit_costs.find(b.data, s)) return *memo;
  if (std::optional<double> v = record_unit_cost(b.data, s)) {
    b._ai_unit_costs.put(b.data, s, *v);
    return *v;
  }
  // Tier 3 gives 360; tiers below 1 count as 1 and give 120.
  return 120.0 * static_cast<double>(std::max<int64_t>(1, s.tier));
}

bool BattleAI::_is_pinning_ally_shooter(const HexCombatSim& b, const BattleStack& enemy, int own_side) {
  for (const auto& s : b.stacks)
    if (s.alive && s.side == own_side && s.ranged && adjacent(s.pos, enemy.pos)) return true;
  return false;
}

double BattleAI::_target_threat_multiplier(const HexCombatSim& b, const BattleStack& enemy, int own_side) {
  // A blinded stack leaves here at once, so tier and range do not lift it. Otherwise the factors
  // multiply: a free tier 5 shooter gets 1.2 x 1.35 = 1.62, and 1.38 when engaged in melee.
  if (enemy.has_status("BLIND")) return 0.12;
  double t = 1.0 + 0.04 * static_cast<double>(enemy.tier);
  if (enemy.ranged) t *= b.is_engaged_in_melee(enemy.idx) ? 1.15 : 1.35;
  if (_is_pinning_ally_shooter(b, enemy, own_side)) t *= 1.35;
  return t;
}

// Takes the larger of average kills and average damage in units, so a blow that kills nobody still
// counts: 10 to 20 damage on 50 hp units is worth 15 / 50 = 0.3 kills.
double BattleAI::_effective_kills(const AttackPreview& p, const BattleStack& target) {
  double h = static_cast<double>(std::max<int64_t>(1, target.max_hp));
  double kills = static_cast<double>(p.kills_min + p.kills_max) / 2.0;
  double by_dmg = (static_cast<double>(p.dmg_min + p.dmg_max) / 2.0) / h;
  return std::max(kills, by_dmg);
}

// The same measure for the blow struck back, counted in the attacker's own units.
double BattleAI::_effective_ret_kills(const AttackPreview& p, const BattleStack& attacker) {
  double h = static_cast<double>(std::max<int64_t>(1, attacker.max_hp));
  double kills = static_cast<double>(p.ret_kills_min + p.ret_kills_max) / 2.0;
  double by_dmg = (static_cast<double>(p.ret_dmg_min + p.ret_dmg_max) / 2.0) / h;
  return std::max(kills, by_dmg);
}

// `side` is the side being counted, not the one asking. An excluded_idx of -1 leaves nobody out.
int BattleAI::_count_other_adjacent_enemies(const HexCombatSim& b, Cell cell, int side, int excluded_idx) {
  int n = 0;
  for (const auto& s : b.stacks)
    if (s.alive && s.side == side && s.idx != excluded_idx && adjacent(s.pos, cell)) ++n;
  return n;
}

// Counts the enemies that could strike a melee blow at s on `cell` with a turn still to come. The
// stack's present cell is treated as free, since it would have left it.
int BattleAI::_melee_threat_at(const HexCombatSim& b, const BattleStack& s, Cell cell) {
  // The board as it would be with s standing on `cell`.
  CellSet occupied;
  for (const auto& x : b.stacks)
    if (x.alive && x.idx != s.idx) occupied.add(x.pos);
  occupied.add(cell);
  const CellSet obstacles = b.obstacle_cells();
  const NeighborList around = HexGrid::neighbors_of(cell);
  BoardReach reach;
  int threat = 0;
  for (const auto& e : b.stacks) {
    if (!e.alive || e.side == s.side) continue;
    // A stack in neither queue has no turn left to wait for, so it is no threat here even when it
    // stands next to the cell.
    if (!in_queue(b.normal_queue, e.idx) && !in_queue(b.wait_queue, e.idx)) continue;
    int d = HexGrid::hex_distance(e.pos, cell);
    if (d == 1) {
      ++threat;
      continue;
    }
    // Shooters count only when already adjacent, which the test above has covered.
    if (e.ranged) continue;
    int64_t speed = b._eff_speed(e);
    // A cheap cut before the costly flood: with speed 4 an enemy can strike at most 5 hexes away,
    // 4 steps and the blow.
    if (d > speed + 1) continue;
    HexGrid::fill_reach(reach, e.pos, static_cast<int>(speed), leaps(e), passes(e), occupied, obstacles);
    if (reaches_any(reach, around)) ++threat;
  }
  return threat;
}

int BattleAI::_pick_nearest_enemy(const HexCombatSim& b, Cell cell, int side) {
  int best = -1;
  int best_d = std::numeric_limits<int>::max();
  for (const auto& s : b.stacks) {
    if (!s.alive || s.side != side) continue;
    int d = HexGrid::hex_distance(cell, s.pos);
    if (d < best_d) {
      best_d = d;
      best = s.idx;
    }
  }
  return best;
}

int BattleAI::_nearest_enemy_distance(const HexCombatSim& b, Cell cell, int side) {
  int i = _pick_nearest_enemy(b, cell, side);
  // With no enemy alive the distance reads as 999, so "far enough away" tests hold and "close
  // enough" tests fail.
  return i < 0 ? 999 : HexGrid::hex_distance(cell, b.stacks[static_cast<size_t>(i)].pos);
}

// Ranks by the total value of the stack, without a damage preview: 10 units worth 120 score 1200,
// or 1500 if ranged. This serves ultimates, where an ordinary attack preview is not consulted.
int BattleAI::_pick_best_target(const HexCombatSim& b, int side) {
  int best = -1;
  double best_score = NEG_INF;
  for (const auto& s : b.stacks) {
    if (!s.alive || s.side != side) continue;
    double score = static_cast<double>(s.count) * _unit_cost(b, s);
    if (s.ranged) score *= 1.25;
    if (s.has_status("BLIND")) score *= 0.15;
    if (score > best_score) {
      best_score = score;
      best = s.idx;
    }
  }
  return best;
}

// Score is expected kills times unit value times threat, raised by 1.35 for a wipe-out. A tie
// keeps the stack found first, which makes the choice repeatable.
int BattleAI::_pick_best_ranged_target(const HexCombatSim& b, const BattleStack& shooter, int enemy_side) {
  int best = -1;
  double best_score = NEG_INF;
  for (const auto& e : b.stacks) {
    if (!e.alive || e.side != enemy_side) continue;
    AttackPreview p = b.preview_attack_outcome(shooter, e, 0);
    double score = _effective_kills(p, e) * _unit_cost(b, e) * _target_threat_multiplier(b, e, shooter.side);
    if (p.lethal) score *= 1.35;
    if (score > best_score) {
      best_score = score;
      best = e.idx;
    }
  }
  return best;
}

int BattleAI::_pick_flank_target(const HexCombatSim& b, const BattleStack& s, int enemy_side) {
  int best = -1;
  double best_score = 0.0;
  // Two moves and the blow: with speed 6 a shooter up to 13 hexes away is considered.
  const int64_t reach = 2 * b._eff_speed(s) + 1;
  for (const auto& e : b.stacks) {
    if (!e.alive || e.side != enemy_side || !b.uses_ranged_attack(e)) continue;
    int d = HexGrid::hex_distance(s.pos, e.pos);
    if (d > reach) continue;
    // A shooter with a friend beside it is guarded and left alone.
    if (_count_other_adjacent_enemies(b, e.pos, enemy_side, e.idx) > 0) continue;
    double score =
        std::sqrt(static_cast<double>(e.count) * _unit_cost(b, e)) / static_cast<double>(std::max(1, d));
    if (score > best_score) {
      best_score = score;
      best = e.idx;
    }
  }
  return best;
}

// The bars a lower stack must leave for the dearest ultimate among living allies of tier 6 and up.
// Those high tiers reserve nothing themselves. TERRAIN_REWRITE is left out because take_turn does
// not fire it, and saving for it would block the others.
int64_t BattleAI::_concentration_reserve(const HexCombatSim& b, const BattleStack& s) {
  if (s.tier >= 6) return 0;
  int64_t reserve = 0;
  for (const auto& x : b.stacks) {
    if (!x.alive || x.side != s.side || x.tier < 6 || x.skill_uses_left <= 0) continue;
    if (!x.concentration_skill.is_object()) continue;
    if (read_str(x.concentration_skill, "id") == "TERRAIN_REWRITE") continue;
    reserve = std::max(reserve, ult_bars(x.concentration_skill));
  }
  return reserve;
}

// True when the fight is as good as won, which tells the callers to save bars and tokens. Either
// the own power is at least 2.5 times the other side's, or one enemy stack is left and this
// stack's plain attack is previewed as lethal.
bool BattleAI::_winning_cleanup(const HexCombatSim& b, const BattleStack& s) {
  const int other = 1 - s.side;
  if (b._compute_side_power(s.side) >= 2.5 * b._compute_side_power(other)) return true;
  int last = -1, living = 0;
  for (const auto& x : b.stacks)
    if (x.alive && x.side == other) {
      ++living;
      last = x.idx;
    }
  // Past this line exactly one enemy lives, so `last` is a real index.
  if (living != 1) return false;
  const BattleStack& e = b.stacks[static_cast<size_t>(last)];
  if (!b.uses_ranged_attack(s) && !adjacent(s.pos, e.pos)) return false;
  return b.preview_attack_outcome(s, e, 0).lethal;
}

// ---------------------------------------------------------------- siege

bool BattleAI::_is_siege_section(const HexCombatSim& b, Cell cell) {
  // Callers dereference siege_art right after this returns true, so the test for its presence must
  // stay part of it.
  const BattleObstacle* o = b.obstacles.find(cell);
  return o && o->destructible && o->siege_art && (*o->siege_art == "wall" || *o->siege_art == "gate");
}

// Once a cell of rubble lies open, the active tower comes first. Otherwise the section with the
// fewest hit points is chosen, a gate winning a tie. An invalid cell means there is nothing to
// strike.
Cell BattleAI::_pick_siege_drone_target(const HexCombatSim& b) {
  bool breached = false;
  for (const auto& [cell, kind] : b.siege_rubble.items())
    if (kind == "rubble" && !b.obstacles.has(cell)) breached = true;
  if (breached && b.is_siege_tower_active()) return b.siege_tower_cell;
  Cell best{-1, -1};
  int64_t best_hp = 0;
  for (const auto& [cell, o] : b.obstacles.items()) {
    if (!_is_siege_section(b, cell)) continue;
    bool is_gate = *o.siege_art == "gate";
    if (!HexGrid::is_valid(best) || o.hp < best_hp || (o.hp == best_hp && is_gate)) {
      best = cell;
      best_hp = o.hp;
    }
  }
  return best;
}

// Walks a ground stack toward the enemy by real path length, and turns on the walls when no path
// exists. False means no action was taken, so the caller goes on with its next step.
bool BattleAI::_siege_ground_turn(HexCombatSim& b, int stack_idx, int enemy_side) {
  if (!b._valid_stack(stack_idx)) return false;
  // A copy, since the act calls below may change the stack list while its values are still in use.
  const BattleStack a = b.stacks[static_cast<size_t>(stack_idx)];
  CellSet blockers;
  for (const auto& x : b.stacks)
    if (x.alive && x.idx != a.idx) blockers.add(x.pos);
  const CellSet obstacles = b.obstacle_cells();

  std::array<int, HexGrid::CELL_COUNT> field;
  // Will hold the fewest steps from any enemy to each cell, with -1 where none can walk.
  field.fill(-1);
  BoardReach enemy_reach;
  for (const auto& e : b.stacks) {
    if (!e.alive || e.side != enemy_side) continue;
    CellSet others = blockers;
    // The enemy's own cell is freed so that it does not block its own flood. The range of 99
    // stands for "as far as the ground allows", not for a turn's move.
    others.remove(e.pos);
    HexGrid::fill_reach(enemy_reach, e.pos, 99, false, false, others, obstacles);
    for (const auto& [c, s] : enemy_reach) {
      int& f = field[HexGrid::index_of(c)];
      if (f < 0 || s < f) f = s;
    }
  }
  const int64_t speed = b._eff_speed(a);
  BoardReach reach;
  HexGrid::fill_reach(reach, a.pos, static_cast<int>(speed), false, false, blockers, obstacles);
  const int own = HexGrid::is_valid(a.pos) ? field[HexGrid::index_of(a.pos)] : -1;
  // Some enemy has a path to this stack, so walls can be ignored. It moves only to a strictly
  // closer cell: from 9 steps, with 6 and 5 in reach, it takes the 5. With nothing closer it
  // reports false.
  if (own >= 0) {
    Cell best{-1, -1};
    int best_f = own;
    for (const auto& [c, s] : reach) {
      int f = field[HexGrid::index_of(c)];
      if (f >= 0 && f < best_f) {
        best_f = f;
        best = c;
      }
    }
    return HexGrid::is_valid(best) && b.act_move(best);
  }
  // Walled off: break the weakest section in reach, else walk toward the cheapest one.
  Cell weakest{-1, -1};
  int64_t weakest_hp = 0;
  for (Cell n : HexGrid::neighbors_of(a.pos)) {
    if (!_is_siege_section(b, n)) continue;
    int64_t hp = b.obstacles.find(n)->hp;
    if (!HexGrid::is_valid(weakest) || hp < weakest_hp) {
      weakest = n;
      weakest_hp = hp;
    }
  }
  // A refused strike falls through to the walk.
  if (HexGrid::is_valid(weakest) && b.act_attack_obstacle(weakest)) return true;
  Cell goal{-1, -1};
  int64_t goal_cost = 0;
  for (const auto& [cell, o] : b.obstacles.items()) {
    if (!_is_siege_section(b, cell)) continue;
    // One hex of walking weighs as much as 40 hit points: a 100 hp section 2 hexes away costs 180
    // and beats a 60 hp one 4 hexes away at 220.
    int64_t cost = o.hp + 40 * HexGrid::hex_distance(a.pos, cell);
    if (!HexGrid::is_valid(goal) || cost < goal_cost) {
      goal = cell;
      goal_cost = cost;
    }
  }
  if (!HexGrid::is_valid(goal)) return false;
  Cell step = HexGrid::find_best_approach_cell(a.pos, goal, static_cast<int>(speed), false, false, blockers, obstacles);
  return !(step == a.pos) && b.act_move(step);
}

// ---------------------------------------------------------------- the turn

void BattleAI::take_turn(HexCombatSim& b) {
  if (b.finished) return;
  const BattleStack* active = b.get_active_stack();
  if (!active) return;
  const int ai = active->idx;
  const int m = active->side;
  const int n = 1 - m;
  // Looks the stack up by index on each use, because a reference kept across an action could be
  // outdated.
  auto A = [&]() -> const BattleStack& { return b.stacks[static_cast<size_t>(ai)]; };

  // Drone.
  if (b.siege_mode && m == 0 && b.siege_drone_ready) {
    Cell target = _pick_siege_drone_target(b);
    if (HexGrid::is_valid(target)) b.act_siege_drone_strike(target);
    if (b.finished) return;
  }

  // Protocol.
  if (!b.hero_cast_used_round[static_cast<size_t>(m)] &&
      (b.ai_tier != "CASUAL" || m == 0 || b.round_num % 2 == 1)) {
    // A hero casts at most once a round, and under CASUAL side 1 casts only in odd rounds: 1, 3,
    // 5.
    _try_cast_best_protocol(b, m, n);
    if (b.finished) return;
    // A cast that cost this stack its life has already passed its turn on.
    if (b.active_stack_idx != ai || !A().alive) return;
  }

  // Ultimate.
  const ojson& skill = A().concentration_skill;
  // What is left after paying must cover the reserve: with 3 bars, a cost of 1 and a reserve of 2
  // the ultimate goes off, with 2 bars it is held back.
  if (skill.is_object() && A().skill_uses_left > 0 && !_winning_cleanup(b, A()) &&
      b.conc_bars[static_cast<size_t>(m)] - ult_bars(skill) >= _concentration_reserve(b, A())) {
    const std::string id = read_str(skill, "id");
    if (id != "TERRAIN_REWRITE") {
      int target = _pick_best_target(b, n);
      // Self-aimed ultimates accept the stack itself when no enemy is found; the others are
      // dropped in that case.
      if (self_aimed_ult(id)) {
        if (b.act_use_concentration_skill(target >= 0 ? target : ai)) return;
      } else if (target >= 0) {
        if (b.act_use_concentration_skill(target)) return;
      }
    }
  }

  // Waiting boost.
  if (!A().waited_this_round && A().has_tag(Tag::WAIT_OVERCLOCK_25_PIERCE_20) && !b.is_engaged_in_melee(ai)) {
    // waited_this_round blocks a second wait, so when the turn comes round again the stack goes on
    // to attack.
    if (b.act_wait()) return;
  }

  // Shot.
  if (b.uses_ranged_attack(A())) {
    int target = _pick_best_ranged_target(b, A(), n);
    if (target >= 0 && b.act_attack(target)) return;
  }

  // Melee choice.
  const OccupiedMap occ = b.get_occupied_map();
  const CellSet obstacles = b.obstacle_cells();
  // Speed and reach are taken only now, after drone and protocol may have changed the board. The
  // retreat and the approach below use the same values.
  const int64_t speed = b._eff_speed(A());
  BoardReach reach;
  HexGrid::fill_reach(reach, A().pos, static_cast<int>(speed), leaps(A()), passes(A()), occ.set, obstacles);
  bool strong_ally = false;
  for (const auto& x : b.stacks)
    if (x.alive && x.side == m && x.idx != ai && x.tier >= 4 && !x.ranged) strong_ally = true;

  int best = -1;
  Cell best_cell{-1, -1};
  // Starting at 0 means a melee attack must promise a net gain. The fallback starts at minus
  // infinity and so keeps the least bad attack on a neighbour, for a stack that cannot get away.
  double best_score = 0.0;
  int fallback = -1;
  double fallback_score = NEG_INF;
  const double own_cost = _unit_cost(b, A());
  for (const auto& e : b.stacks) {
    if (!e.alive || e.side != n) continue;
    Cell cell{-1, -1};
    int steps = 0;
    double bonus = 0.0;
    // A neighbour is struck from where the stack stands, without looking for a better cell.
    if (adjacent(A().pos, e.pos)) {
      cell = A().pos;
      bonus = -4.0 * _count_other_adjacent_enemies(b, A().pos, n, e.idx);
    } else {
      bool found = false;
      for (Cell nb : HexGrid::neighbors_of(e.pos)) {
        int s = reach.steps_at(nb);
        if (s < 0) continue;
        // A charger gains 3 per step, and each further enemy beside the cell costs 4: four steps
        // with one extra neighbour give 12 - 4 = 8.
        double cb = (A().has_tag(Tag::CHARGE_5PCT_PER_HEX) ? 3.0 * s : 0.0) -
                    4.0 * _count_other_adjacent_enemies(b, nb, n, e.idx);
        if (!found || cb > bonus) {
          found = true;
          cell = nb;
          steps = s;
          bonus = cb;
        }
      }
      if (!found) continue;
    }
    AttackPreview p = b.preview_attack_outcome(A(), e, steps);
    const double ue = _unit_cost(b, e);
    double gain = _effective_kills(p, e) * ue * _target_threat_multiplier(b, e, m);
    if (p.lethal) gain *= 1.35;
    double loss = 0.0;
    if (p.will_retaliate) {
      // At 0.85 an even trade still pays: 100 gained against 100 lost leaves 15.
      loss = _effective_ret_kills(p, A()) * own_cost * 0.85;
      // A low stack earns extra for drawing the target's last retaliation, so that a strong melee
      // ally can strike it afterwards unanswered.
      if (A().tier <= 3 && e.tier >= 4 && e.retaliations_left == 1 && strong_ally) gain += 0.45 * ue;
    } else {
      gain += 25.0;
    }
    // Drops an attack that cannot kill even at its best while the mildest answer wipes the
    // attacker out. Standing before both choices, it keeps such an attack out of the fallback too.
    if (p.kills_max == 0 && p.ret_kills_min >= A().count) continue;
    double score = gain - loss + bonus;
    if (cell == A().pos && score > fallback_score) {
      fallback_score = score;
      fallback = e.idx;
    }
    if (score > best_score) {
      best_score = score;
      best = e.idx;
      best_cell = cell;
    }
  }
  if (best >= 0 && b.act_attack(best, best_cell)) return;

  // Step back.
  if (b.is_engaged_in_melee(ai) && (fallback >= 0 || A().ranged)) {
    // Shooters may step back at any time. A melee stack does so only when it is its side's last or
    // has already waited, and otherwise leaves the work to its allies first.
    bool alone = true;
    for (const auto& x : b.stacks)
      if (x.alive && x.side == m && x.idx != ai) alone = false;
    const bool may_fall_back = alone || A().waited_this_round;
    if (A().ranged || may_fall_back) {
      for (const auto& [c, s] : reach) {
        // Only a cell with no enemy beside it and none able to come counts as an escape; the first
        // one the battle accepts is taken.
        if (_count_other_adjacent_enemies(b, c, n, -1) == 0 && _melee_threat_at(b, A(), c) == 0) {
          if (b.act_move(c)) return;
        }
      }
    }
    // No escape was found, so the least bad attack on a neighbour is still made.
    if (fallback >= 0 && may_fall_back && b.act_attack(fallback)) return;
  }

  // Siege walk.
  if (b.siege_mode && m == 0 && !leaps(A()) && !passes(A())) {
    // Stacks that leap or pass through others skip this walk, since its paths are computed without
    // those abilities.
    if (_siege_ground_turn(b, ai, n)) return;
  }

  // Approach.
  int target = -1;
  // Leaping melee stacks go for an unguarded shooter first; with none in range they head for the
  // nearest enemy like the rest.
  if (leaps(A()) && !A().ranged) target = _pick_flank_target(b, A(), n);
  if (target < 0) target = _pick_nearest_enemy(b, A().pos, n);
  if (target >= 0) {
    Cell step = HexGrid::find_best_approach_cell(A().pos, b.stacks[static_cast<size_t>(target)].pos,
                                                 static_cast<int>(speed), leaps(A()), passes(A()), occ.set, obstacles);
    if (!(step == A().pos)) {
      // Waits instead of walking into reach: nobody can strike the stack where it stands, but
      // somebody could on the next cell. The enemy then has to come first.
      if (!A().waited_this_round && !A().ranged && _melee_threat_at(b, A(), A().pos) == 0 &&
          _melee_threat_at(b, A(), step) > 0) {
        if (b.act_wait()) return;
      }
      if (b.act_move(step)) return;
    }
  }

  // Wait or skip.
  if (b.normal_queue.empty() && b.wait_queue.empty()) {
    // With both queues empty there is nobody to wait for. The skip is also the last resort when
    // waiting is refused, so the turn does not hang.
    b.act_skip();
  } else if (!b.act_wait()) {
    b.act_skip();
  }
}

// ---------------------------------------------------------------- protocol choice

double BattleAI::_cleanse_value(const StatusMap& statuses, bool enemy) {
  // Harmful statuses add and helpful ones subtract, with the sign turned for an enemy. BLIND and
  // BLESS together give 2.25 - 0.75 = 1.5 on an ally and -1.5 on an enemy, where cleansing would
  // help the foe.
  double sum = 0.0;
  for (const auto& [id, turns] : statuses.items()) {
    if (id == "BLIND" || id == "BERSERK" || id == "TECH_LOCKED" || id == "KILLSWITCH_STUN" || id == "FORGETFULNESS")
      sum += 2.25;
    else if (id == "SLOW" || id == "CURSE")
      sum += 0.65;
    else if (id == "BLESS" || id == "HASTE" || id == "PRAYER" || id == "SHIELD" || id == "AIR_SHIELD" ||
             id == "STONE_SKIN" || id == "LAW_VEIL")
      sum -= 0.75;
  }
  return enemy ? -sum : sum;
}

double BattleAI::_damage_protocol_value(const HexCombatSim& b, const ojson& protocol, int own_side, int target_idx) {
  return _damage_protocol_value(b, ProtocolFacts::of(protocol), own_side, target_idx);
}

double BattleAI::_damage_protocol_value(const HexCombatSim& b, const ProtocolFacts& protocol, int own_side,
                                        int target_idx) {
  double value = 0.0;
  // One protocol can hit several stacks, so the value is the sum over all hits, own stacks
  // included.
  for (const auto& hit : b.protocol_damage_hits(protocol, own_side, target_idx)) {
    if (!b._valid_stack(hit.idx)) continue;
    const BattleStack& s = b.stacks[static_cast<size_t>(hit.idx)];
    const double h = static_cast<double>(std::max<int64_t>(1, s.max_hp));
    // The shield absorbs first, and damage beyond the stack's remaining hit points earns nothing.
    const int64_t d = std::min(HexCombatSim::_stack_total_hp(s), std::max<int64_t>(0, hit.damage - s.shield_hp));
    const int64_t kills = b._preview_kills_for_damage(s, hit.damage);
    const double u = _unit_cost(b, s);
    // Damage left over after whole kills counts as a fraction: 130 points on 50 hp units with 2
    // kills is worth 2.6 units.
    double gain = (static_cast<double>(kills) +
                   std::max(0.0, static_cast<double>(d) - static_cast<double>(kills) * h) / h) *
                  u;
    if (s.side == own_side) {
      // Own losses weigh a quarter more than they would on the enemy, so an area hit must clearly
      // favour the caster.
      value -= 1.25 * gain;
    } else {
      // A wipe-out earns a quarter more. A blinded stack that survives costs 0.45 per remaining
      // unit: with 2 of 10 killed that is 2 - 3.6 = -1.6 units, so it is better left blinded.
      if (kills >= s.count)
        gain *= 1.25;
      else if (s.has_status("BLIND"))
        gain -= 0.45 * static_cast<double>(s.count - kills) * u;
      value += gain * _target_threat_multiplier(b, s, own_side);
    }
  }
  return value;
}

double BattleAI::_support_protocol_value(const HexCombatSim& b, std::string_view effect, const BattleStack& s,
                                         bool enemy) {
  // The root keeps huge stacks from drowning the rest: 10 units worth 90 give 3 x 30 = 90, and
  // four times the count only doubles it.
  const double v = 3.0 * std::sqrt(static_cast<double>(std::max<int64_t>(0, s.count)) * _unit_cost(b, s));
  if (enemy) {
    if (effect == "CLEANSE_STATUS") return v * _cleanse_value(s.statuses, true);
    if (effect == "STUN_UNTIL_HIT" || effect == "ATTACK_NEAREST_UNIT") {
      if (s.has_tag(Tag::IMMUNE_MIND) || s.has_status("BLIND") || s.has_status("BERSERK") ||
          b._has_aura_immune_jailbreak(s.side))
        return 0.0;
      if (effect == "ATTACK_NEAREST_UNIT") {
        int nearest = -1;
        int best_d = std::numeric_limits<int>::max();
        for (const auto& x : b.stacks) {
          if (!x.alive || x.idx == s.idx) continue;
          int d = HexGrid::hex_distance(s.pos, x.pos);
          if (d < best_d) {
            best_d = d;
            nearest = x.idx;
          }
        }
        // Making a stack attack its nearest neighbour pays only if that neighbour is on its own
        // side; otherwise it would strike the caster's stacks.
        if (nearest < 0 || b.stacks[static_cast<size_t>(nearest)].side != s.side) return 0.0;
      }
      return s.ranged ? 1.8 * v : 1.25 * v;
    }
    if (s.has_tag(Tag::IMMUNE_SOFT_DEBUFF)) return 0.0;
    if (effect == "SPEED_MINUS_25_TO_50") return (!s.ranged && !s.has_status("SLOW")) ? v : 0.0;
    // This debuff stacks, so it keeps its worth until the defence has been lowered by 8.
    if (effect == "DEF_MINUS_3_TO_5_STACKABLE") return s.def_buff > -8 ? 0.8 * v : 0.0;
    if (effect == "FORCE_MIN_DMG") return (!s.has_status("CURSE") && s.dmg_min < s.dmg_max) ? v : 0.0;
    if (effect == "DISABLE_RANGED")
      return (b.uses_ranged_attack(s) && !s.has_status("FORGETFULNESS")) ? 1.6 * v : 0.0;
    return 0.0;
  }
  const int enemy_side = 1 - s.side;
  if (effect == "CLEANSE_STATUS") return v * _cleanse_value(s.statuses, false);
  if (effect == "SPAWN_1HP_CLONE") {
    if (s.is_clone || !b.uses_ranged_attack(s)) return 0.0;
    const OccupiedMap occ = b.get_occupied_map();
    // The clone needs a free cell beside the original, or the cast is worth nothing.
    for (Cell nb : HexGrid::neighbors_of(s.pos))
      if (!occ.has(nb) && !b.obstacles.has(nb)) return 1.5 * v;
    return 0.0;
  }
  if (effect == "HEAL_REVIVE_BASE_40_SP_50") {
    const BattleHeroState* h = b._hero(s.side);
    const int64_t sp = h ? h->sp : 1;
    // Measured against the starting count, so fallen units count as missing. With sp 4 the heal is
    // capped at 80 + 200 = 280, which on 50 hp units is worth 5.6 of them.
    const int64_t missing = s.initial_count * s.max_hp - HexCombatSim::_stack_total_hp(s);
    const double heal = static_cast<double>(std::min(std::max<int64_t>(missing, 0), 80 + 50 * sp));
    return heal / static_cast<double>(std::max<int64_t>(1, s.max_hp)) * _unit_cost(b, s);
  }
  if (effect == "SPEED_PLUS_3_TO_5") {
    if (s.has_status("HASTE") || b.uses_ranged_attack(s)) return 0.0;
    const int64_t speed = b._eff_speed(s);
    const int d = _nearest_enemy_distance(b, s.pos, enemy_side);
    // Speed helps only when it brings an enemy into range: at speed 5 that means distances 7 to
    // 12. Nearer ones are reached anyway, farther ones are not.
    return (d > speed + 1 && d <= speed + 7) ? 1.15 * v : 0.0;
  }
  if (effect == "FORCE_MAX_DMG") return (!s.has_status("BLESS") && s.dmg_min < s.dmg_max) ? v : 0.0;
  if (effect == "DEF_PLUS_3_TO_6") return !s.has_status("STONE_SKIN") ? 0.65 * v : 0.0;
  if (effect == "MELEE_DMG_TAKEN_MINUS_15_TO_30")
    return (!s.has_status("SHIELD") && _nearest_enemy_distance(b, s.pos, enemy_side) <= 3) ? v : 0.0;
  if (effect == "RANGED_DMG_TAKEN_MINUS_25_TO_50") {
    if (s.has_status("AIR_SHIELD")) return 0.0;
    for (const auto& x : b.stacks)
      if (x.alive && x.side == enemy_side && b.uses_ranged_attack(x)) return 0.8 * v;
    return 0.0;
  }
  if (effect == "ATK_DEF_SPEED_PLUS_2_TO_4") return !s.has_status("PRAYER") ? 1.25 * v : 0.0;
  return 0.0;
}

// Serves two cases: freeing a shooter caught in melee, and dropping a melee stack beside a lone
// shooter. An invalid candidate means the jump is not worth it.
BattleAI::CastCandidate BattleAI::_teleport_target(const HexCombatSim& b, const BattleStack& s, int enemy_side) {
  CastCandidate out;
  const double v = 3.0 * std::sqrt(static_cast<double>(std::max<int64_t>(0, s.count)) * _unit_cost(b, s));
  const OccupiedMap occ = b.get_occupied_map();
  const CellSet obstacles = b.obstacle_cells();
  if (s.ranged && b.is_engaged_in_melee(s.idx)) {
    BoardReach jumps;
    // Looks up to 4 hexes away as if leaping, since a jump ignores what stands between.
    HexGrid::fill_reach(jumps, s.pos, 4, true, false, occ.set, obstacles);
    for (const auto& [c, steps] : jumps) {
      if (_nearest_enemy_distance(b, c, enemy_side) > 2 && _melee_threat_at(b, s, c) == 0) {
        out = CastCandidate{true, s.idx, c, 1.6 * v};
        return out;
      }
    }
    return out;
  }
  if (!s.ranged && _nearest_enemy_distance(b, s.pos, enemy_side) > b._eff_speed(s) + 1) {
    int f = _pick_flank_target(b, s, enemy_side);
    if (f < 0) return out;
    const BattleStack& fs = b.stacks[static_cast<size_t>(f)];
    AttackPreview p = b.preview_attack_outcome(s, fs, 0);
    // The raid must pay even on bad rolls: it wipes the target out, or its fewest kills exceed the
    // most it can lose.
    if (!(p.lethal || p.kills_min > p.ret_kills_max)) return out;
    for (Cell nb : HexGrid::neighbors_of(fs.pos)) {
      if (occ.has(nb) || b.obstacles.has(nb)) continue;
      // The landing cell may touch the target alone, no other enemy.
      if (_count_other_adjacent_enemies(b, nb, enemy_side, f) > 0) continue;
      out = CastCandidate{true, s.idx, nb, 1.45 * v};
      return out;
    }
  }
  return out;
}

// Looks for one cell beside an own shooter where a barrier keeps the nearest walking enemy from
// getting next to it. The first shooter that can be helped settles the choice.
BattleAI::CastCandidate BattleAI::_force_field_target(const HexCombatSim& b, int own_side) {
  CastCandidate out;
  const OccupiedMap occ = b.get_occupied_map();
  const CellSet obstacles = b.obstacle_cells();
  for (const auto& sh : b.stacks) {
    if (!sh.alive || sh.side != own_side || !b.uses_ranged_attack(sh)) continue;
    int ei = _pick_nearest_enemy(b, sh.pos, 1 - own_side);
    if (ei < 0) continue;
    const BattleStack& e = b.stacks[static_cast<size_t>(ei)];
    if (e.ranged || leaps(e) || passes(e)) continue;
    const int d = HexGrid::hex_distance(sh.pos, e.pos);
    const int64_t speed = b._eff_speed(e);
    // Closer than 2 the enemy is already beside the shooter; beyond speed + 1 it cannot arrive in
    // one move.
    if (d < 2 || d > speed + 1) continue;
    const NeighborList around = HexGrid::neighbors_of(sh.pos);
    auto fill_enemy_reach = [&](const CellSet& obs, BoardReach& out) {
      HexGrid::fill_reach(out, e.pos, static_cast<int>(speed), false, false, occ.set, obs);
    };
    BoardReach open_reach, barred_reach;
    fill_enemy_reach(obstacles, open_reach);
    if (!reaches_any(open_reach, around)) continue;
    for (Cell x : around) {
      // A cell the enemy cannot enter gains nothing from a barrier, and one that would split the
      // board is ruled out.
      if (!open_reach.has(x) || HexGrid::would_disconnect_board(x, obstacles)) continue;
      CellSet with_barrier = obstacles;
      with_barrier.add(x);
      fill_enemy_reach(with_barrier, barred_reach);
      // Accepted only if every cell around the shooter is now out of reach. The -1 marks a cast
      // aimed at a cell and not at a stack.
      if (!reaches_any(barred_reach, around)) {
        out = CastCandidate{true, -1, x,
                            5.0 * std::sqrt(static_cast<double>(std::max<int64_t>(0, sh.count)) * _unit_cost(b, sh))};
        return out;
      }
    }
  }
  return out;
}

// Finds the best target for each affordable combat protocol, then casts the one with the best
// value for its price. Nothing is cast when the fight is nearly won.
void BattleAI::_try_cast_best_protocol(HexCombatSim& b, int own_side, int enemy_side) {
  const BattleStack* active = b.get_active_stack();
  if (!active || !b.data || _winning_cleanup(b, *active)) return;
  const BattleHeroState* hero = b._hero(own_side);
  if (!hero || !hero->protocols.is_array()) return;
  const int64_t tokens = hero->tokens;
  std::string best_pid;
  CastCandidate best_cand;
  // Starting at the threshold means a weak cast is skipped and the tokens are kept.
  double best_eff = CAST_THRESHOLD;
  for (const auto& id : hero->protocols) {
    if (!id.is_string()) continue;
    const std::string& pid = id.get_ref<const std::string&>();
    const ProtocolFacts* rec = b._ai_protocols.get(b.data, pid);
    if (!rec || rec->scope != "COMBAT") continue;
    const int64_t cost = HexCombatSim::protocol_token_cost(*hero, *rec);
    if (tokens < cost) continue;
    const std::string& effect = rec->effect;
    const int64_t level = rec->level;
    CastCandidate cand;
    if (effect == "SPAWN_BARRIER_2T") {
      cand = _force_field_target(b, own_side);
    } else {
      const bool damage = HexCombatSim::is_damage_protocol(effect);
      for (const auto& s : b.stacks) {
        if (!s.alive) continue;
        const bool enemy = s.side == enemy_side;
        // LAW_VEIL shuts out protocols up to level 4, so such a stack is no target for them.
        if (enemy && level <= 4 && s.has_status("LAW_VEIL")) continue;
        double score = 0.0;
        Cell cell{-1, -1};
        if (damage) {
          if (!enemy) continue;
          score = _damage_protocol_value(b, *rec, own_side, s.idx);
        } else if (effect == "COMBAT_TELEPORT_ALLY" && !enemy) {
          CastCandidate t = _teleport_target(b, s, enemy_side);
          if (t.valid) {
            score = t.score;
            cell = t.cell;
          }
        } else {
          score = _support_protocol_value(b, effect, s, enemy);
        }
        if (score > cand.score) cand = CastCandidate{true, s.idx, cell, score};
        // This effect hits the same stacks whatever the target, so one evaluation is enough.
        if (effect == "ALL_UNITS_DMG_BASE_60_SP_40") break;
      }
    }
    // Dividing by the root of the price favours cheap casts without ruling out dear ones: 250 for
    // 4 tokens gives 125 and beats 300 for 9, which gives 100. A free protocol is reckoned as
    // costing 1.
    const double eff = cand.score / std::sqrt(static_cast<double>(std::max<int64_t>(1, cost)));
    if (cand.valid && eff > best_eff) {
      best_eff = eff;
      best_pid = pid;
      best_cand = cand;
    }
  }
  if (!best_pid.empty()) b.act_cast_protocol(best_pid, best_cand.idx, best_cand.cell);
}

}  // namespace qdr
