/*
 * Chooses one command for a side by testing candidates in order: a shot, a strike from each cell
 * beside the target, then a step closer. Each of these goes through accepted(), and the first one
 * the battle takes is returned. deploy_done and skip are returned without a trial.
 */
#include "sim/arena/arena_bot_moves.h"

#include <climits>

#include "sim/battle/hex_combat_sim.h"
#include "sim/hex_grid.h"

namespace qdr {

namespace {

ojson cell_json(Cell c) { return ojson::array({c.c, c.r}); }

bool accepted(const HexCombatSim& battle, const ArenaBotMove& m, int side) {
  // Applying a command changes the battle, so each try pays for a full copy and the caller's
  // battle stays as it was.
  HexCombatSim trial = battle;
  return trial.apply_arena_command(m.command, m.args, side);
}

}  // namespace

std::optional<ArenaBotMove> ArenaBotMoves::choose(const HexCombatSim& battle, int side) {
  if (battle.finished || battle.arena_next_side() != side) return std::nullopt;
  if (battle.tactics_phase) return ArenaBotMove{"deploy_done", ojson::array()};
  const BattleStack* me = battle.get_active_stack();
  if (!me) return ArenaBotMove{"skip", ojson::array()};
  // Enemies nearest first (stable on the stack order).
  const BattleStack* target = nullptr;
  for (const BattleStack& s : battle.stacks)
    if (s.alive && s.side != side &&
        (!target || HexGrid::hex_distance(me->pos, s.pos) < HexGrid::hex_distance(me->pos, target->pos)))
      target = &s;
  if (target) {
    // The cell (-1, -1) stands for no chosen cell; the strikes below name a real one.
    ArenaBotMove shot{"attack", ojson::array({target->idx, cell_json(Cell{-1, -1})})};
    if (accepted(battle, shot, side)) return shot;
    for (const Cell& n : HexGrid::get_neighbors(target->pos)) {
      ArenaBotMove hit{"attack", ojson::array({target->idx, cell_json(n)})};
      if (accepted(battle, hit, side)) return hit;
    }
    // The reachable cell nearest the target.
    Cell best{-1, -1};
    int best_d = INT_MAX;
    for (const auto& [cell, steps] : battle._stack_reach(*me)) {
      (void)steps;
      const int d = HexGrid::hex_distance(cell, target->pos);
      if (d < best_d) {
        best_d = d;
        best = cell;
      }
    }
    // Only a strictly shorter distance counts: at distance 5 with a best cell also at 5, the stack
    // skips instead of wandering sideways.
    if (best.c >= 0 && best_d < HexGrid::hex_distance(me->pos, target->pos)) {
      ArenaBotMove step{"move", ojson::array({cell_json(best)})};
      if (accepted(battle, step, side)) return step;
    }
  }
  return ArenaBotMove{"skip", ojson::array()};
}

}  // namespace qdr
