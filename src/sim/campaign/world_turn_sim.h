#pragma once
// The whole state of one campaign and its rules. The campaign screen keeps one
// object for the life of the process; a new campaign and a loaded save refill it
// in place, so every holder's reference stays valid. Records that travel whole
// (players, hubs, map objects, fog) stay JSON records with their save keys, so a
// save read back and written again comes out byte for byte the same.

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/data_loader.h"
#include "data/json_util.h"
#include "sim/campaign/campaign_records.h"
#include "sim/campaign/player_record.h"
#include "sim/world/generated_world.h"
#include "sim/world/map_object.h"
#include "sim/world/world_grid.h"

namespace qdr {

class WorldTurnSim {
 public:
  // ---- constants ----
  static constexpr int64_t TOWNLESS_LIMIT_DAYS = 7;
  static constexpr int64_t HERO_REVIVE_COOLDOWN_DAYS = 1;
  static constexpr double SURRENDER_ARMY_FEE_RATE = 0.5;
  static constexpr int64_t HERO_REVIVE_COST = 1500;
  static constexpr double TIDE_TRIGGER_HEAT = 65.0;
  static constexpr int64_t TIDE_WARNING_DAYS = 7;
  static constexpr int64_t TIDE_INTERVAL_DAYS = 14;
  static constexpr int64_t TIDE_DURATION_DAYS = 7;
  static constexpr int64_t LINK_TRAVEL_COST = 2;
  static constexpr int64_t MIN_COLLAPSE_DAYS = 2;
  static constexpr int64_t OUTSIDE_ELIM_LIMIT_DAYS = 2;
  static constexpr std::array<const char*, 3> RARE_KEYS{"SIL", "DAT", "RAR"};
  static constexpr std::array<const char*, 6> ALL_RES_KEYS{"CAP", "PWR", "STL", "SIL", "DAT", "RAR"};
  static constexpr int64_t LEGACY_HERO_XP_PER_LEVEL = 600;
  static constexpr int64_t HERO_XP_CURVE_VERSION = 2;
  static constexpr std::array<const char*, 4> DIFFICULTY_KEYS{"CASUAL", "NORMAL", "HARD", "SINGULARITY"};
  static constexpr int64_t START_HALL_LV = 1;
  static constexpr int64_t START_DWELLING_LV = 2;
  static constexpr std::array<int64_t, 4> HALL_DAILY_CAP{500, 1000, 2000, 4000};
  static constexpr std::array<const char*, 10> TOWN_STATE_KEYS{
      "hall_lv", "fort_lv", "dwelling_lv", "academy_lv", "unique_built",
      "grail_built", "audit_node_built", "built_today", "recruit_pool", "town_garrison"};
  static constexpr std::array<int64_t, 3> STARTER_TIER_VALUE{1170, 1400, 1500};
  static constexpr int64_t BATTLE_XP_BASE = 300;
  static constexpr double BATTLE_XP_PER_VALUE = 0.25;
  static constexpr int64_t BATTLE_XP_MAX = 3000;
  static constexpr std::array<double, 4> GUARD_THREAT_RATIOS{0.3, 0.6, 1.0, 1.5};
  static constexpr int64_t AI_MAX_GUARD_THREAT = 2;
  static constexpr int MAX_ARMY_STACKS = 7;

  static const std::vector<DifficultyProfile>& DIFFICULTY_PROFILES();
  // The profile of a difficulty id; NORMAL's for an id that is none of the four.
  static const DifficultyProfile& profile_for(std::string_view difficulty_id);
  static bool is_difficulty_key(std::string_view id);

  // ---- fields (save keys in the comments where they differ) ----
  const DataLoader* data = nullptr;
  int64_t game_day = 1;
  std::string game_mode = "BLACK_BOX";
  std::string difficulty = "NORMAL";
  bool enable_tide = true;
  bool fast_multiplayer = false;
  bool enable_ai_turns = true;  // not saved
  bool capitol_built_global = false;
  std::string campaign_result = "ONGOING";
  double singularity_heat = 0.0;
  bool tide_critical_reached = false;
  int64_t days_until_next_tide = -1;
  int64_t tide_active_days_left = 0;
  int64_t tide_cleared_day = -1;
  int64_t sanctum_owner_id = -1;
  bool collapse_active = false;
  int64_t collapse_stage = 0;
  int64_t collapse_total_days = 0;
  int64_t collapse_days_left = 0;
  std::vector<ojson> collapse_schedule;
  Cell sanctum_cell{-1, -1};  // saved as [column, row]
  int64_t pending_ai_sanctum_challenge_pid = -1;
  bool pending_day_settlement = false;
  int64_t _pending_ai_next_pid = 1;  // save key pending_ai_next_pid
  ojson pending_ai_assault = ojson::object();
  std::vector<ojson> ai_alerts;  // only the last 20 are saved
  bool interactive_defense = false;  // not saved
  // A campaign screen's switch: rivals' attacks on the human wait for the player's battle.
  void set_interactive_defense(bool on) { interactive_defense = on; }
  std::vector<ojson> players;
  std::vector<ojson> hubs;
  std::vector<ojson> airdrops;
  std::vector<ojson> neutral_nodes;
  int64_t world_seed = 2026;
  std::string campaign_id;
  std::string curated_map_id;
  std::string map_template = "STANDARD_RING";
  std::string map_size_preset = "STANDARD";
  int map_width = 28;
  int map_height = 22;
  std::vector<int> map_tiles;
  std::vector<int> map_biomes;
  MapObjects map_objects;
  // CellKey -> true. The rules only add to it; a holder that replaces it whole loads or sets up again.
  ojson fog_revealed = ojson::object();
  // The rivals' battle forecast budget and cache; not saved.
  int64_t _ai_preview_day = -1;
  ojson _ai_preview_counts = ojson::object();
  ojson _ai_battle_forecasts = ojson::object();

