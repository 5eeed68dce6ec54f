#pragma once
// The computer's battle play. No state and no random draws: every choice is a function of the battle,
// and among equal candidates the first in the stated order wins (only a strictly better one replaces it).

#include <cstdint>
#include <string_view>

#include "data/json_util.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/hex_grid.h"

namespace qdr {

class BattleAI {
 public:
  BattleAI() = delete;

  // A cast is made only when its value per square root of its cost is strictly above this.
  static constexpr double CAST_THRESHOLD = 22.0;

  // Plays the active stack's turn: exactly one stack turn ends (a drone strike and a cast come on top).
  static void take_turn(HexCombatSim& b);

  static double _unit_cost(const HexCombatSim& b, const BattleStack& s);
  static double _target_threat_multiplier(const HexCombatSim& b, const BattleStack& enemy, int own_side);
  static bool _is_pinning_ally_shooter(const HexCombatSim& b, const BattleStack& enemy, int own_side);
  static int _count_other_adjacent_enemies(const HexCombatSim& b, Cell cell, int side, int excluded_idx);
  static int _melee_threat_at(const HexCombatSim& b, const BattleStack& s, Cell cell);
  static int _pick_nearest_enemy(const HexCombatSim& b, Cell cell, int side);
  static int _pick_best_target(const HexCombatSim& b, int side);
  static int _pick_best_ranged_target(const HexCombatSim& b, const BattleStack& shooter, int enemy_side);
  static int _pick_flank_target(const HexCombatSim& b, const BattleStack& s, int enemy_side);
  static int64_t _concentration_reserve(const HexCombatSim& b, const BattleStack& s);
  static bool _winning_cleanup(const HexCombatSim& b, const BattleStack& s);
  static bool _is_siege_section(const HexCombatSim& b, Cell cell);
  static Cell _pick_siege_drone_target(const HexCombatSim& b);
  static bool _siege_ground_turn(HexCombatSim& b, int stack_idx, int enemy_side);

  // ---- Protocol choice ----
  struct CastCandidate {
    bool valid = false;  // false: the empty candidate (score 0)
    int idx = -1;
    Cell cell{-1, -1};
    double score = 0.0;
  };
  static void _try_cast_best_protocol(HexCombatSim& b, int own_side, int enemy_side);
  static double _damage_protocol_value(const HexCombatSim& b, const ojson& protocol, int own_side, int target_idx);
  static double _damage_protocol_value(const HexCombatSim& b, const ProtocolFacts& protocol, int own_side,
                                       int target_idx);
  static double _support_protocol_value(const HexCombatSim& b, std::string_view effect, const BattleStack& s,
                                        bool enemy);
  static double _cleanse_value(const StatusMap& statuses, bool enemy);
  static int _nearest_enemy_distance(const HexCombatSim& b, Cell cell, int side);
  static CastCandidate _teleport_target(const HexCombatSim& b, const BattleStack& s, int enemy_side);
  static CastCandidate _force_field_target(const HexCombatSim& b, int own_side);

  // Effective kills of a preview on a stack, and of its retaliation on the attacker.
  static double _effective_kills(const AttackPreview& p, const BattleStack& target);
  static double _effective_ret_kills(const AttackPreview& p, const BattleStack& attacker);
};

}  // namespace qdr
