#pragma once
// One battle on the 11x7 hex board between side 0 (attacker, left edge) and side 1 (defender, right edge).
// Deterministic: every draw comes from `rng`, seeded by setup_battle, so the same set-up and the same
// actions always give the same battle; online peers compare arena_state_digest after every command.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/data_loader.h"
#include "data/json_util.h"
#include "sim/battle/battle_records.h"
#include "sim/hex_grid.h"
#include "sim/rng.h"

namespace qdr {

// Cells held by living stacks: stack index per cell (-1 for none) and the presence set.
struct OccupiedMap {
  std::array<int, HexGrid::CELL_COUNT> idx;
  CellSet set;
  OccupiedMap() { idx.fill(-1); }
  int at(Cell c) const { return HexGrid::is_valid(c) ? idx[HexGrid::index_of(c)] : -1; }
  bool has(Cell c) const { return at(c) >= 0; }
};

// Result of one single strike.
struct StrikeResult {
  int64_t dmg = 0;
  bool luck = false;
};

// The attack/defence factor and the special factor of a strike.
struct StrikeFactors {
  double ad = 1.0;
  double special = 1.0;
};

// The part of a stack that preview strikes change. Previews work on this light copy instead of
// whole BattleStack copies (the AI previews every target of every turn); the rest is read from the stack.
struct PreviewHealth {
  int64_t count = 0;
  int64_t top_hp = 0;
  int64_t shield_hp = 0;
  bool alive = false;
  bool failover_used = false;
  bool first_strike_received = false;
  static PreviewHealth of(const BattleStack& s) {
    return PreviewHealth{s.count, s.top_hp, s.shield_hp, s.alive, s.failover_used, s.first_strike_received};
  }
};

// A number the AI reads from a stack's data record, kept per stack index with the unit id and data set
// it was read for (so a changed stack or data set reads again). The AI asks for a stack's unit value
// hundreds of times a battle, and a record lookup is a search by id and then by key.
class StackRecordMemo {
 public:
  const double* find(const DataLoader* data, const BattleStack& s) const;
  void put(const DataLoader* data, const BattleStack& s, double value);

 private:
  struct Entry {
    const DataLoader* data = nullptr;
    std::string unit_id;
    double value = 0.0;
    bool set = false;
  };
  std::vector<Entry> _entries;
};

// The fields of a protocol record that the cost, cast-choice and damage rules read, typed once.
struct ProtocolFacts {
  std::string scope;
  std::string effect;
  std::string school;
  int64_t level = 1;
  int64_t token_cost = 10;  // as written; the cost rule keeps it at 0 or more
  bool expert_mass = false;
  bool hard_cc = false;
  static ProtocolFacts of(const ojson& protocol);
};

// Typed protocol records of one data set by id, for the AI's cast choice, which weighs every protocol of
// its hero every turn (the records never change during a battle).
class ProtocolFactsMemo {
 public:
  // The facts of protocol `id` of `data`, or nullptr when it has no object record by that id. The
  // pointer stays valid while the data set stays the same (a deque does not move what it holds).
  const ProtocolFacts* get(const DataLoader* data, std::string_view id);

 private:
  const DataLoader* _data = nullptr;
  std::deque<std::pair<std::string, std::optional<ProtocolFacts>>> _by_id;
};

class HexCombatSim {
 public:
  static constexpr int MAX_CONCENTRATION_BARS = 3;
  static constexpr int POINTS_PER_BAR = 5;
  static constexpr int MAX_ROUNDS = 60;
  static constexpr int SIEGE_WALL_ROW = 3;
  static constexpr int SIEGE_DRONE_BASE_DMG = 80;
  static constexpr int MAX_ARMY_STACKS = 7;

