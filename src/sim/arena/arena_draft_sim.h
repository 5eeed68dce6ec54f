#pragma once
// The arena draft's rules: budgets, rerolls, growth packs, army pack and balanced army counts, relic and
// talent offers, the arena hero build and the drafted army. Static and stateless: every call is a pure
// function of the data, its arguments and its seed, so two peers drafting from one seed see one offer.

#include <cstdint>
#include <string>
#include <vector>

#include "data/json_util.h"
#include "sim/army_stack.h"
#include "sim/battle/battle_records.h"

namespace qdr {

class DataLoader;

struct GrowthPack {
  std::string id, name_zh, name_en;
  int64_t atk = 0, def = 0, sp = 0, knw = 0;

  ojson to_json() const;
  static GrowthPack from_json(const ojson& j);
};

struct ArmyPack {
  std::string id, name_zh, name_en;
  Army stacks;
  int64_t cap_value = 0;
  int64_t seed = 0;

  ojson to_json() const;
  static ArmyPack from_json(const ojson& j);
};

struct TalentOffer {
  std::string skill_id, name_zh;
  int64_t next_level = 1;
  std::vector<std::string> subs;

  bool empty() const { return skill_id.empty(); }
  ojson to_json() const;
  static TalentOffer from_json(const ojson& j);
};

class ArenaDraftSim {
 public:
  static constexpr int64_t BASE_ARENA_BUDGET = 18000;
  static constexpr int64_t ARENA_HERO_LEVEL = 8;
  // Positions 0..6 of a faction's upgraded units in tier order.
  static constexpr int ARMY_POSITIONS = 7;

  static int64_t hero_budget(const ojson& hero);
  static int64_t hero_rerolls(const ojson& hero);
  static std::vector<GrowthPack> get_growth_packs();
  static std::vector<ArmyPack> generate_army_pack_choices(const DataLoader& data, const std::string& faction_id,
                                                          const ojson& hero, int64_t tier_slot, int64_t p_seed,
                                                          double budget_scale = 1.0);
  // Deep copies of relic records, each with its table key as `id`.
  static std::vector<ojson> generate_relic_choices(const DataLoader& data, int64_t p_seed);
  static std::vector<TalentOffer> generate_skill_levelup_choices(const DataLoader& data, const ojson& owned_skills,
                                                                 int64_t p_seed);
  // `skill_choice` empty (no skill id) and `relic` without an id leave skills and relics as the hero had them.
  static BattleHero apply_arena_hero_build(const ojson& hero, const GrowthPack& growth_pack,
                                           const TalentOffer& skill_choice, const ojson& relic);
  static Army assemble_drafted_army(const std::vector<ArmyPack>& packs);
  static Army build_balanced_arena_army(const DataLoader& data, const std::string& faction_id, const ojson& hero,
                                        int64_t p_seed);

  // A unit's cost at a position, after the hero's perk discount (a fraction under a discount).
  static double _position_cost(const ojson& unit, int position, const std::string& perk);
  // Count after the low-tier perk's raise (ceil of count x 1.08 at positions 0..2).
  static int64_t _raised_count(int64_t count, int position, const std::string& perk);
};

}  // namespace qdr
