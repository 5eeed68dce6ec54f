/*
 * Rolls what a player is offered in a draft round and turns the final picks into two heroes, two
 * armies and an extras record. Every roll starts from one draft seed plus a fixed offset, so the
 * same seed and data give the same result. confirm() takes the player's side from the offers
 * passed in, but rolls the opponent's side itself from the seed.
 */
#include "sim/arena/arena_draft_confirm.h"

#include <algorithm>

#include "data/data_loader.h"
#include "data/digest.h"
#include "sim/whole_math.h"

namespace qdr {

std::vector<TalentOffer> ArenaDraftConfirm::roll_talents(const DataLoader& data, int64_t seed) {
  std::vector<TalentOffer> offers = ArenaDraftSim::generate_skill_levelup_choices(data, ojson::object(), seed);
  for (TalentOffer& t : offers) {
    // The roll passes no owned skills, so each offer comes back as level 1 without subs. Both are
    // replaced here to match the level 3 that the hero build grants.
    t.next_level = 3;
    t.subs.clear();
    if (const ojson* def = data.skills.find(t.skill_id))
      if (const ojson* subs = read_arr(*def, "subs"))
        for (const ojson& s : *subs)
          if (s.is_string()) t.subs.push_back(s.get<std::string>());
  }
  return offers;
}

std::vector<ojson> ArenaDraftConfirm::roll_relics(const DataLoader& data, int64_t seed) {
  // The addition saturates, so a seed near the 64-bit limit stops there instead of overflowing.
  return ArenaDraftSim::generate_relic_choices(data, whole_math::sat_add(seed, RELIC_SEED_OFFSET));
}

std::array<std::vector<ArmyPack>, 3> ArenaDraftConfirm::roll_packs(const DataLoader& data, const std::string& faction,
                                                                   const ojson& hero, int64_t seed, double scale) {
  std::array<std::vector<ArmyPack>, 3> out;
  for (int s = 0; s < 3; ++s)
    out[static_cast<size_t>(s)] =
        ArenaDraftSim::generate_army_pack_choices(data, faction, hero, s, whole_math::sat_add(seed, 17 * s), scale);
  return out;
}

DraftOffers ArenaDraftConfirm::roll_offers(const DataLoader& data, const std::string& faction, const ojson& hero,
                                           int64_t seed) {
  return DraftOffers{roll_talents(data, seed), roll_relics(data, seed), roll_packs(data, faction, hero, seed)};
}

int64_t ArenaDraftConfirm::room_seed(const std::string& room_id) {
  return static_cast<int64_t>(fnv1a32(room_id)) & SEED_MASK;
}

int64_t ArenaDraftConfirm::next_reroll_seed(int64_t seed) {
  // Unsigned arithmetic makes the wrap-around well defined, and the mask then keeps the result
  // from 0 to 0x7FFFFFFF. Seed 0 gives 12345 and seed 1 gives 1103527590.
  const uint64_t next = static_cast<uint64_t>(seed) * 1103515245ULL + 12345ULL;
  return static_cast<int64_t>(next & static_cast<uint64_t>(SEED_MASK));
}

int64_t ArenaDraftConfirm::rerolls_left(const ojson& hero, int64_t used) {
  // A hero with 4 rerolls who used 1 has 3 left; one who used 6 has 0, not -2.
  return std::max<int64_t>(0, whole_math::sat_sub(ArenaDraftSim::hero_rerolls(hero), used));
}

bool ArenaDraftConfirm::is_tier(const std::string& tier) {
  return tier == "CASUAL" || tier == "STANDARD" || tier == "MASTER";
}

double ArenaDraftConfirm::tier_scale(const std::string& tier) {
  if (tier == "CASUAL") return 0.8;
  if (tier == "MASTER") return 1.0;
  return 0.9;
}

int64_t ArenaDraftConfirm::avoid_mirror(const std::string& faction, int64_t hero_idx,
                                        const std::string& enemy_faction, int64_t enemy_hero_idx,
                                        int64_t enemy_hero_count) {
  // With a single hero there is nothing to switch to, so the mirror stands. With four heroes and
  // both sides on index 3, the opponent gets (3 + 1) % 4 = 0.
  if (enemy_hero_count > 1 && enemy_faction == faction && enemy_hero_idx == hero_idx)
    return (hero_idx + 1) % enemy_hero_count;
  return enemy_hero_idx;
}

ojson ArenaDraftConfirm::hero_at(const DataLoader& data, const std::string& faction, int64_t idx) {
  const std::vector<ojson> heroes = data.get_faction_heroes(faction);
  const ojson* h = clamped(heroes, idx);
  // The hero is copied out because h points into a list that ends with this call.
  return h ? *h : ojson::object();
}

std::optional<ConfirmedDraft> ArenaDraftConfirm::confirm(const DataLoader& data, int64_t seed,
                                                         const DraftSelection& picks, const DraftOffers& offers) {
  const std::vector<ojson> own_heroes = data.get_faction_heroes(picks.faction);
  const std::vector<ojson> enemy_heroes = data.get_faction_heroes(picks.enemy_faction);
  // Past this check clamped() cannot return null for either hero list, and the growth list has
  // three fixed entries, so those results are dereferenced directly below.
  if (own_heroes.empty() || enemy_heroes.empty()) return std::nullopt;
  const std::vector<GrowthPack> growth = ArenaDraftSim::get_growth_packs();

  // The player's side.
  const ojson& hero_a = *clamped(own_heroes, picks.hero_idx);
  // Unlike the other picks, this index is not clamped: -1 or one past the end means no talent, and
  // the hero build then leaves the skills alone.
  const TalentOffer* talent_ptr = picks.skill_idx >= 0 && picks.skill_idx < static_cast<int64_t>(offers.skills.size())
                                      ? &offers.skills[static_cast<size_t>(picks.skill_idx)]
                                      : nullptr;
  const TalentOffer talent = talent_ptr ? *talent_ptr : TalentOffer{};
  const ojson* relic = clamped(offers.relics, picks.relic_idx);
  ConfirmedDraft out;
  out.fa = picks.faction;
  out.fb = picks.enemy_faction;
  out.growth_a = clamped(growth, picks.growth_idx)->id;
  out.ha = ArenaDraftSim::apply_arena_hero_build(hero_a, *clamped(growth, picks.growth_idx), talent,
                                                 relic ? *relic : ojson::object());

  // The opponent, derived from the seed.
  const ojson& hero_b = *clamped(enemy_heroes, picks.enemy_hero_idx);
  // The offsets 99 and 131 keep the opponent's rolls apart from the player's, which use 0 and 31.
  // The opponent takes the first entry of each list.
  const std::vector<TalentOffer> enemy_talents = roll_talents(data, whole_math::sat_add(seed, 99));
  const std::vector<ojson> enemy_relics = ArenaDraftSim::generate_relic_choices(data, whole_math::sat_add(seed, 131));
  // The remainder of a negative number is negative in C++, so 3 is added before the second one.
  // Seed -5 gives -4 % 3 = -1, then 2; seed 5 gives 6 % 3 = 0.
  const int64_t enemy_growth = (whole_math::sat_add(seed, 1) % 3 + 3) % 3;
  out.growth_b = growth[static_cast<size_t>(enemy_growth)].id;
  out.talent_b = enemy_talents.empty() ? std::string() : enemy_talents.front().skill_id;
  out.relic_b = enemy_relics.empty() ? std::string() : read_str(enemy_relics.front(), "id");
  out.hb = ArenaDraftSim::apply_arena_hero_build(
      hero_b, growth[static_cast<size_t>(enemy_growth)], enemy_talents.empty() ? TalentOffer{} : enemy_talents.front(),
      enemy_relics.empty() ? ojson::object() : enemy_relics.front());

  // Online play ignores ai_tier. An unknown tier is replaced by name as well as by scale, because
  // the name is written to the extras.
  const std::string tier = picks.online ? "MASTER" : (is_tier(picks.ai_tier) ? picks.ai_tier : "STANDARD");
  // Used only for the opponent's packs below; the player's packs keep the scale they were rolled
  // with.
  const double scale = tier_scale(tier);
  std::vector<ArmyPack> packs_a, packs_b;
  std::string pack_ids;
  for (int s = 0; s < 3; ++s) {
    if (const ArmyPack* p = clamped(offers.packs[static_cast<size_t>(s)], picks.pack_idx[static_cast<size_t>(s)])) {
      packs_a.push_back(*p);
      pack_ids += (pack_ids.empty() ? "" : ",") + p->id;
    }
    const std::vector<ArmyPack> enemy = ArenaDraftSim::generate_army_pack_choices(
        data, picks.enemy_faction, hero_b, s, whole_math::sat_add(seed, 200 + s), scale);
    if (!enemy.empty()) {
      const int64_t n = static_cast<int64_t>(enemy.size());
      // Adding the slot number makes the choice rotate: with seed 7 and three packs, the slots
      // take indices 1, 2 and 0.
      packs_b.push_back(enemy[static_cast<size_t>((whole_math::sat_add(seed, s) % n + n) % n)]);
      out.packs_b += (out.packs_b.empty() ? "" : ",") + packs_b.back().id;
    }
  }

  // The talent's own fields form the base of the record, so this has to come before the keys added
  // below.
  out.extras = talent.empty() ? ojson::object() : talent.to_json();
  out.extras["drafted_army_a"] = army_to_json(ArenaDraftSim::assemble_drafted_army(packs_a));
  out.extras["drafted_army_b"] = army_to_json(ArenaDraftSim::assemble_drafted_army(packs_b));
  out.extras["ai_tier"] = tier;
  out.extras["draft_relic"] = relic ? read_str(*relic, "id") : std::string();
  out.extras["draft_packs"] = pack_ids;
  return out;
}

}  // namespace qdr