  // ---- State (the fields callers read; set-up resets all but ai_tier and arena_sudden_death_round) ----
  const DataLoader* data = nullptr;
  Rng rng;
  int64_t match_seed = 1;
  int64_t round_num = 1;
  bool finished = false;
  int winner_side = -1;
  int retreated_side = -1;
  bool tactics_phase = false;
  int tactics_side = -1;
  std::vector<int> _tactics_queue;
  int64_t arena_sudden_death_round = 0;
  std::string ai_tier = "STANDARD";
  // The two options set-up keeps, set before it: the arena's sudden-death round (0 none) and the computer's tier.
  void set_match_options(int64_t sudden_death_round, const std::string& tier) {
    arena_sudden_death_round = sudden_death_round;
    ai_tier = tier;
  }
  bool siege_mode = false;
  bool horizontal_siege = false;
  int64_t siege_fort_lv = 1;
  bool siege_drone_ready = false;
  Cell siege_tower_cell{-1, -1};
  int64_t siege_tower_dmg = 35;
  int64_t siege_tower_fired_round = 0;
  std::vector<BattleHeroState> heroes;  // two after set-up, indexed by side
  std::vector<BattleStack> stacks;      // index == idx; never shrinks
  CellMap<std::string> siege_rubble;
  CellMap<BattleObstacle> obstacles;
  std::array<int64_t, 2> conc_points{0, 0};
  std::array<int64_t, 2> conc_bars{0, 0};
  std::array<bool, 2> hero_cast_used_round{false, false};
  std::vector<int> normal_queue, wait_queue, extra_queue;
  int active_stack_idx = -1;
  std::vector<std::string> action_log;
  std::array<double, 2> initial_power{1.0, 1.0};
  std::array<int64_t, 2> telemetry_casts{0, 0};
  std::array<int64_t, 2> protocol_tokens_spent{0, 0};
  std::array<int64_t, 2> telemetry_ults{0, 0};
  std::array<int64_t, 2> telemetry_waits{0, 0};
  bool tide_active = false;
  bool active_from_extra_or_wait = false;
  std::array<int64_t, 2> post_battle_bounty_cap{0, 0};
  std::array<std::vector<DeadUnitRecord>, 2> dead_units_log;
  std::vector<CombatEvent> last_combat_events;
  int64_t sovereign_lv = 0;
  Cell pulse_center{-1, -1};
  int64_t awakened_round = 0;
  int64_t sovereign_start_hp = 0;
  // Not battle state: the AI's unit values by stack (BattleAI::_unit_cost), never written to the digest.
  mutable StackRecordMemo _ai_unit_costs;
  // Not battle state either: the protocol records the AI weighs (BattleAI::_try_cast_best_protocol).
  mutable ProtocolFactsMemo _ai_protocols;

  // ---- Set-up (hex_combat_sim_setup.cpp) ----
  // Heroes are BattleHero records; armies arrays of ArmyStack (JSON, read tolerantly; at most 7 used).
  void setup_battle(const DataLoader& loader, int64_t seed, const BattleHero& attacker_hero, const ojson& attacker_army,
                    const BattleHero& defender_hero, const ojson& defender_army,
                    const std::vector<Cell>& preset_obstacles = {}, bool tide = false,
                    bool allow_defender_tactics = false, bool allow_attacker_tactics = true);
  void setup_battle(const DataLoader& loader, int64_t seed, const BattleHero& attacker_hero,
                    const std::vector<ArmyStack>& attacker_army, const BattleHero& defender_hero,
                    const std::vector<ArmyStack>& defender_army, const std::vector<Cell>& preset_obstacles = {},
                    bool tide = false, bool allow_defender_tactics = false, bool allow_attacker_tactics = true);
  static std::vector<std::string> _default_hero_protocols(std::string_view faction_id);
  static BattleHeroState _build_hero_state(const BattleHero& hero, int64_t& start_bars);
  static std::vector<Cell> generate_field_obstacles(int64_t seed, int64_t terrain_code = -1, bool gate_battle = false);

