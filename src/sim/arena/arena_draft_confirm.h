#pragma once
// The arithmetic of a draft round shared by the draft screen and `qdr arena draft`: the offers rolled
// from the draft seed, rerolls, the computer tiers' scales, the mirror rule and the confirmation that
// builds both sides and the extras record the battle start reads.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/json_util.h"
#include "sim/arena/arena_draft_sim.h"

namespace qdr {

class DataLoader;

// What the player is offered from one seed (talents with next_level 3 and their subs).
struct DraftOffers {
  std::vector<TalentOffer> skills;
  std::vector<ojson> relics;
  std::array<std::vector<ArmyPack>, 3> packs;
};

// The picks at the moment of confirmation; indices are clamped into their lists where they are read.
struct DraftSelection {
  std::string faction = "FRONTIER_SCALE";
  std::string enemy_faction = "SOVEREIGN_INFRA";
  int64_t hero_idx = 0, enemy_hero_idx = 0;
  int64_t growth_idx = 0, skill_idx = 0, relic_idx = 0;
  std::array<int64_t, 3> pack_idx{0, 1, 0};
  std::string ai_tier = "STANDARD";
  bool online = false;
};

struct ConfirmedDraft {
  std::string fa, fb;
  BattleHero ha, hb;
  // The chosen talent offer plus drafted_army_a/b, ai_tier, draft_relic and draft_packs.
  ojson extras;
  // What each side took, for reports: growth pack ids; the opponent's talent, relic and pack ids.
  std::string growth_a, growth_b, talent_b, relic_b, packs_b;
};

class ArenaDraftConfirm {
 public:
  static constexpr int64_t SEED_MASK = 0x7FFFFFFF;
  static constexpr int64_t RELIC_SEED_OFFSET = 31;

  // Talent offers of a seed, each drafted at level 3 with its skill's subs.
  static std::vector<TalentOffer> roll_talents(const DataLoader& data, int64_t seed);
  static std::vector<ojson> roll_relics(const DataLoader& data, int64_t seed);
  static std::array<std::vector<ArmyPack>, 3> roll_packs(const DataLoader& data, const std::string& faction,
                                                         const ojson& hero, int64_t seed, double scale = 1.0);
  static DraftOffers roll_offers(const DataLoader& data, const std::string& faction, const ojson& hero, int64_t seed);
  // An online room's seed: the 32-bit FNV-1a hash of its id AND 0x7FFFFFFF, the same on every device.
  static int64_t room_seed(const std::string& room_id);
  // (seed x 1103515245 + 12345) AND 0x7FFFFFFF, in 64 bits.
  static int64_t next_reroll_seed(int64_t seed);
  static int64_t rerolls_left(const ojson& hero, int64_t used);
  // CASUAL 0.8, STANDARD 0.9, MASTER 1.0; an unknown tier reads as STANDARD.
  static double tier_scale(const std::string& tier);
  static bool is_tier(const std::string& tier);
  // The opponent hero index after the mirror rule.
  static int64_t avoid_mirror(const std::string& faction, int64_t hero_idx, const std::string& enemy_faction,
                              int64_t enemy_hero_idx, int64_t enemy_hero_count);
  // Both sides built from the picks; nullopt when either faction has no heroes.
  static std::optional<ConfirmedDraft> confirm(const DataLoader& data, int64_t seed, const DraftSelection& picks,
                                               const DraftOffers& offers);
  // The hero at an index clamped into the faction's heroes; empty when it has none.
  static ojson hero_at(const DataLoader& data, const std::string& faction, int64_t idx);

  template <typename T>
  static const T* clamped(const std::vector<T>& list, int64_t idx) {
    if (list.empty()) return nullptr;
    return &list[static_cast<size_t>(std::clamp<int64_t>(idx, 0, static_cast<int64_t>(list.size()) - 1))];
  }
};

}  // namespace qdr