  static constexpr size_t SAVED_ALERTS = 20;

  // ---- state (world_turn_sim_state.cpp) ----
  const DifficultyProfile& difficulty_profile() const { return profile_for(difficulty); }

  // The campaign as its save payload: every saved field under its key, in the save's order.
  ojson to_save_json() const;
  // Checks a save payload the way the save service does; "" when readable, else the reason.
  static std::string validate_save_json(const ojson& payload);
  // Fills the campaign from a payload and runs the normalisers; all or nothing.
  // On failure the campaign is untouched and `error` (when given) says why.
  bool load_save_json(const ojson& payload, std::string* error = nullptr);

  bool valid_player(int64_t pid) const { return pid >= 0 && pid < static_cast<int64_t>(players.size()); }
  bool valid_hub(int64_t hub_id) const { return hub_id >= 0 && hub_id < static_cast<int64_t>(hubs.size()); }
  ojson* player(int64_t pid) { return valid_player(pid) ? &players[static_cast<size_t>(pid)] : nullptr; }
  const ojson* player(int64_t pid) const {
    return valid_player(pid) ? &players[static_cast<size_t>(pid)] : nullptr;
  }
  ojson* hub(int64_t hub_id) { return valid_hub(hub_id) ? &hubs[static_cast<size_t>(hub_id)] : nullptr; }
  const ojson* hub(int64_t hub_id) const { return valid_hub(hub_id) ? &hubs[static_cast<size_t>(hub_id)] : nullptr; }

  // Reads for the screens: every key with its one default, an absent record answering the defaults.
  PlayerView player_view(int64_t pid) const { return PlayerView(player(pid), pid); }
  HubView hub_view(int64_t hub_id) const { return HubView(hub(hub_id), hub_id); }
  // The human's fog, one byte a cell (index row x width + column, 1 = revealed), kept from `fog_revealed`.
  const CellMask& fog_mask() const;
  bool is_revealed(Cell cell) const;

  int64_t current_week() const;
  int64_t week_day() const;
  // "POWER", "MECH", "DATA", or "" in week 1; week 0 means the current week.
  std::string week_event(int64_t week = 0) const;

  // Movement points are kept to 0.01 and never below 0.
  static double snap_mp(double mp);
  // Reads a [column, row] pair of two numbers into `out`; false (out untouched) otherwise.
  static bool read_cell(const ojson& v, Cell& out);
  bool in_map(Cell cell) const {
    return cell.c >= 0 && cell.r >= 0 && cell.c < map_width && cell.r < map_height;
  }
  // The hero's cell from `hero_pos` (default (2, 2)); (0, 0) for an invalid player.
  Cell get_hero_cell(int64_t pid) const;
  bool has_living_hero(int64_t pid) const;
  const ojson* unit_def(std::string_view unit_id) const;
  // Sum of count x cost_cap (100 for a unit without one or unknown); 0 without data.
  int64_t _army_value(const ojson& army) const;

  // ======== Actions and queries the screens call (through const references for the queries) ========

  // ---- towns (world_turn_sim_towns.cpp) ----
  static int64_t hall_daily_cap(int64_t hall_lv);
  static ojson _make_town_state(const ojson& source, const std::string& faction_id);
  static ojson _default_town_state(const std::string& faction_id);
  // The owned hub's own TownState for a rule to change in place, stored on first use by an older save;
  // nullptr when the player does not own the hub.
  ojson* get_town_state(int64_t pid, int64_t hub_id);
  // The same state to read (a copy; null when not owned). An older save is left as it was.
  ojson town_state(int64_t pid, int64_t hub_id) const;
  ojson get_town_context(int64_t pid, int64_t hub_id) const;
  bool town_can_build_today(int64_t pid, int64_t hub_id) const;
  std::vector<int64_t> get_ordered_town_ids(int64_t pid) const;
  std::vector<int64_t> get_unbuilt_towns(int64_t pid) const;
  int64_t get_max_town_dwelling_lv(int64_t pid) const;
  std::vector<ojson> get_town_recruit_units(int64_t pid, int64_t hub_id) const;
  int64_t get_town_recruit_count(int64_t pid, int64_t hub_id) const;
  void _refresh_town_recruit_pool(int64_t pid, int64_t hub_id, int64_t only_tier = 0, bool new_week = false);
  // One growth step of a town's pool, on a state of the hub held anywhere.
  void _grow_town_pool(int64_t pid, int64_t hub_id, ojson& state, int64_t only_tier, bool new_week) const;
  // The hub when the player owns it.
  const ojson* _owned_hub(int64_t pid, int64_t hub_id) const;
  // The TownState a hub without one gets on first use.
  ojson _new_town_state(int64_t pid, int64_t hub_id) const;
  // The stored state, or for an older save's hub the one its first use will store, made in `scratch`.
  const ojson* _town_state_or(int64_t pid, int64_t hub_id, ojson& scratch) const;
  // The player record with the town's state over it: what a town's prices and pools are worked out on.
  ojson _town_context_of(int64_t pid, int64_t hub_id, const ojson& state) const;
  // The starting pool of a new player record (set-up only).
  void _refresh_weekly_recruit_pool(ojson& player_rec) const;
  void capture_hub(int64_t hub_id, int64_t new_owner_id);