  // ---- Turn flow (hex_combat_sim_turns.cpp) ----
  // Active stack, or nullptr when none (battle over).
  BattleStack* get_active_stack();
  const BattleStack* get_active_stack() const;
  OccupiedMap get_occupied_map() const;
  CellSet obstacle_cells() const { return obstacles.cells(); }
  bool is_engaged_in_melee(int stack_idx) const;
  bool in_pulse(Cell cell) const;
  bool act_wait();
  bool act_skip();
  bool act_move(Cell dest);
  bool act_tactics_swap(Cell a, Cell b);
  void finish_tactics_phase();
  bool act_retreat(int side);
  std::vector<TurnOrderEntry> get_turn_order_preview_entries(int limit = 8) const;
  // Effective morale of a stack (hero morale, tide, adjacent morale auras), -3 .. 3.
  int64_t _stack_morale(const BattleStack& s) const;
  static bool is_incapacitated(const BattleStack& s);
  // Runs down the stack's statuses by one turn.
  void _tick_statuses(int stack_idx);
  // Builds the round's queues (also fires the siege tower / readies the drone in a siege).
  void _build_round_queue();
  // Passes the turn to the next actor (ends the round when the queues are empty).
  void _advance();
  void _end_round_decay_obstacles();
  void _run_boss_round();
  // Ordering of one side's stacks for a round (initiative, speed, slot); `preview` uses preview speed.
  std::vector<int> _merge_round_order(std::vector<int> side0, std::vector<int> side1, int64_t round,
                                      bool preview) const;
  int64_t _preview_speed(const BattleStack& s, int64_t round) const;
  // Walking reach of a stack this turn (its move rules, living stacks, obstacles).
  CellSteps _stack_reach(const BattleStack& s) const;
  // The same reach without allocating (the move and attack checks of every turn).
  void _fill_stack_reach(const BattleStack& s, BoardReach& out) const;

  // ---- End, digest and commands (hex_combat_sim.cpp) ----
  bool _check_battle_end();
  void _end_by_timeout();
  double _compute_side_power(int side) const;
  double get_remaining_power_ratio(int side) const;
  int64_t get_surviving_power_pct(int side) const;
  bool can_hero_cast_any_protocol(int side) const;
  int arena_next_side() const;
  bool apply_arena_command(std::string_view command, const ojson& args, int side);
  // The nineteen items the digest hashes, as one JSON array.
  ojson arena_state_json() const;
  std::string arena_state_digest() const;
  // The compact JSON text of arena_state_json(), written directly (what the digest hashes).
  std::string _state_text() const;
  // The same text written into `out` (cleared first), so a caller can keep one buffer.
  void _write_state_text(std::string& out) const;
  // Sudden-death factor of the current round (1.0 when off).
  double _sudden_death_factor() const;
  bool _valid_side(int side) const { return side == 0 || side == 1; }
  bool _valid_stack(int idx) const { return idx >= 0 && static_cast<size_t>(idx) < stacks.size(); }
  // The screens' bounds check of a stack index.
  bool has_stack(int idx) const { return _valid_stack(idx); }
  // "R<round>:" prefix of action-log lines.
  std::string _log_prefix() const;
  void _log(const std::string& rest) { action_log.push_back(_log_prefix() + rest); }

  // ---- Strikes and damage (hex_combat_sim_strikes.cpp) ----
  bool act_attack(int target_idx, Cell approach = Cell{-1, -1});
  bool uses_ranged_attack(const BattleStack& s) const;
  StrikeFactors _strike_multiplier(const BattleStack& attacker, const BattleStack& defender, bool ranged,
                                   int64_t moved_hexes, double extra_mult = 1.0) const;
  // The same with the defender's first_strike_received taken as `defender_struck_before` (previews of
  // later strikes).
  StrikeFactors _strike_multiplier(const BattleStack& attacker, const BattleStack& defender, bool ranged,
                                   int64_t moved_hexes, double extra_mult, bool defender_struck_before) const;
  StrikeResult _resolve_single_strike(int attacker_idx, int defender_idx, bool ranged, int64_t moved_hexes,
                                      bool counter = false, double extra_mult = 1.0);
  void _apply_damage(int stack_idx, int64_t dmg, bool magic = false);
  void _heal_stack(int stack_idx, int64_t amount);
  void _grant_shield(int stack_idx, int64_t amount);
  int64_t _guard_damage(const BattleStack& s, int64_t dmg) const;
  void _try_knockback(Cell pusher, int stack_idx);
  bool _stack_can_charge_concentration(const BattleStack& s) const;
  void _add_concentration(int side, int64_t points);
  static int64_t _stack_total_hp(const BattleStack& s);
  int64_t _eff_speed(const BattleStack& s) const;
  int64_t _eff_initiative(const BattleStack& s, int64_t round = -1) const;
  bool _hero_has_sub(int side, std::string_view sub) const;
  double _magic_resist(const BattleStack& s) const;
  double _protocol_resist_factor(int caster_side, const BattleStack& target) const;
  // Sets count/top_hp from a total (> 0).
  static void _set_total_hp(BattleStack& s, int64_t total);
  // The hero of a side, or nullptr.
  const BattleHeroState* _hero(int side) const;
  BattleHeroState* _hero(int side);
  int _strike_count(const BattleStack& s, bool ranged) const;

