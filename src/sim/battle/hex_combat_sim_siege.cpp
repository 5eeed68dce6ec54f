// Castle defences (walls, gate, tower, drone), sanctum barriers, attacks on obstacles, deployment zones,
// and the end-of-battle summaries.

#include <algorithm>
#include <cmath>

#include "sim/battle/hex_combat_sim.h"

namespace qdr {

namespace {

// Sets up siege and sanctum obstacles, then resolves the damage dealt by and to them during
// battle. Setup fills the shared obstacle map around cells already taken, and the tower, drone and
// stack attacks later read that map. Drone strikes and stack attacks both go through
// _damage_obstacle, which turns destroyed siege pieces into rubble records. Tower shots go the
// other way and hurt side 0 stacks, at most once per round. Actions check legality first and
// return false without changing state when refused.
BattleObstacle siege_piece(int64_t hp, const char* art) {
  BattleObstacle o;
  o.hp = hp;
  o.turns_left = -1;
  o.destructible = true;
  o.max_hp = hp;
  o.siege_art = art;
  return o;
}

bool is_castle_art(const BattleObstacle& o) {
  return o.siege_art && (*o.siege_art == "wall" || *o.siege_art == "gate" || *o.siege_art == "tower");
}

}  // namespace

// In a horizontal siege the wall row belongs to neither side; otherwise side 0 gets columns 0 to 2
// and side 1 the last three. Invalid cells or sides are refused.
bool HexCombatSim::is_deployment_cell_for_side(Cell cell, int side) const {
  if (!HexGrid::is_valid(cell) || !_valid_side(side)) return false;
  if (horizontal_siege) return side == 0 ? cell.r > SIEGE_WALL_ROW : cell.r < SIEGE_WALL_ROW;
  return side == 0 ? cell.c <= 2 : cell.c >= HexGrid::COLS - 3;
}

// Takes 6.5% of the stack's health, rounded and then held within 25 to 90: 1000 health gives 65,
// 200 gives 13 raised to 25, and 2000 gives 130 cut to 90.
int64_t HexCombatSim::tower_damage_for_stack_hp(int64_t hp) {
  return std::clamp<int64_t>(cut_to_int64(std::round(0.065 * static_cast<double>(hp))), 25, 90);
}

void HexCombatSim::add_castle_defenses(int64_t fort_lv, bool across) {
  siege_mode = true;
  horizontal_siege = across;
  if (across) {
    // Indexed by slot, spreading stacks outwards from column 5: slot 0 stands at 5, slot 1 at 3,
    // slot 2 at 7.
    static constexpr int COLUMN_BY_SLOT[] = {5, 3, 7, 1, 9, 0, 10};
    for (auto& s : stacks) {
      int slot = std::clamp(s.slot, 0, 6);
      s.pos = Cell{COLUMN_BY_SLOT[slot], s.side == 0 ? 5 : 1};
    }
  }
  siege_fort_lv = std::max<int64_t>(1, fort_lv);
  siege_drone_ready = true;
  siege_tower_cell = Cell{-1, -1};
  siege_tower_fired_round = 0;
  // Occupancy must be read after the stacks are moved above, or walls and tower would be placed
  // against their old positions.
  OccupiedMap occ = get_occupied_map();
  std::vector<Cell> line;
  Cell gate;
  if (across) {
    for (int c = 0; c < HexGrid::COLS; ++c) line.push_back(Cell{c, SIEGE_WALL_ROW});
  } else {
    for (int r = 0; r < HexGrid::ROWS; ++r) line.push_back(Cell{HexGrid::COLS - 4, r});
  }
  // The middle cell of the line becomes the gate. If a stack or obstacle already holds it, the
  // loop below skips it and the line gets no gate.
  gate = line[line.size() / 2];
  const int64_t wall_hp = siege_fort_lv >= 3 ? 260 : 220;
  const int64_t gate_hp = siege_fort_lv >= 3 ? 170 : 150;
  for (Cell c : line) {
    if (occ.has(c) || obstacles.has(c)) continue;
    obstacles.set(c, c == gate ? siege_piece(gate_hp, "gate") : siege_piece(wall_hp, "wall"));
  }
  if (siege_fort_lv >= 2) {
    static const std::vector<Cell> ORDINARY = {{8, 0}, {9, 0}, {8, 6}, {9, 1}, {10, 0}, {10, 6}};
    static const std::vector<Cell> ACROSS = {{8, 1}, {2, 1}};
    // The first free candidate wins. If none is free, siege_tower_cell stays at -1,-1 and the
    // tower never counts as active.
    for (Cell c : across ? ACROSS : ORDINARY) {
      if (occ.has(c) || obstacles.has(c)) continue;
      BattleObstacle tower = siege_piece(160, "tower");
      tower.is_tower = true;
      obstacles.set(c, tower);
      siege_tower_cell = c;
      break;
    }
    // Damage is scaled to the largest living side 0 stack by its initial count, so it does not
    // shrink as that stack takes losses.
    int64_t largest = 0;
    for (const auto& s : stacks)
      if (s.side == 0 && s.alive) largest = std::max(largest, s.initial_count * s.max_hp);
    siege_tower_dmg = tower_damage_for_stack_hp(largest);
    _fire_siege_tower_out_of_round();
  }
}

void HexCombatSim::_fire_siege_tower_out_of_round() {
  const int64_t fired_before = siege_tower_fired_round;
  _fire_siege_tower_if_active();
  // An unchanged round marker means no shot was fired, so the turn order needs no repair.
  if (siege_tower_fired_round == fired_before) return;
  // Round 1's actor was chosen before this shot: a finished battle has none, and a stack the shot
  // destroyed hands the turn on instead of acting dead.
  if (finished) {
    active_stack_idx = -1;
    return;
  }
  const BattleStack* a = get_active_stack();
  if (a != nullptr && !a->alive) _advance();
}

bool HexCombatSim::is_siege_tower_active() const {
  if (!siege_mode || !HexGrid::is_valid(siege_tower_cell)) return false;
  // Only the tower itself shoots: a rock or barrier later placed on its cell does not re-arm it.
  const BattleObstacle* ob = obstacles.find(siege_tower_cell);
  if (ob == nullptr || !ob->is_tower) return false;
  for (const auto& s : stacks)
    if (s.side == 1 && s.alive) return true;
  return false;
}

void HexCombatSim::_fire_siege_tower_if_active() {
  // The round marker limits the tower to one shot per round; nothing is fired during the tactics
  // phase.
  if (finished || tactics_phase || siege_tower_fired_round >= round_num || !is_siege_tower_active()) return;
  int target = -1;
  int64_t best = -1;
  for (const auto& s : stacks) {
    if (s.side != 0 || !s.alive) continue;
    int64_t hp = _stack_total_hp(s);
    // The strict comparison lets the earlier stack keep the target on a tie.
    if (hp > best) {
      best = hp;
      target = s.idx;
    }
  }
  if (target < 0) return;
  siege_tower_fired_round = round_num;
  _apply_damage(target, siege_tower_dmg);
  _log("TOWER:" + std::to_string(siege_tower_cell.c) + "," + std::to_string(siege_tower_cell.r) + "->" +
       std::to_string(target) + ":DMG=" + std::to_string(siege_tower_dmg));
  CombatEvent ev;
  ev.type = "TOWER_SHOT";
  ev.from = siege_tower_cell;
  ev.to = stacks[static_cast<size_t>(target)].pos;
  ev.dmg = siege_tower_dmg;
  _emit(ev);
  _check_battle_end();
}

// Each artillery level adds 15% and the wall-break sub-skill multiplies the result by 1.5, so
// level 3 with it gives 1.45 * 1.5 = 2.175 times the base. Without a hero the base damage applies.
int64_t HexCombatSim::get_siege_drone_damage() const {
  const BattleHeroState* h = _hero(0);
  int64_t lv = h ? std::clamp<int64_t>(h->skill_level("SK_ARTILLERY"), 0, 3) : 0;
  double m = 1.0 + 0.15 * static_cast<double>(lv);
  if (h && h->has_sub("SUB_ART_WALL_BREAK")) m *= 1.5;
  return cut_to_int64(std::round(static_cast<double>(SIEGE_DRONE_BASE_DMG) * m));
}

// Negative damage counts as zero, so a hit can't repair an obstacle. An obstacle without siege art
// disappears without leaving rubble.
void HexCombatSim::_damage_obstacle(Cell cell, int64_t dmg) {
  BattleObstacle* ob = obstacles.find(cell);
  if (ob == nullptr) return;
  ob->hp = sat_add(ob->hp, -std::max<int64_t>(0, dmg));
  if (ob->hp > 0) return;
  if (ob->siege_art) {
    const std::string& art = *ob->siege_art;
    if (art == "tower") siege_rubble.set(cell, "tower_destroyed");
    else if (art == "sanctum_barrier") siege_rubble.set(cell, "sanctum_broken");
    else siege_rubble.set(cell, "rubble");
  }
  // Erasing comes last because art above refers to a string inside this obstacle.
  obstacles.erase(cell);
}

bool HexCombatSim::act_siege_drone_strike(Cell cell) {
  if (finished || !siege_mode || !siege_drone_ready) return false;
  const BattleObstacle* ob = obstacles.find(cell);
  if (ob == nullptr || !ob->destructible) return false;
  // The single charge is spent only once the target is known to be valid. Unlike a stack's attack,
  // the strike does not advance the turn.
  siege_drone_ready = false;
  int64_t dmg = get_siege_drone_damage();
  _damage_obstacle(cell, dmg);
  _log("DRONE:" + std::to_string(cell.c) + "," + std::to_string(cell.r) + ":DMG=" + std::to_string(dmg));
  CombatEvent ev;
  ev.type = "DRONE_STRIKE";
  ev.from = Cell{0, 1};
  ev.to = cell;
  ev.dmg = dmg;
  _emit(ev);
  return true;
}

// Puts up to three barriers on rows 2 to 4 in front of the defending side. It leaves siege_mode
// alone, so these barriers alone do not enable the drone.
void HexCombatSim::add_sanctum_defenses(int defending_side) {
  int column = defending_side == 0 ? 3 : HexGrid::COLS - 4;
  OccupiedMap occ = get_occupied_map();
  for (int r = 2; r <= 4; ++r) {
    Cell c{column, r};
    if (occ.has(c) || obstacles.has(c)) continue;
    obstacles.set(c, siege_piece(160, "sanctum_barrier"));
  }
}

// Returns 0 when the active stack may not attack the cell, which act_attack_obstacle treats as a
// refusal. Ranged stacks reach any distance, others only adjacent cells.
int64_t HexCombatSim::preview_obstacle_damage(Cell cell) const {
  const BattleStack* a = get_active_stack();
  if (finished || a == nullptr) return 0;
  const BattleObstacle* ob = obstacles.find(cell);
  if (ob == nullptr || !ob->destructible) return 0;
  if (!a->ranged && HexGrid::hex_distance(a->pos, cell) > 1) return 0;
  // Side 1 can't hit the castle's own walls, gate or tower, but other destructible obstacles stay
  // open to it.
  if (siege_mode && a->side == 1 && is_castle_art(*ob)) return 0;
  // Uses maximum damage with no roll, so preview and attack agree. Two units with dmg_max 3 give
  // 6, raised to 15; wall break makes that 22.5, rounded to 23.
  int64_t d = std::max<int64_t>(15, a->count * a->dmg_max);
  if (_hero_has_sub(a->side, "SUB_ART_WALL_BREAK")) d = cut_to_int64(std::round(1.5 * static_cast<double>(d)));
  return d;
}

bool HexCombatSim::act_attack_obstacle(Cell cell) {
  int64_t dmg = preview_obstacle_damage(cell);
  if (dmg <= 0) return false;
  BattleStack* a = get_active_stack();
  int i = a->idx;
  Cell from = a->pos;
  _damage_obstacle(cell, dmg);
  _log("OBS_ATK:" + std::to_string(i) + "->" + std::to_string(cell.c) + "," + std::to_string(cell.r) +
       ":DMG=" + std::to_string(dmg));
  CombatEvent ev;
  ev.type = "OBS_HIT";
  ev.from = from;
  ev.to = cell;
  ev.dmg = dmg;
  _emit(ev);
  // The acting stack's statuses tick before the turn passes on, as for an action that uses up its
  // turn.
  _tick_statuses(i);
  _advance();
  return true;
}

// Keeps one entry per surviving stack, so two stacks of the same unit stay separate. Clones are
// left out.
std::vector<ArmyStack> HexCombatSim::get_surviving_army(int side) const {
  std::vector<ArmyStack> out;
  for (const auto& s : stacks)
    if (s.side == side && s.alive && s.count > 0 && !s.is_clone) {
      ArmyStack a;
      a.unit_id = s.unit_id;
      a.count = s.count;
      out.push_back(std::move(a));
    }
  return out;
}

// Merges stacks of the same unit, in order of first appearance. A destroyed stack still adds to
// initial but nothing to survived.
UnitLossSummary HexCombatSim::get_unit_loss_summary(int side) const {
  UnitLossSummary out;
  for (const auto& s : stacks) {
    if (s.side != side || s.is_clone) continue;
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == s.unit_id; });
    if (it == out.end()) {
      out.emplace_back(s.unit_id, UnitLoss{});
      // Adding an entry can invalidate the iterator from the search, so it is taken again from the
      // end.
      it = out.end() - 1;
    }
    it->second.initial = sat_add(it->second.initial, s.initial_count);
    if (s.alive) it->second.survived = sat_add(it->second.survived, s.count);
  }
  return out;
}

}  // namespace qdr