  // ---- recruitment (world_turn_sim_recruit.cpp) ----
  static int64_t recruit_cap_per_unit(const ojson& record, const ojson& unit, bool rush = false);
  RecruitQuote quote_town_recruitment(int64_t pid, const std::string& unit_id, int64_t count, bool enforce_pool = true,
                                      bool rush = false, int64_t hub_id = -1, bool to_garrison = false) const;
  bool recruit_unit(int64_t pid, const std::string& unit_id, int64_t count, bool enforce_pool = false, bool rush = false,
                    int64_t hub_id = -1, bool to_garrison = false);
  ojson _default_starter_army(const std::string& faction_id, int64_t pid = 0, int64_t max_tier = 3) const;

  // ---- army stacks (world_turn_sim_army.cpp) ----
  static bool can_add_army_stack(const ojson& army, std::string_view unit_id);
  static bool _add_units_to_army(ojson& army, const std::string& unit_id, int64_t count);
  static bool _add_units_to_hero_army(ojson& player_rec, const std::string& unit_id, int64_t count);

  // ---- hero levels (world_turn_sim_levels.cpp) ----
  static int64_t hero_level_xp(int64_t level);
  bool grant_hero_xp(int64_t pid, int64_t amount);
  int64_t battle_victory_xp(int64_t pid, const ojson& defeated) const;
  ChestReward resolve_treasure_chest(int64_t pid, const std::string& key, bool take_xp);
  std::vector<LevelUpChoice> get_level_up_choices(int64_t pid) const;
  bool apply_level_up_choice(int64_t pid, const LevelUpChoice& choice);

  // ---- campaign battle heroes (world_turn_sim_battle_heroes.cpp) ----
  ojson get_campaign_battle_hero(int64_t pid) const;
  // What every screen shows as the hero's stats and token pool (the battle's own reading of the hero).
  HeroStatLine hero_stat_line(int64_t pid) const;
  static ojson battle_force(const std::string& name_key, const std::string& faction_id, const ojson& army,
                            bool garrison_only = false);
  void _apply_player_hero_combat_bonuses(ojson& hero, const ojson& player_rec) const;
  int64_t sovereign_level() const;
  ojson sovereign_hero() const;
  void _configure_sanctum_guard();
  // Where the sanctum stands (the map's centre without one); a query, so an older save is left as it was.
  Cell get_sanctum_cell() const;
  // The same for the rules, which remember the cell in the campaign once it is found.
  Cell _sanctum_cell();
  int64_t _estimate_army_power(int64_t pid) const;
  int64_t estimate_guard_threat(int64_t pid, const ojson& guard_army) const;

  // ---- collapse zone queries (world_turn_sim_collapse.cpp) ----
  int64_t collapse_phase() const;
  double outer_supply_safe_radius() const;
  bool is_cell_in_outer_supply_zone(Cell cell) const;
  bool is_player_in_outer_supply_zone(int64_t pid) const;
  bool is_player_outer_supply_halted(int64_t pid) const;

  // ---- campaign result (world_turn_sim_result.cpp) ----
  void _evaluate_campaign_result();
  CampaignScore compute_campaign_score(int64_t pid = 0) const;
  // "PWR", "DAT" or "" by this week's event.
  std::string _week_resource() const;

  // ---- travel links, vision and guards (world_turn_sim_links.cpp) ----
  std::string travel_link_type(int64_t pid) const;
  Cell travel_destination(int64_t pid, std::string_view kind) const;
  // "" when the crossing is allowed, else "BLOCKED", "GUARDED", "NO_MP" or "EXIT_OCCUPIED".
  std::string travel_link_block_reason(int64_t pid, Cell target, std::string_view kind) const;
  bool use_travel_link(int64_t pid, Cell target, std::string_view kind);
  int hero_vision(int64_t pid, Cell cell) const;
  ZocMap get_active_zoc_map() const;
  std::string travel_guard_key(Cell cell) const;
  std::string step_guard_encounter(Cell from, Cell to, const ZocMap& zoc) const;
  void _record_travel_guard_approach(const std::string& key, Cell from, Cell to);
  bool _travel_edge_open(int64_t pid, Cell from, Cell dest, const ZocMap& zoc) const;
  // Reveals the human's fog around a cell (nothing for a rival: only the human has fog).
  void _reveal_for(int64_t pid, Cell centre, int radius);