  // ---- Previews (hex_combat_sim_preview.cpp): never change the battle ----
  std::pair<int64_t, int64_t> preview_first_strike(const BattleStack& attacker, const BattleStack& defender,
                                                   int64_t moved_hexes) const;
  AttackPreview preview_attack_outcome(const BattleStack& attacker, const BattleStack& defender,
                                       int64_t moved_hexes) const;
  int64_t _preview_kills_for_damage(const BattleStack& s, int64_t dmg) const;
  // Takes `dmg` off the light copy `hp` of stack `s` as a real hit would take it off the stack.
  void _preview_apply_damage(const BattleStack& s, PreviewHealth& hp, int64_t dmg) const;
  // Lowest and highest first-strike damage, with the defender's first_strike_received as given.
  std::pair<int64_t, int64_t> _preview_strike_range(const BattleStack& attacker, const BattleStack& defender,
                                                    bool ranged, int64_t moved_hexes,
                                                    bool defender_struck_before) const;

  // ---- Siege, sanctum, obstacles (hex_combat_sim_siege.cpp) ----
  bool is_deployment_cell_for_side(Cell cell, int side) const;
  void add_castle_defenses(int64_t fort_lv = 1, bool across = false);
  static int64_t tower_damage_for_stack_hp(int64_t hp);
  bool is_siege_tower_active() const;
  void _fire_siege_tower_if_active();
  void _fire_siege_tower_out_of_round();
  int64_t get_siege_drone_damage() const;
  bool act_siege_drone_strike(Cell cell);
  void add_sanctum_defenses(int defending_side = 1);
  int64_t preview_obstacle_damage(Cell cell) const;
  bool act_attack_obstacle(Cell cell);
  std::vector<ArmyStack> get_surviving_army(int side) const;
  UnitLossSummary get_unit_loss_summary(int side) const;
  // Takes `dmg` off an obstacle; a broken one leaves rubble by its art and is removed.
  void _damage_obstacle(Cell cell, int64_t dmg);

  // ---- Unit ultimates (hex_combat_sim_ultimates.cpp) ----
  bool act_use_concentration_skill(int target_idx = -1, Cell target_cell = Cell{-1, -1});

  // ---- Hero protocols (hex_combat_sim_protocols.cpp) ----
  static bool _is_expert_mass(const BattleHeroState& hero, const ojson& protocol);
  static bool _is_expert_mass(const BattleHero& hero, const ojson& protocol);
  static int64_t protocol_token_cost(const BattleHeroState& hero, const ojson& protocol);
  static int64_t protocol_token_cost(const BattleHero& hero, const ojson& protocol);
  static int64_t protocol_token_cost(const BattleHeroState& hero, const ProtocolFacts& protocol);
  static bool is_damage_protocol(std::string_view effect);
  bool act_cast_protocol(std::string_view protocol_id, int target_idx, Cell target_cell = Cell{-1, -1});
  struct DamageHit {
    int idx = -1;
    int64_t damage = 0;
  };
  std::vector<DamageHit> protocol_damage_hits(const ojson& protocol, int caster_side, int target_idx) const;
  std::vector<DamageHit> protocol_damage_hits(const ProtocolFacts& protocol, int caster_side, int target_idx) const;
  bool _has_aura_immune_jailbreak(int side) const;
  void _apply_hard_cc(int stack_idx, std::string_view control, int64_t base_turns);
  // Whether the side's hero carries the protocol (online casts must name one of the hero's own).
  bool _hero_knows_protocol(int side, std::string_view protocol_id) const;

 // ---- Set-up internals ----
  void _spawn_army(int side, const ojson& army);
  void _apply_round_one_bonuses(int side);
  void _place_cover_rock(int side, Cell cell);
  int _highest_tier_stack(int side) const;
  void _emit(CombatEvent e) { last_combat_events.push_back(std::move(e)); }
};

// Whole-number argument of a command: finite, no fraction, |v| <= 2147483647, integer or real.
std::optional<int64_t> command_whole_number(const ojson& v);
// Cell argument: an array of exactly two whole numbers, else (-1, -1).
Cell command_cell(const ojson& v);

}  // namespace qdr
