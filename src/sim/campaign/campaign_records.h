#pragma once
// The typed results and quotes of the campaign rules: what the screens read back from an action or a query.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/json_util.h"
#include "sim/cell.h"

namespace qdr {

// The twelve keys of one difficulty.
struct DifficultyProfile {
  std::string id;
  double player_start_mult = 1.0;
  double guard_mult = 1.2;
  double ai_econ_mult = 1.0;
  double ai_growth_mult = 1.0;
  double ai_move_budget = 99.0;
  double ai_hunt_ratio = 1.35;
  int64_t ai_aggression_day = 15;
  bool ai_recruit_high_first = true;
  int64_t ai_recruit_batch = 99;
  int64_t ai_recruit_stacks = 7;
  int64_t ai_recruit_min_cap = 0;
  // Per map size STANDARD, LARGE, EPIC: leviathans, wraiths, worms.
  std::array<std::array<int64_t, 3>, 3> sanctum_garrison{};

  ojson to_json() const;
};

// Sums over the relics a player owns.
struct RelicBonuses {
  int64_t atk = 0;
  int64_t def = 0;
  int64_t sp = 0;
  int64_t knw = 0;
  int64_t daily_cap = 0;
  int64_t bonus_conc = 0;
  ojson to_json() const;
};

// A player's hero as the campaign sheets show it: the stats it takes into battle and the
// protocol tokens that battle starts it with.
struct HeroStatLine {
  int64_t atk = 0;
  int64_t def = 0;
  int64_t sp = 0;
  int64_t knw = 0;
  int64_t max_tokens = 0;
};

struct RecruitQuote {
  bool ok = false;
  std::string reason = "unavailable";
  int64_t total_cost = 0;
  ojson rare_cost = ojson::object();
  int64_t max_count = 0;
  int64_t hub_id = -1;
  bool to_garrison = false;
  ojson to_json() const;
};

struct LevelUpChoice {
  std::string kind = "SKILL";  // "SKILL" or "SUB"
  std::string skill_id;
  int64_t next_lv = 0;  // SKILL only
  std::string sub_id;   // SUB only
  ojson to_json() const;
  static LevelUpChoice from_json(const ojson& rec);
  bool operator==(const LevelUpChoice&) const = default;
};

struct ChestReward {
  int64_t cap = 0;
  int64_t xp = 0;
  bool leveled_up = false;
  ojson to_json() const;
};

// A planned hero route: the walk, optionally one ferry or portal, and the walk after it.
struct RoutePlan {
  bool reachable = false;
  double cost = 999999.0;
  std::vector<Cell> path;
  bool via_link = false;
  Cell link_entry{-1, -1};
  Cell link_exit{-1, -1};
  std::vector<Cell> post_path;
  std::string link_kind;  // "FERRY", "PORTAL" or ""
  ojson to_json() const;
};

// What a walk did and what it stopped at.
struct MoveResult {
  int64_t moved = 0;
  Cell stopped_at{-1, -1};
  std::string encounter_key;
  int64_t encounter_hero_pid = -1;
  int64_t encounter_sanctum_pid = -1;
  std::string captured_mine;
  bool opened_town = false;
  std::string chest_key;
  std::string pickup_msg;
  bool zoc_intercept = false;
  std::optional<std::string> pickup_res_type;  // present after a resource pickup
  std::optional<int64_t> pickup_res_amt;
  ojson to_json() const;
};

struct AdventureProtocolQuote {
  std::string reason;
  Cell target{-1, -1};
  double mp_cost = 0.0;
  bool operator==(const AdventureProtocolQuote&) const = default;
  ojson to_json() const;
};

struct WithdrawalQuote {
  std::string reason = "no_owned_town";
  int64_t hub_id = -1;
  int64_t fee = 1500;
  int64_t ransom = 0;
  bool operator==(const WithdrawalQuote&) const = default;
  ojson to_json() const;
};

struct CampaignScore {
  int64_t score = 100;
  int64_t days_taken = 2;
  std::string difficulty;
  std::string faction_id;
  std::string game_mode;
  int64_t player_count = 2;
  std::string curated_map_id;
  bool is_victory = false;
  ojson to_json() const;
};
// A rival's troop exchange with a town: what marches on and what stays behind.
struct AiReinforcement {
  ojson army = ojson::array();
  ojson garrison = ojson::array();
};

// Stacks a rival bought in each town today (hub id -> purchases).
using AiRecruitsByTown = std::map<int64_t, int64_t>;

// One destination a rival weighs for its hero; only the fields its kind uses are set.
struct AiGoal {
  Cell cell{-1, -1};
  std::string kind;  // HOLD, RETREAT, HERO, DEFEND, OBJECT, CASTLE, GATHER; "" for no goal
  double value = 0.0;
  double loss = 0.0;
  int64_t hub_id = -1;
  int64_t target_pid = -1;
  std::string guard_key;
  bool requires_preview = false;
  bool can_preview = false;
  double score = 0.0;
  std::optional<RoutePlan> route;
  bool forecast_win = false;
  bool portal = false;
  int64_t gain = 0;
  bool empty() const { return kind.empty(); }
};

// What settling a battle did (shown by the root screen).
struct BattleSummary {
  bool won = false;
  bool retreated = false;
  bool surrendered = false;
  int64_t distilled = 0;
  int64_t bounty_cap = 0;
  int64_t xp_gained = 0;
  bool leveled_up = false;
  bool obelisk_found = false;
  std::vector<std::string> relics_dropped;
  std::string campaign_result;
  std::optional<int64_t> withdrawal_fee;  // only when a retreat or surrender was settled
  ojson to_json() const;
};

// What winning against a map object gave.
struct ObjectVictoryResult {
  std::vector<std::string> relics_dropped;
  bool obelisk_found = false;
  int64_t reward_cap = 0;
  std::optional<std::string> pickup_res_type;
  std::optional<int64_t> pickup_res_amt;
  std::optional<std::string> pickup_shrine_stat;
  std::optional<std::string> pending_chest_key;
  ojson to_json() const;
};

// Where a defending stack of a town came from.
struct CastleDefenseSource {
  std::string army_key;  // "hero_army", "town_garrison" or "neutral_guard"
  int64_t index = 0;
  int64_t hub_id = -1;
};

// The defence of a besieged town, taken when the battle begins and handed back when it ends.
struct CastleDefenseInfo {
  int64_t owner_id = -1;
  bool hero_present = false;
  int64_t fort_lv = 1;
  ojson garrison = ojson::array();  // ArmyStack records, at most 7; slot n is entry n
  std::vector<CastleDefenseSource> sources;
  bool has_tower = false;
  int64_t tower_hp = 0;
  int64_t gate_hp = 150;
  int64_t wall_hp = 220;
  ojson to_json() const;
};

// Survivors of the defending side by battle slot; a missing slot has none.
using SlotSurvivors = std::map<int64_t, int64_t>;

// ---- economy records ----
enum class TideStage { QUIET, WARNING, OUTBREAK, ACTIVE, CLEARED };
const char* tide_stage_name(TideStage stage);

// A price in the four resources; also what airdrop quotes pay with.
struct BuildingCost {
  int64_t cap = 0;
  int64_t pwr = 0;
  int64_t stl = 0;
  std::map<std::string, int64_t> rare;  // SIL, DAT, RAR; only the positive parts
  bool operator==(const BuildingCost&) const = default;
  ojson to_json() const;
};

struct DailyIncome {
  int64_t CAP = 0, PWR = 0, STL = 0, SIL = 0, DAT = 0, RAR = 0;
  int64_t* slot(std::string_view code);
  bool operator==(const DailyIncome&) const = default;
  ojson to_json() const;
};

struct AiTurnStep {
  bool done = true;
  std::optional<int64_t> pid;  // present when a rival acted
  int64_t step = 0;
  int64_t total = 0;
  ojson to_json() const;
};

struct UnitUpgradeQuote {
  bool ok = false;
  int64_t cost = 0;
  std::string new_id;
  bool operator==(const UnitUpgradeQuote&) const = default;
  ojson to_json() const;
};

struct SwapStack {
  std::string unit_id;
  int64_t count = 0;
  bool operator==(const SwapStack&) const = default;
};

// An empty quote (slot -1) offers no swap.
struct ArmySwapQuote {
  int64_t slot = -1;
  SwapStack incoming;
  SwapStack outgoing;
  bool empty() const { return slot < 0; }
  bool operator==(const ArmySwapQuote&) const = default;
  ojson to_json() const;
};

struct GarrisonAirdropQuote {
  std::string reason = "unavailable";
  int64_t fee = 0;
  int64_t base_fee = 0;
  bool operator==(const GarrisonAirdropQuote&) const = default;
  ojson to_json() const;
};

struct AirdropSource {
  int64_t hub = -1;
  int64_t stock = 0;
  int64_t price = 0;
  double distance = 0.0;
  bool operator==(const AirdropSource&) const = default;
};

struct AirdropCatalogEntry {
  std::string unit_id;
  int64_t stock = 0;
  std::vector<AirdropSource> sources;
  bool operator==(const AirdropCatalogEntry&) const = default;
};

// Units in the order they are first met.
using AirdropCatalog = std::vector<AirdropCatalogEntry>;
// Unit id and creatures, in the dialog's order.
using AirdropCounts = std::vector<std::pair<std::string, int64_t>>;

struct AirdropAllocation {
  int64_t hub = -1;
  std::string uid;
  int64_t count = 0;
  bool operator==(const AirdropAllocation&) const = default;
};

struct MapAirdropQuote {
  bool ok = false;
  std::string reason = "UI_TOWN_UNAVAILABLE";
  int64_t base_cost = 0;
  int64_t fee = 0;
  int64_t total_cost = 0;
  std::map<std::string, int64_t> rare_cost;
  int64_t days = 1;
  std::vector<AirdropAllocation> allocations;
  bool waiting = false;
  bool operator==(const MapAirdropQuote&) const = default;
  ojson to_json() const;
};

struct FieldAirdropQuote {
  bool ok = false;
  int64_t base_cost = 0;
  int64_t fee = 0;
  int64_t total_cost = 0;
  std::map<std::string, int64_t> rare_cost;
  int64_t days = 1;
  std::string reason = "unavailable";
  bool operator==(const FieldAirdropQuote&) const = default;
  ojson to_json() const;
};

}  // namespace qdr