  // ---- hero routes (world_turn_sim_routes.cpp) ----
  using TravelCosts = std::map<Cell, double>;
  static constexpr double UNREACHABLE_COST = 999999.0;
  // Movement point comparisons allow this much.
  static constexpr double MP_EPS = 0.001;
  double _hero_nonroad_cost(int64_t pid) const;
  double hero_step_cost(int64_t pid, Cell cell, Cell prev_cell = Cell{-1, -1}) const;
  int64_t hero_mp_limit(int64_t pid) const;
  double hero_mp(int64_t pid) const;
  static std::string format_mp(double val);
  std::vector<Cell> hero_path(int64_t pid, Cell goal) const;
  std::vector<Cell> get_hero_reachable_cells(int64_t pid, double mp_budget = 4.0, bool fog_only = true) const;
  TravelCosts _bounded_travel_costs(int64_t pid, double mp_budget, bool fog_only, const MapCellSet& blocked = {},
                                    const MapCellSet& terminal = {}, const LinkMap& links = {}) const;
  // The same costs row-major, infinity where the budget does not reach; empty when there is nothing to reach.
  std::vector<double> _bounded_travel_grid(int64_t pid, double mp_budget, bool fog_only,
                                           const MapCellSet& blocked = {}, const MapCellSet& terminal = {},
                                           const LinkMap& links = {}) const;
  // The same from any start cell with the hero's step prices.
  std::vector<double> _travel_grid_from(int64_t pid, Cell start, double mp_budget, bool fog_only,
                                        const MapCellSet& blocked, const MapCellSet& terminal,
                                        const LinkMap& links) const;
  static void _relax_travel_cost(Cell cell, double cost, double budget, TravelCosts& costs, std::vector<Cell>& open);
  // What one rival's route searches in one goal choice share while the map stands still: the way from a start
  // to each link entrance, the same for every goal, and per link exit a floor under the cost from there to
  // every cell (a search that ignores the blockers), which rules out link routes that cannot beat the best
  // route found so far. Neither changes a route; they only spare searches.
  struct RouteMemo {
    struct Leg {
      Cell from, to;
      bool allow_blocked_goal = false;
      size_t mask = 0;  // index into masks
      std::vector<Cell> path;
    };
    // A search from a link exit that goes only as far as a question needs (see _link_exit_floor).
    struct ExitFloor {
      std::vector<double> cost;  // row-major, infinity where not reached yet
      std::vector<uint8_t> settled;
      std::vector<std::pair<double, int>> heap;
    };
    // The open cells under one mask in connected parts (-1 for avoided cells and obstacles). A search from a
    // cell ends only on cells of the parts next to it or on avoided cells next to those: a goal elsewhere is
    // one it cannot find (see _route_may_reach).
    struct Parts {
      size_t mask = 0;
      std::vector<int> part;
    };
    int64_t pid = -1;
    double nonroad = 0.0;
    std::vector<CellMask> masks;
    std::vector<Leg> legs;
    std::vector<Parts> parts;
    std::map<Cell, ExitFloor> exit_floors;
  };
  RoutePlan find_route_with_links(int64_t pid, Cell start, Cell goal, const MapCellSet& avoid = {},
                                  bool allow_blocked_goal = true, RouteMemo* memo = nullptr) const;
  // A floor under the cost of any walk from the floor's link exit to the goal, over every cell but obstacles:
  // exact once the goal is settled, else the least open cost, searched until that reaches `enough`;
  // infinity when no walk gets there.
  double _link_exit_floor(int64_t pid, RouteMemo::ExitFloor& floor, Cell exit, Cell goal, double enough) const;
  // The parts of RouteMemo::Parts, and whether a search with the same mask could get from `from` to `to`.
  std::vector<int> _route_parts(const CellMask& avoid) const;
  bool _route_may_reach(const std::vector<int>& part, const CellMask& avoid, Cell from, Cell to) const;
  double estimate_travel_cost_with_links(int64_t pid, Cell start, Cell goal) const;
  double _path_travel_cost(int64_t pid, Cell start, const std::vector<Cell>& path) const;
  RoutePlan hero_route_plan(int64_t pid, Cell goal) const;
  bool is_travel_link_exit_blocked(int64_t pid, Cell exit) const;
  static bool is_guarded_object(const MapObject& obj);
  static bool has_blocking_neutral_guard(const MapObject& obj);
  static Army get_object_guard_army(const MapObject& obj);
  // Id of the first other player (in id order) whose living hero stands on the cell, else -1.
  int64_t _other_hero_at(Cell cell, int64_t pid) const;

  // ---- walking (world_turn_sim_walk.cpp) ----
  MoveResult move_hero_along_path(int64_t pid, const std::vector<Cell>& path);
  std::string _grant_compute_mill_reward(int64_t pid, MapObject& mill);

  // ---- map protocols, revival, withdrawal (world_turn_sim_map_protocols.cpp) ----
  AdventureProtocolQuote quote_adventure_protocol(int64_t pid, const std::string& protocol_id, int64_t hub_id) const;
  bool cast_adventure_protocol(int64_t pid, const std::string& protocol_id, int64_t hub_id);
  int64_t hero_recovery_days_left(int64_t pid) const;
  bool can_revive_hero(int64_t pid) const;
  bool revive_hero(int64_t pid);
  WithdrawalQuote quote_campaign_withdrawal(int64_t pid, const ojson& surviving_army, bool surrender) const;

  // ---- laws (world_turn_sim_laws.cpp) ----
  bool enact_law(int64_t pid, const std::string& law_id);

  // ---- buildings (world_turn_sim_buildings.cpp) ----
  static int64_t building_cap_cost(const ojson& record, std::string_view kind);
  static BuildingCost building_cost(const ojson& record, std::string_view kind);
  static bool can_afford_cost(const ojson& record, const BuildingCost& cost);
  static void _deduct_cost(ojson& record, const BuildingCost& cost);
  bool build_town_building(int64_t pid, const std::string& kind, bool enforce_daily_limit = true, int64_t hub_id = -1);
  bool build_town_upgrade(int64_t pid, const std::string& kind, int64_t hub_id = -1);

  // ---- market (world_turn_sim_market.cpp) ----
  bool has_resource_market(int64_t pid, int64_t hub_id = -1) const;
  bool exchange_resource(int64_t pid, const std::string& sell, const std::string& buy, int64_t amount,
                         int64_t hub_id = -1);

  // ---- army upgrades, transfers and swaps (world_turn_sim_army.cpp) ----
  ojson _upgrade_army(int64_t pid, int64_t hub_id) const;
  UnitUpgradeQuote quote_army_upgrade(int64_t pid, int64_t index, int64_t hub_id = -1) const;
  UnitUpgradeQuote upgrade_army_unit(int64_t pid, int64_t index, int64_t hub_id = -1);
  std::string get_garrison_transfer_block(int64_t pid, int64_t hub_id, bool from_garrison, int64_t index) const;
  bool transfer_town_garrison_unit(int64_t pid, int64_t hub_id, bool from_garrison, int64_t index);
  bool transfer_garrison_unit(int64_t pid, bool from_garrison, int64_t index);
  bool split_army_stack(int64_t pid, int64_t index, int64_t split_count = 1);
  bool merge_army_stacks(int64_t pid);
  int64_t _airdrop_replacement(int64_t pid, const std::string& unit_id, int64_t count) const;
  ArmySwapQuote quote_waiting_airdrop_swap(int64_t pid, int64_t order_index) const;
  bool accept_waiting_airdrop_swap(int64_t pid, int64_t order_index, const ArmySwapQuote& confirmed);
  ArmySwapQuote quote_garrison_swap(int64_t pid, int64_t hub_id, int64_t index) const;
  bool accept_garrison_swap(int64_t pid, int64_t hub_id, int64_t index, const ArmySwapQuote& confirmed);

  // ---- airdrops (world_turn_sim_airdrops.cpp) ----
  int64_t _airdrop_fee(int64_t pid, int64_t fee) const;
  int64_t _garrison_airdrop_fee(int64_t pid, int64_t value) const;
  int64_t _field_delivery_fee(int64_t pid, int64_t base_cost) const;
  bool launch_airdrop(int64_t pid, int64_t origin_hub, int64_t dest_hub, const std::string& unit_id, int64_t count,
                      int64_t fee, int64_t transit_days = 1);
  GarrisonAirdropQuote quote_garrison_airdrop(int64_t pid, int64_t hub_id, int64_t index) const;
  bool launch_garrison_airdrop(int64_t pid, int64_t hub_id, int64_t index);
  AirdropCatalog airdrop_catalog(int64_t pid) const;
  MapAirdropQuote quote_map_airdrop(int64_t pid, const AirdropCounts& counts) const;
  // The same quote over a catalogue taken from this state (a dialog trying many counts takes it once).
  MapAirdropQuote quote_map_airdrop(int64_t pid, const AirdropCounts& counts, AirdropCatalog cat) const;
  bool launch_map_airdrop(int64_t pid, const AirdropCounts& counts, const MapAirdropQuote& confirmed);
  FieldAirdropQuote _quote_field_airdrop(int64_t pid, const std::string& unit_id, int64_t count, bool enforce_pool,
                                         int64_t hub_id, bool check_slots) const;
  FieldAirdropQuote quote_safe_zone_airdrop(int64_t pid, const std::string& unit_id, int64_t count,
                                            bool enforce_pool = true, int64_t hub_id = -1) const;
  bool launch_safe_zone_airdrop(int64_t pid, const std::string& unit_id, int64_t count, bool enforce_pool = true,
                                int64_t hub_id = -1);
  std::string _airdrop_arrival(const ojson& order) const;
  // The daily advance of the orders (a step of begin_day_turn).
  void _advance_airdrops();

  // ---- battle settlement (world_turn_sim_settlement.cpp) ----
  BattleSummary apply_battle_result(int64_t pid, int64_t hub_id, int64_t node_id, bool won, const ojson& surviving_army,
                                    const ojson& enemy_dead = ojson::array(), int64_t bounty = 0,
                                    bool retreated = false, bool surrender = false, int64_t surrender_recipient = -1);
  ObjectVictoryResult resolve_map_object_victory(int64_t pid, const std::string& key);
  CastleDefenseInfo get_castle_defense_info(int64_t hub_id) const;
  static void _append_castle_defenders(ojson& stacks, std::vector<CastleDefenseSource>& sources, const ojson& army,
                                       const std::string& army_key, int64_t hub_id);
  void resolve_castle_defense(int64_t hub_id, const CastleDefenseInfo& info, const SlotSurvivors& survivors,
                              bool captured);
  int64_t estimate_castle_tower_damage(int64_t attacker_pid) const;
  void resolve_ai_assault(bool player_won, const ojson& rival_survivors);
  void resolve_sanctum_duel(int64_t attacker, int64_t defender, bool attacker_won, const ojson& attacker_survivors,
                            const ojson& defender_survivors, int64_t withdrawn_pid = -1);
  // The human's side of the held battles, so a screen never writes the hold fields itself.
  // Drops the waiting rival assault (an attacker the campaign does not know, or nobody left to fight it).
  void drop_pending_ai_assault();
  // The waiting sanctum challenger, taken off the hold; -1 when none waits.
  int64_t take_sanctum_challenge();
  // Drops the sanctum challenge when `pid` is the rival waiting; true when it was.
  bool drop_sanctum_challenge(int64_t pid);
  // A rival hero the human beat in the field falls on this day; its army and towns are left as they are.
  void mark_rival_hero_fallen(int64_t pid);
  int64_t spend_distillation_budget(int64_t pid, int64_t tier, int64_t dead_count);
  bool move_hero_to_hub(int64_t pid, int64_t hub_id);

  // ======== The day cycle (see day_flow.h for the order the callers keep) ========

  // ---- day and week cycle (world_turn_sim_days.cpp) ----
  void begin_day_turn();
  AiTurnStep step_next_ai_turn();
  void finalize_day_turn();
  int64_t complete_pending_day_settlement();
  DailyIncome get_daily_income(int64_t pid) const;
  // The CAP the hero itself adds at each day start: relics, the estates skill and its sub-skill.
  int64_t hero_daily_cap(int64_t pid) const;
  int64_t count_alive_ai_players() const;
  int64_t _count_alive_players() const;
  void advance_day();
  void _run_ai_turns();
  // A rival's whole turn; its rules come with the rivals.
  void _run_single_ai_turn(int64_t pid);
  bool _human_battle_pending() const;
  void _finish_day_settlement();
  void _settle_week();

  // ---- heat and tide (world_turn_sim_heat.cpp) ----
  TideStage tide_stage() const;
  double tide_income_penalty(int64_t owner_id) const;
  // The daily countdown (a step of begin_day_turn).
  void _advance_tide();

  // ---- heat (world_turn_sim_heat.cpp) ----
  void record_entropy_event(int64_t high_dwellings, int64_t t7_units, int64_t overclocks, int64_t safety_audits = 0);

  // ---- neutral growth (world_turn_sim_growth.cpp) ----
  static constexpr double NEUTRAL_WEEKLY_GROWTH = 0.1;
  static constexpr std::array<const char*, 10> NEUTRAL_GROWTH_TYPES{
      "MINE", "VAULT", "OBELISK", "WILD_BARRACKS", "GATE_GUARD", "FERRY", "PORTAL", "PICKUP_RES", "PICKUP_CHEST",
      "PICKUP_SHRINE"};
  void _grow_neutral_guards();
  void _inject_wild_barracks_units(int64_t pid, const MapObject& barracks);

  // ======== Rules used by rules ========

  // ---- normalisation and relics (world_turn_sim_normalize.cpp) ----
  ojson& normalize_player_dict(ojson& player_rec) const;
  void normalize_world_state();
  ojson _initial_rare_stock(const std::string& faction_id) const;
  RelicBonuses get_hero_relic_bonuses(int64_t pid) const;
  std::vector<std::string> _grant_vault_relics(ojson& player_rec, const std::string& rarity, int64_t count) const;

  // ---- hero world perks (world_turn_sim_perks.cpp) ----
  void _apply_hero_world_perk_init(ojson& player_rec) const;

  // ---- set-up (world_turn_sim_setup.cpp) ----
  bool setup_world(const DataLoader& loader, const std::vector<std::string>& faction_ids, bool p_enable_tide = true,
                   bool p_fast_mp = false, bool p_enable_ai = true, int64_t p_seed = 2026,
                   const std::string& p_game_mode = "BLACK_BOX", const std::string& p_difficulty = "NORMAL",
                   const std::string& p_map_template = "STANDARD_RING", const std::string& p_map_size = "STANDARD",
                   const ojson& p_curated_map = ojson::object(), const std::string& player_hero_id = "");
  // Steps of set-up after the map is made. False, with nothing
  // changed, when the world is unusable (see _check_world) or a faction is unknown.
  bool _setup_on_world(const DataLoader& loader, const std::vector<std::string>& faction_ids, bool p_enable_tide,
                       bool p_fast_mp, bool p_enable_ai, int64_t p_seed, const std::string& p_game_mode,
                       const std::string& difficulty_id, const std::string& template_id,
                       const std::string& size_preset, const std::string& curated_id, const GeneratedWorld& world,
                       const std::string& player_hero_id);
  // "" when a generated or imported map can carry a campaign, else the reason.
  static std::string _check_world(const GeneratedWorld& world, size_t faction_count);
  ojson _new_player_record(int64_t pid, const std::string& faction_id, const ojson& hero_def, double start_mult) const;
  static std::string normalize_size_preset(const std::string& preset);
  // Largest map side a campaign accepts.
  static constexpr int64_t MAX_MAP_SIDE = 128;

  // ---- sanctum and collapse (world_turn_sim_collapse.cpp) ----
  void trigger_sanctum_capture(int64_t pid);
  int64_t compute_sanctum_collapse_days(int64_t holder_id) const;
  void _settle_collapse_round();
  ojson next_collapse_info() const;
  bool _is_cell_outside_next_ring(Cell cell) const;
  bool is_hub_in_outer_supply_zone(int64_t hub_id, int64_t owner_id) const;
  Cell _find_nearest_safe_cell(int64_t pid, bool use_next_ring = true, const MapCellSet& avoid = {}) const;
  int64_t get_sanctum_garrison_pid() const;

  // ---- hidden battles (world_turn_sim_hidden.cpp) ----
  static constexpr int64_t AI_PREVIEWS_PER_TURN = 5;
  static constexpr size_t AI_FORECAST_CACHE_SIZE = 32;
  static constexpr int64_t AI_BATTLE_TURN_LIMIT = 180;
  static constexpr int64_t AI_SIEGE_TURN_LIMIT = 300;
  static constexpr int64_t AI_FORECAST_TURN_LIMIT = 120;
  int64_t _ai_battle_seed(int64_t pid, const std::string& key) const;
  // The cache key of a battle: world seed, attacker and the canonical text of everything else it depends on.
  std::string _ai_battle_cache_key(int64_t pid, const ojson& signature, int64_t seed) const;
  // An AiBattleResult record; empty when a forecast is refused by the day's ration.
  ojson _ai_simulate_encounter(int64_t attacker_pid, const ojson& signature, int64_t seed, const ojson& atk_hero,
                               const ojson& atk_army, const ojson& def_hero, const ojson& def_army,
                               const std::vector<Cell>& obstacles, int64_t fort_lv, bool sanctum, bool forecast);
  ojson _run_ai_sanctum_combat(int64_t attacker_pid, int64_t defender_pid = -1, const ojson& guard_army = ojson::array(),
                               bool sanctum_barrier = true, bool forecast = false, const std::string& object_key = "",
                               const ojson& forecast_army = ojson::array());
  ojson _run_ai_siege_combat(int64_t attacker_pid, int64_t hub_id, const CastleDefenseInfo& info,
                             bool forecast = false);
  bool has_pending_ai_battle() const;
  Cell _hub_cell(int64_t hub_id) const;
  std::string _ai_castle_key(int64_t hub_id) const;
  // A rival's battle experience, then its level-ups.
  void _ai_award_battle_xp(int64_t pid, const ojson& defeated);

  // ======== The rivals ========

  // ---- rivals: economy (world_turn_sim_ai_economy.cpp) ----
  struct AiBuildStep {
    const char* kind;
    int64_t level;
  };
  static constexpr std::array<AiBuildStep, 16> AI_BUILD_ORDER{{{"HALL", 2}, {"DWELLING", 3}, {"HALL", 3},
                                                              {"DWELLING", 4}, {"FORT", 2}, {"ACADEMY", 2},
                                                              {"DWELLING", 5}, {"UNIQUE", 1}, {"AUDIT_NODE", 1},
                                                              {"HALL", 4}, {"DWELLING", 6}, {"FORT", 3},
                                                              {"DWELLING", 7}, {"ACADEMY", 3}, {"ACADEMY", 4},
                                                              {"ACADEMY", 5}}};
  static constexpr int64_t AI_SAVE_WINDOW_CAP = 2000;
  static int64_t _ai_building_level(const ojson& town_state, std::string_view kind);
  void _ai_recruit_in_owned_towns(int64_t pid, int64_t build_reserve, AiRecruitsByTown& recruits_by_town);
  AiReinforcement _ai_reinforce_from_town(const ojson& hero_army, const ojson& town_garrison) const;
  void _ai_leave_garrison(int64_t pid);
  double _ai_skill_value(const LevelUpChoice& choice, double ranged_share, bool caster) const;
  void _ai_spend_level_ups(int64_t pid);

  // ---- rivals: goals and routes (world_turn_sim_ai_goals.cpp) ----
  static constexpr double AI_DEFAULT_HUNT_RATIO = 1.35;
  static constexpr int64_t AI_ROUTE_CANDIDATES = 6;
  static constexpr int64_t AI_ROUTE_ATTEMPTS = 24;
  static constexpr std::array<double, 5> AI_GUARD_LOSS_SHARE{0.08, 0.2, 0.45, 0.9, 1.0};
  double _ai_effective_hunt_ratio() const;
  // Cells the rival's routes keep away from; an empty zone map means the active one.
  MapCellSet _ai_route_blockers(int64_t pid, const ZocMap& zoc = {}) const;
  RoutePlan _ai_route_to_goal(int64_t pid, Cell start, Cell goal, const MapCellSet& blockers, const ZocMap& zoc,
                              bool allow_blocked_goal = false, const std::string& guard_key = "",
                              RouteMemo* memo = nullptr) const;
  // Where walking the route with the points stops.
  Cell _ai_route_landing(int64_t pid, Cell start, const RoutePlan& route, double points, const ZocMap& zoc) const;
  bool _ai_forecast_allowed(const ojson& result, bool high_value, int64_t start_power) const;

  // ---- rival threat model (world_turn_sim_threat.cpp) ----
  // An enemy hero's travel costs within two days, row-major; infinity where it does not get.
  struct ThreatReach {
    std::vector<double> cost;
    int width = 0;
    // Infinity off the map or out of reach.
    double at(Cell c) const;
  };
  // Enemy id -> its reach; lives for one decision.
  using ThreatCache = std::map<int64_t, std::shared_ptr<const ThreatReach>>;
  int64_t _hero_at_cell(Cell cell, int64_t exclude_pid = -1) const;
  double _ai_hero_reach(int64_t pid) const;
  int64_t _ai_threat_hero(int64_t pid, Cell cell, int64_t days = 1, int64_t ignore_pid = -1,
                          std::optional<Cell> skip_cell = std::nullopt, ThreatCache* cache = nullptr) const;
  int64_t _ai_enemy_power_near(int64_t pid, Cell cell, int64_t days = 1, int64_t ignore_pid = -1,
                               std::optional<Cell> skip_cell = std::nullopt, ThreatCache* cache = nullptr) const;
  std::shared_ptr<const ThreatReach> _ai_threat_travel_costs(int64_t enemy_pid, int64_t pid) const;
  static double _ai_fort_factor(int64_t fort_lv);
  int64_t _ai_castle_power(int64_t hub_id) const;
  int64_t _ai_town_garrison_power(int64_t pid, int64_t hub_id) const;

  // ---- rival engagements (world_turn_sim_engage.cpp) ----
  void _ai_kill_hero(int64_t pid);
  void _ai_engage_hero(int64_t pid, int64_t target_pid);
  void _ai_assault_castle(int64_t pid, const std::string& castle_key);
  void auto_resolve_ai_assault();
  void _ai_attempt_sanctum_challenge(int64_t pid);
  // A pending sanctum challenge of the human fought at once when nobody defends interactively.
  void _auto_resolve_sanctum_challenge();

  // ---- rivals: goal choice (world_turn_sim_ai_goals.cpp) ----
  static constexpr int AI_MAX_DAILY_LEGS = 4;
  std::optional<Cell> _ai_town_cell(int64_t hub_id) const;
  bool _ai_cell_in_town(Cell cell) const;
  ojson _ai_guard_army_json(const std::string& key) const;
  AiGoal _ai_last_stand(int64_t pid, Cell start, const MapCellSet& blockers, double points);
  // Blockers nullptr: computed; an empty zone map: the active one.
  AiGoal _ai_pick_goal(int64_t pid, const MapCellSet* blockers = nullptr, const ZocMap& zoc = {},
                       double movement_left = std::numeric_limits<double>::infinity());
  AiGoal _ai_nearby_pickup(int64_t pid, const AiGoal& plan, const std::vector<AiGoal>& loot, const MapCellSet& avoid,
                           const ZocMap& zoc, double points, ThreatCache* cache);
  AiGoal _ai_gather_for_gate(int64_t pid, Cell start, Cell gate_cell, const std::string& gate_key,
                             const MapCellSet& blockers, const ZocMap& zoc, double points, ThreatCache* cache,
                             RouteMemo* memo = nullptr);

  // ---- rivals: economy choices and the whole turn (world_turn_sim_ai_economy.cpp, world_turn_sim_ai_turn.cpp) ----
  int64_t _ai_build_owned_towns(int64_t pid);
  int64_t _ai_build_in_town(int64_t pid, int64_t hub_id);
  int64_t _ai_market_hub(int64_t pid);
  void _ai_buy_building_rares(int64_t pid, const BuildingCost& cost);
  void _ai_choose_law(int64_t pid);
  void _ai_upgrade_stationed_army(int64_t pid, int64_t build_reserve);
  void _ai_send_reinforcements(int64_t pid, int64_t build_reserve, bool evacuation_only = false);
  void _ai_send_ring_airdrop(int64_t pid, const std::vector<int64_t>& towns, int64_t power, int64_t budget);
  int64_t _ai_airdrop_gain(int64_t pid, const std::string& unit_id, int64_t count) const;
  void _ai_open_treasure_chest(int64_t pid, const std::string& key);
  std::vector<int64_t> _ai_town_list(int64_t pid) const;
  void _move_ai_hero_daily(int64_t pid);
  double _move_ai_hero_leg(int64_t pid, double movement_left, bool last_leg);
  bool _fight_ai_map_guard(int64_t pid, const std::string& guard_key, bool forecast = false);
  void _ai_use_spare_movement(int64_t pid, double points);
  double _ai_try_adjacent_freebie(int64_t pid, double points);
  // A rival's finished battle for a map object: survivors and the object on a win, the hero on a loss.
  bool _ai_settle_object_battle(int64_t pid, const std::string& key, const ojson& result, bool sanctum);
  // Takes an unguarded pickup, station, watchtower or mill; returns the points left.
  double _ai_take_free_object(int64_t pid, const std::string& key, double points);

 private:
  // False without game data, and says once that a rule was skipped for it.
  bool _has_data(const char* rule) const;
  mutable bool _logged_no_data = false;  // not saved
  // The fog mask and what it was built from; rebuilt when the map size or the number of revealed keys moved
  // under it, and dropped on load and set-up.
  mutable CellMask _fog_mask;
  mutable size_t _fog_mask_keys = 0;
  mutable int _fog_mask_w = -1;
  mutable int _fog_mask_h = -1;
  void _drop_fog_mask() const { _fog_mask_w = -1; }
  // Rivals ask for the same enemy reach many times a day while nothing it depends on moves: the reaches
  // computed lately, each with everything it was computed from, so a hit is the same answer. Not saved.
  struct ThreatReachMemo {
    struct Entry {
      int64_t enemy = -1;
      Cell start{-1, -1};
      double budget = 0.0;
      double nonroad = 0.0;
      std::vector<Cell> blocked, terminal;
      std::vector<std::pair<Cell, Cell>> links;
      std::shared_ptr<const ThreatReach> reach;
    };
    std::vector<int> tiles, biomes;
    int width = -1, height = -1;
    std::vector<Entry> entries;
  };
  mutable ThreatReachMemo _threat_memo;
  int64_t _living_player_count() const;
  RelicBonuses _relic_bonuses_of(const ojson& player_rec) const;
};

}  // namespace qdr
