// The arena draft's rules on a seven-unit faction built in code, and the draft round on the shipped data.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data_loader.h"
#include "sim/arena/arena_draft_confirm.h"
#include "sim/arena/arena_draft_sim.h"
#include "sim/arena/arena_match_setup.h"
#include "sim/battle/battle_ai.h"
#include "sim/battle/hex_combat_sim.h"

namespace qdr {
namespace {

// Seven upgraded units at positions 0..6 whose costs make every rounding rule show.
const int64_t COSTS[7] = {130, 220, 300, 410, 500, 1000, 5000};

// Seven upgraded TF units at tiers 1 to 7 take their prices from COSTS, so a unit's position in
// the faction is its index there. `relics` says how many entries of relic_ids are put in, from the
// front: fixture(2) holds RL_E and RL_B, fixture(0) none.
DataLoader fixture(int relics = 5) {
  DataLoader d;
  for (int i = 0; i < 7; ++i) {
    const std::string id = "TF_U" + std::to_string(i + 1);
    d.units.put(id, ojson{{"id", id}, {"faction_id", "TF"}, {"tier", i + 1}, {"upgraded", true},
                          {"cost_cap", COSTS[i]}, {"name_zh", id}});
    // Base forms are never positions.
    d.units.put(id + "_B", ojson{{"id", id + "_B"}, {"faction_id", "TF"}, {"tier", i + 1}, {"upgraded", false},
                                 {"cost_cap", 1}});
  }
  // SMALL has six upgraded units, one short of the seven the draft needs, so it tests the empty
  // result on a faction that does exist.
  for (int i = 0; i < 6; ++i) {
    const std::string id = "SM_U" + std::to_string(i + 1);
    d.units.put(id, ojson{{"id", id}, {"faction_id", "SMALL"}, {"tier", i + 1}, {"upgraded", true}, {"cost_cap", 100}});
  }
  // Out of alphabetical order on purpose of the test: RelicOffers compares this table with a
  // sorted one, which would prove nothing if both were filled in the same order.
  const char* relic_ids[] = {"RL_E", "RL_B", "RL_D", "RL_A", "RL_C"};
  for (int i = 0; i < relics; ++i)
    d.relics.put(relic_ids[i], ojson{{"name_zh", relic_ids[i]}, {"atk", i}, {"bonus_conc", i % 2}});
  // `id + 3` steps past "SK_", so SK_B gets the subs SUB_B_1 and SUB_B_2, which TalentOffers
  // expects by name.
  for (const char* id : {"SK_A", "SK_B", "SK_C", "SK_D"})
    d.skills.put(id, ojson{{"id", id}, {"name_zh", std::string(id) + "_zh"},
                           {"subs", ojson::array({std::string("SUB_") + (id + 3) + "_1", std::string("SUB_") + (id + 3) + "_2"})}});
  return d;
}

// An empty perk leaves the arena_perk key out altogether. The stats hold no sp or knw, so
// HeroBuild can show what happens to a stat the hero lacks, and luck stands for a stat that no
// draft step touches.
ojson hero_with(const std::string& perk) {
  ojson h{{"id", "H_TF"}, {"faction_id", "TF"}, {"stats", {{"atk", 3}, {"def", 1}, {"luck", 7}}}};
  if (!perk.empty()) h["arena_perk"] = perk;
  return h;
}

// Writes an army as "id:count,id:count" in stack order, so one string comparison checks the units,
// their counts and their order together.
std::string stacks_text(const Army& a) {
  std::string s;
  for (const ArmyStack& st : a) s += (s.empty() ? "" : ",") + st.unit_id + ":" + std::to_string(st.count);
  return s;
}

// The expected values go by what each perk adds: 900 on the base of 18000 for the budget, and two
// on the base of 2 for the rerolls.
TEST(ArenaDraftRules, BudgetsAndRerollsByPerk) {
  EXPECT_EQ(ArenaDraftSim::hero_budget(hero_with("")), 18000);
  EXPECT_EQ(ArenaDraftSim::hero_budget(hero_with("EXTRA_DRAFT_BUDGET_10_PCT")), 18900);
  EXPECT_EQ(ArenaDraftSim::hero_rerolls(hero_with("")), 2);
  EXPECT_EQ(ArenaDraftSim::hero_rerolls(hero_with("FREE_LOW_TIER_DRAFT_REROLL_2")), 4);
  const auto g = ArenaDraftSim::get_growth_packs();
  ASSERT_EQ(g.size(), 3u);
  // Joining the ids checks the order as well. Other tests take packs by index, so BLITZ must stay
  // at 0, ARCANE at 1 and BASTION at 2.
  EXPECT_EQ(g[0].id + g[1].id + g[2].id, "BLITZARCANEBASTION");
  EXPECT_EQ(g[2].def, 3);
  EXPECT_EQ(g[2].atk, 1);
}

// Hand-worked offers: slot budget 6000 at scale 1, pairs worked in order with the carry.
TEST(ArenaDraftRules, PackTable) {
  const DataLoader d = fixture();
  // One offer per row: `pack` is the index into the three packs returned for the slot, `stacks`
  // the text from stacks_text, and `cap` the sum of count x unit cost after any discount. In the
  // first row that is 25 x 130 + 13 x 220 = 6110, above the 6000 budget because the second count
  // rounds up.
  struct Row {
    const char* perk;
    int slot;
    double scale;
    int pack;
    const char* stacks;
    int64_t cap;
  } rows[] = {
      // 3300/130 = 25 (carry 50); 2750/220 = 12.5 -> 13.
      {"", 0, 1.0, 0, "TF_U1:25,TF_U2:13", 6110},
      // The raise comes after the carry, and cap_value counts the raised counts.
      {"LOW_TIER_STACK_COUNT_PLUS_15", 0, 1.0, 0, "TF_U1:27,TF_U2:15", 27 * 130 + 15 * 220},
      // Position 3 at 410 x 0.85 = 348.5: counts from the fraction, worth from 349.
      {"GUARANTEED_T4_MOE_COST_MINUS_15", 1, 1.0, 0, "TF_U4:13,TF_U5:3", 13 * 349 + 3 * 500},
      // Scale 0.5: 2160 against 5000 is below half a unit: 1 soldier and no negative carry (840/300 -> 3).
      {"", 2, 0.5, 0, "TF_U7:1,TF_U3:3", 5000 + 900},
      {"", 2, 0.2, 0, "TF_U7:1,TF_U3:3", 5900},
      // The discount at position 6: 4320 / 4000 -> 1, carry 320; (1680 + 320) / 300 -> 7.
      {"ONE_HIGH_TIER_DRAFT_DISCOUNT_20", 2, 1.0, 0, "TF_U7:1,TF_U3:7", 4000 + 2100},
      // Any slot but 0 and 1 reads as 2.
      {"", 7, 1.0, 2, "TF_U6:5,TF_U2:5", 5000 + 1100},
      {"", -1, 1.0, 2, "TF_U6:5,TF_U2:5", 6100},
      // Scale 2 is 1.5: 9000 per slot; 9000 x 0.8 / 1000 = 7.2 -> 7, carry 200; (1800 + 200) / 220 -> 9.
      {"", 2, 2.0, 2, "TF_U6:7,TF_U2:9", 7000 + 1980},
      {"", 2, 1.5, 2, "TF_U6:7,TF_U2:9", 8980},
  };
  // Two pairs of rows pin the limits of the scale. At 0.2 unclamped, the second unit would get
  // 1200 x 0.28 = 336, or 1 soldier at 300; the expected 3 is the count for 0.5. In the same way
  // 2.0 must give the row of 1.5.
  for (const Row& r : rows) {
    const auto packs = ArenaDraftSim::generate_army_pack_choices(d, "TF", hero_with(r.perk), r.slot, 77, r.scale);
    // This has to be an ASSERT: the next lines index into packs, and an empty result would be read
    // out of bounds.
    ASSERT_EQ(packs.size(), 3u) << r.perk << " slot " << r.slot;
    EXPECT_EQ(stacks_text(packs[static_cast<size_t>(r.pack)].stacks), r.stacks) << r.perk << " slot " << r.slot;
    EXPECT_EQ(packs[static_cast<size_t>(r.pack)].cap_value, r.cap) << r.perk << " slot " << r.slot;
    EXPECT_EQ(packs[0].seed, 77);
  }
  // The scale is left out here, so these calls also go through the parameter's default.
  const auto slot0 = ArenaDraftSim::generate_army_pack_choices(d, "TF", hero_with(""), 0, 1);
  EXPECT_EQ(slot0[0].id + "," + slot0[1].id + "," + slot0[2].id, "SWARM,SKIRMISH,ELITE_LOW");
  // No draw: another seed changes nothing but the seed kept in the pack.
  const auto other = ArenaDraftSim::generate_army_pack_choices(d, "TF", hero_with(""), 0, 999);
  // Only stacks and cap_value are compared, since the stored seed does differ: 1 against 999.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(other[i].stacks, slot0[i].stacks);
    EXPECT_EQ(other[i].cap_value, slot0[i].cap_value);
  }
}

TEST(ArenaDraftRules, BalancedArmyAndSmallFactions) {
  const DataLoader d = fixture();
  // 18000 x weight / cost, each rounded on its own.
  EXPECT_EQ(stacks_text(ArenaDraftSim::build_balanced_arena_army(d, "TF", hero_with(""), 5)),
            "TF_U1:11,TF_U2:9,TF_U3:8,TF_U4:7,TF_U5:6,TF_U6:3,TF_U7:1");
  // The perk reaches only the first three positions: 11, 9 and 8 become 12, 10 and 9, while
  // positions 3 to 6 keep 7, 6, 3 and 1.
  EXPECT_EQ(stacks_text(ArenaDraftSim::build_balanced_arena_army(d, "TF", hero_with("LOW_TIER_STACK_COUNT_PLUS_15"), 5)),
            "TF_U1:12,TF_U2:10,TF_U3:9,TF_U4:7,TF_U5:6,TF_U6:3,TF_U7:1");
  // The last argument is a seed, and two far apart give equal armies, so a balanced army depends
  // on the faction and hero alone.
  EXPECT_EQ(ArenaDraftSim::build_balanced_arena_army(d, "TF", hero_with(""), 5),
            ArenaDraftSim::build_balanced_arena_army(d, "TF", hero_with(""), 123456));
  // Fewer than seven upgraded units: no packs, no balanced army.
  EXPECT_TRUE(ArenaDraftSim::generate_army_pack_choices(d, "SMALL", hero_with(""), 0, 1).empty());
  EXPECT_TRUE(ArenaDraftSim::build_balanced_arena_army(d, "SMALL", hero_with(""), 1).empty());
  // A faction with no units at all ends the same way as one with six: an empty army, not an error.
  EXPECT_TRUE(ArenaDraftSim::build_balanced_arena_army(d, "NOPE", hero_with(""), 1).empty());
}

TEST(ArenaDraftRules, RelicOffers) {
  const DataLoader d = fixture();
  const auto a = ArenaDraftSim::generate_relic_choices(d, 42);
  ASSERT_EQ(a.size(), 3u);
  std::vector<std::string> ids;
  // The fixture's relic records hold no id field, only the table key, so an offer has to come with
  // its id filled in. Were it missing, all three reads would give the same default and the checks
  // below would fail.
  for (const ojson& r : a) ids.push_back(read_str(r, "id"));
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
  EXPECT_NE(ids[0], ids[2]);
  const auto b = ArenaDraftSim::generate_relic_choices(d, 42);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(a[i].dump(), b[i].dump());
  // The pool is sorted by id before drawing: the table's own order never shows.
  DataLoader reordered;
  // The same five records go in alphabetically this time, while fixture() put them in as E, B, D,
  // A, C. With seed 42 in both calls, the offers can match only if the order of insertion has no
  // effect.
  for (const char* id : {"RL_A", "RL_B", "RL_C", "RL_D", "RL_E"}) reordered.relics.put(id, *d.relics.find(id));
  const auto c = ArenaDraftSim::generate_relic_choices(reordered, 42);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(read_str(c[i], "id"), ids[i]);
  // Fewer than three: all offered; none: empty.
  const auto two = ArenaDraftSim::generate_relic_choices(fixture(2), 9);
  // With two relics in the pool the offer shrinks to two different ones; it is not filled up to
  // three by repeating one.
  ASSERT_EQ(two.size(), 2u);
  EXPECT_NE(read_str(two[0], "id"), read_str(two[1], "id"));
  EXPECT_TRUE(ArenaDraftSim::generate_relic_choices(fixture(0), 9).empty());
}

TEST(ArenaDraftRules, TalentOffers) {
  const DataLoader d = fixture();
  // An empty object means the hero owns no skill, so all four skills are new and each offer starts
  // at level 1. Subs stay empty at that level; they come with an offer of level 3, as checked
  // further down.
  const auto fresh = ArenaDraftSim::generate_skill_levelup_choices(d, ojson::object(), 5);
  ASSERT_EQ(fresh.size(), 3u);
  for (const TalentOffer& t : fresh) {
    EXPECT_EQ(t.next_level, 1);
    EXPECT_TRUE(t.subs.empty());
    EXPECT_EQ(t.name_zh, t.skill_id + "_zh");
  }
  EXPECT_NE(fresh[0].skill_id, fresh[1].skill_id);
  EXPECT_NE(fresh[1].skill_id, fresh[2].skill_id);
  EXPECT_NE(fresh[0].skill_id, fresh[2].skill_id);
  const auto again = ArenaDraftSim::generate_skill_levelup_choices(d, ojson::object(), 5);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(fresh[i].to_json(), again[i].to_json());
  // Everything at 3: nothing to offer.
  const ojson maxed{{"SK_A", 3}, {"SK_B", 3}, {"SK_C", 4}, {"SK_D", 3}};
  // SK_C at 4 lies above the top level and must count as finished too, so the test for an upgrade
  // cannot be "not equal to 3".
  EXPECT_TRUE(ArenaDraftSim::generate_skill_levelup_choices(d, maxed, 5).empty());
  // No new skill: the first offer is the upgrade; one at 2 goes to 3 with its subs.
  const ojson owned{{"SK_A", 3}, {"SK_B", 2}, {"SK_C", 3}, {"SK_D", 3}};
  // SK_B at 2 is the only skill that can still rise, so there is a single possible offer and the
  // seed has no say in the result.
  const auto up = ArenaDraftSim::generate_skill_levelup_choices(d, owned, 5);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].skill_id, "SK_B");
  EXPECT_EQ(up[0].next_level, 3);
  EXPECT_EQ(up[0].subs, (std::vector<std::string>{"SUB_B_1", "SUB_B_2"}));
  // One new and one upgrade: new first, then the upgrade.
  const ojson mixed{{"SK_A", 1}, {"SK_B", 3}, {"SK_C", 3}};
  // SK_D is the only skill not owned and SK_A the only one below 3, so the list ends at two
  // offers. The ids can be checked exactly because each kind has one candidate.
  const auto m = ArenaDraftSim::generate_skill_levelup_choices(d, mixed, 5);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].skill_id, "SK_D");
  EXPECT_EQ(m[1].skill_id, "SK_A");
  EXPECT_EQ(m[1].next_level, 2);
}

TEST(ArenaDraftRules, HeroBuild) {
  ojson hero = hero_with("ARMY_ATK_PLUS_1");
  hero["skills"] = ojson{{"SK_A", 1}};
  hero["sub_skills"] = ojson::array({"SUB_B_1"});
  hero["relics"] = ojson::array({"RL_X"});
  // A full copy taken before the build, to show that apply_arena_hero_build works on its own copy
  // and leaves the caller's hero as it was.
  const ojson before = hero;
  TalentOffer t{"SK_B", "b", 1, {"SUB_B_1", "SUB_B_2"}};
  // bonus_conc is 2.9 so that cutting and rounding differ: the bars below must be 2, where
  // rounding would give 3.
  const ojson relic{{"id", "RL_Y"}, {"atk", 1}, {"knw", 2}, {"bonus_conc", 2.9}};
  const ojson h = ArenaDraftSim::apply_arena_hero_build(hero, ArenaDraftSim::get_growth_packs()[0], t, relic);
  EXPECT_EQ(hero, before);
  EXPECT_EQ(read_int(h, "level", 0), 8);
  // Each stat is hero plus growth pack plus relic: atk is 3 + 3 + 1. sp and knw are missing from
  // the hero and count from 0, so knw is 2 from growth and 2 from the relic. luck passes through
  // unchanged.
  EXPECT_EQ(h["stats"], (ojson{{"atk", 3 + 3 + 1}, {"def", 1 + 1}, {"luck", 7}, {"sp", 2}, {"knw", 2 + 2}}));
  // From an offer at next_level 1 the skill is drafted at 3; a sub the hero has is not added twice.
  EXPECT_EQ(h["skills"], (ojson{{"SK_A", 1}, {"SK_B", 3}}));
  // The offer also lists SUB_B_2, and that one is not added either, so the hero ends with exactly
  // the sub it had.
  EXPECT_EQ(h["sub_skills"], ojson::array({"SUB_B_1"}));
  EXPECT_EQ(h["relics"], ojson::array({"RL_X", "RL_Y"}));
  EXPECT_EQ(read_int(h, "relic_concentration_bars", -1), 2);
  EXPECT_EQ(read_str(h, "arena_perk"), "ARMY_ATK_PLUS_1");
  EXPECT_EQ(read_str(h, "id"), "H_TF");

  // Without skill or relic: skills and relics stay, bars 0 and still set.
  const ojson bare = ArenaDraftSim::apply_arena_hero_build(ojson{{"id", "H"}}, ArenaDraftSim::get_growth_packs()[1],
                                                           TalentOffer{}, ojson::object());
  EXPECT_EQ(bare["stats"], (ojson{{"atk", 2}, {"def", 2}, {"sp", 5}, {"knw", 3}}));
  EXPECT_FALSE(bare.contains("skills"));
  EXPECT_FALSE(bare.contains("relics"));
  // The fallback of -1 tells a stored 0 from a missing key; with 0 as fallback the check would
  // pass even if the bars were never set.
  EXPECT_EQ(read_int(bare, "relic_concentration_bars", -1), 0);
  const ojson no_conc = ArenaDraftSim::apply_arena_hero_build(hero, ArenaDraftSim::get_growth_packs()[2],
                                                              TalentOffer{"SK_C", "c", 3, {}}, ojson{{"id", "RL_Z"}});
  EXPECT_EQ(read_int(no_conc, "relic_concentration_bars", -1), 0);
  EXPECT_EQ(no_conc["sub_skills"], ojson::array({"SUB_B_1"}));
}

TEST(ArenaDraftRules, AssembleMergesAndCapsAtSeven) {
  // Builds a pack with nothing but stacks set, which is all that the assembly is tested on here.
  auto pack = [](Army stacks) {
    ArmyPack p;
    p.stacks = std::move(stacks);
    return p;
  };
  // U1 is 5 + 2 = 7. The stack without an id and the one with count 0 are dropped and take up no
  // place. U7 fills the seventh place, so U8 is left out whole, yet U2 in the same pack still
  // merges into its stack: 3 + 1 = 4.
  const Army army = ArenaDraftSim::assemble_drafted_army(
      {pack(make_army({{"U1", 5}, {"U2", 3}})), pack(make_army({{"U3", 1}, {"U1", 2}})),
       pack(make_army({{"", 4}, {"U4", 0}, {"U4", 1}, {"U5", 1}})), pack(make_army({{"U6", 1}, {"U7", 1}})),
       pack(make_army({{"U8", 9}, {"U2", 1}}))});
  EXPECT_EQ(stacks_text(army), "U1:7,U2:4,U3:1,U4:1,U5:1,U6:1,U7:1");
}

// The draft round on the shipped data, seed 2026.
class ArenaDraftRound : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so each one loads the data afresh. A
  // failed ASSERT in SetUp keeps the test body from running on half-loaded tables.
  void SetUp() override {
    data.data_dir = QDR_DATA_DIR;
    ASSERT_TRUE(data.load_all());
  }
  DataLoader data;
};

TEST_F(ArenaDraftRound, RerollSeedsAndOpponentFromSeed) {
  int64_t s = 2026;
  std::vector<int64_t> seq;
  // The assignment inside push_back feeds each seed into the next step. The first is 2026 x
  // 1103515245 + 12345 = 2235721898715, of which the low 31 bits are 191421147.
  for (int i = 0; i < 3; ++i) seq.push_back(s = ArenaDraftConfirm::next_reroll_seed(s));
  EXPECT_EQ(seq, (std::vector<int64_t>{191421147, 783686008, 169580625}));
  // 64-bit product: the largest seed neither wraps nor goes negative.
  const int64_t big = ArenaDraftConfirm::next_reroll_seed(2147483647);
  // The product is about 2.37 x 10^18, which fits in 64 bits but not in 32; the low 31 bits come
  // to 1043980748.
  EXPECT_EQ(big, static_cast<int64_t>((2147483647ULL * 1103515245ULL + 12345ULL) & 0x7FFFFFFFULL));

  // `idx` is the pack the opponent takes in slots 0, 1 and 2. The second seed is the first reroll
  // of 2026, so the rows cover a round before and after one reroll.
  const struct {
    int64_t seed;
    const char* growth;
    int idx[3];
  } rows[] = {{2026, "BASTION", {1, 2, 0}}, {191421147, "ARCANE", {0, 1, 2}}};
  for (const auto& r : rows) {
    DraftSelection picks;
    const DraftOffers offers =
        ArenaDraftConfirm::roll_offers(data, picks.faction, ArenaDraftConfirm::hero_at(data, picks.faction, 0), r.seed);
    const auto got = ArenaDraftConfirm::confirm(data, r.seed, picks, offers);
    ASSERT_TRUE(got);
    const ojson hb_def = ArenaDraftConfirm::hero_at(data, "SOVEREIGN_INFRA", 0);
    std::vector<ArmyPack> want;
    // The opponent's packs are rebuilt at a scale of 0.9, so its army is smaller than the player's
    // for the same choices. The seed is only kept in the pack and does not change the stacks.
    for (int slot = 0; slot < 3; ++slot)
      want.push_back(ArenaDraftSim::generate_army_pack_choices(data, "SOVEREIGN_INFRA", hb_def, slot, r.seed + 200 + slot,
                                                               0.9)[static_cast<size_t>(r.idx[slot])]);
    EXPECT_EQ(got->extras["drafted_army_b"], army_to_json(ArenaDraftSim::assemble_drafted_army(want))) << r.seed;
    // Found by id, not by index, so the row stays readable and does not lean on the order of the
    // growth packs.
    GrowthPack g;
    for (const GrowthPack& p : ArenaDraftSim::get_growth_packs())
      if (p.id == r.growth) g = p;
    const auto relics = ArenaDraftSim::generate_relic_choices(data, r.seed + 131);
    const int64_t relic_def = relics.empty() ? 0 : read_int(relics[0], "def", 0);
    // def alone is enough to tell which growth pack was taken: BLITZ gives 1, ARCANE 2 and BASTION
    // 3. The relic's part is the first offer at seed + 131 and has to be added, or a relic with
    // def would hide a wrong pack.
    EXPECT_EQ(read_int(got->hb["stats"], "def", 0), read_int(hb_def["stats"], "def", 2) + g.def + relic_def) << r.seed;
    // The player's defaults: the first, second and first offers.
    EXPECT_EQ(read_str(got->extras, "draft_packs"),
              offers.packs[0][0].id + "," + offers.packs[1][1].id + "," + offers.packs[2][0].id);
    EXPECT_EQ(read_str(got->extras, "ai_tier"), "STANDARD");
    EXPECT_EQ(read_str(got->extras, "skill_id"), offers.skills[0].skill_id);
    // 3 is the level at which the hero build drafts a skill, even from an offer that names level
    // 1.
    EXPECT_EQ(read_int(got->extras, "next_level", 0), 3);
    EXPECT_EQ(read_str(got->extras, "draft_relic"), read_str(offers.relics[0], "id"));
  }
  // A reroll draws new talents and relics, never new packs.
  const ojson h0 = ArenaDraftConfirm::hero_at(data, "FRONTIER_SCALE", 0);
  const DraftOffers a = ArenaDraftConfirm::roll_offers(data, "FRONTIER_SCALE", h0, 2026);
  const DraftOffers b = ArenaDraftConfirm::roll_offers(data, "FRONTIER_SCALE", h0, 191421147);
  // The stacks are compared and not the whole pack, because a pack also keeps its seed and the two
  // rolls start from different ones.
  EXPECT_EQ(a.packs[1][0].to_json()["stacks"], b.packs[1][0].to_json()["stacks"]);
  EXPECT_EQ(a.packs[2][2].cap_value, b.packs[2][2].cap_value);
}

TEST_F(ArenaDraftRound, ConfirmEdges) {
  DraftSelection picks;
  DraftOffers offers = ArenaDraftConfirm::roll_offers(data, picks.faction, ArenaDraftConfirm::hero_at(data, picks.faction, 0), 7);
  // A faction without heroes never confirms.
  DraftSelection none = picks;
  none.enemy_faction = "NO_SUCH_FACTION";
  EXPECT_FALSE(ArenaDraftConfirm::confirm(data, 7, none, offers));
  // No talent offer: no talent keys, no drafted talent; no relics: draft_relic "".
  DraftOffers bare = offers;
  // Three edits on one copy: without skills the talent keys must be absent, while without relics
  // or packs their keys are still present but empty. Readers of the extras therefore have to treat
  // the two cases differently.
  bare.skills.clear();
  bare.relics.clear();
  bare.packs = {};
  const auto got = ArenaDraftConfirm::confirm(data, 7, picks, bare);
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->extras.contains("skill_id"));
  EXPECT_FALSE(got->extras.contains("subs"));
  EXPECT_EQ(read_str(got->extras, "draft_relic"), "");
  EXPECT_EQ(read_str(got->extras, "draft_packs"), "");
  EXPECT_TRUE(got->extras["drafted_army_a"].empty());
  // With no talent drafted, the skills must be exactly those of the hero in the table.
  EXPECT_EQ(got->ha["skills"], ArenaDraftConfirm::hero_at(data, picks.faction, 0)["skills"]);
  // Online the tier is always MASTER.
  DraftSelection online = picks;
  // CASUAL is set as well, so the check shows that the online flag overrides a choice and does not
  // merely fill in a default.
  online.online = true;
  online.ai_tier = "CASUAL";
  EXPECT_EQ(read_str(ArenaDraftConfirm::confirm(data, 7, online, offers)->extras, "ai_tier"), "MASTER");
}

TEST_F(ArenaDraftRound, MirrorRule) {
  // Only the same hero of the same faction on both sides moves the enemy, to the next index with
  // wrap-around: 0 becomes 1, and 3 of 4 becomes 0. Another hero or another faction leaves it
  // alone, and a faction with one hero has to keep 0.
  struct Row {
    const char* fa;
    int64_t hero;
    const char* fb;
    int64_t enemy, count, want;
  } rows[] = {{"A", 0, "A", 0, 4, 1}, {"A", 3, "A", 3, 4, 0}, {"A", 1, "A", 2, 4, 2},
              {"A", 0, "B", 0, 4, 0}, {"A", 0, "A", 0, 1, 0}};
  for (const Row& r : rows)
    EXPECT_EQ(ArenaDraftConfirm::avoid_mirror(r.fa, r.hero, r.fb, r.enemy, r.count), r.want) << r.hero << r.fb;
}

TEST_F(ArenaDraftRound, MatchSetupArmiesTierAndReplay) {
  DraftSelection picks;
  picks.ai_tier = "MASTER";
  const DraftOffers offers =
      ArenaDraftConfirm::roll_offers(data, picks.faction, ArenaDraftConfirm::hero_at(data, picks.faction, 0), 11);
  const auto draft = ArenaDraftConfirm::confirm(data, 11, picks, offers);
  ASSERT_TRUE(draft);
  // This is the record a match starts from: both factions, both built heroes, the extras under
  // "sk" and the seed. The seed is the largest 31-bit value, to run the setup at the top of the
  // range.
  const ojson params{{"fa", draft->fa}, {"ha", draft->ha}, {"fb", draft->fb}, {"hb", draft->hb}, {"sk", draft->extras},
                     {"seed", 2147483647}};
  const ArenaBattleSides sides = ArenaMatchSetup::sides_from_params(data, params);
  EXPECT_EQ(army_to_json(sides.army_a), draft->extras["drafted_army_a"]);
  EXPECT_EQ(army_to_json(sides.army_b), draft->extras["drafted_army_b"]);
  EXPECT_EQ(sides.ai_tier, "MASTER");
  EXPECT_EQ(read_str(sides.draft_meta, "packs"), read_str(draft->extras, "draft_packs"));

  // Two starts from one record: same board, generator and stacks, same digests after the same turns.
  HexCombatSim one, two;
  ArenaMatchSetup::setup(one, data, sides, false);
  // The sides are worked out again from params instead of reusing `sides`, so the test covers the
  // whole way from the record to the board.
  ArenaMatchSetup::setup(two, data, ArenaMatchSetup::sides_from_params(data, params), false);
  EXPECT_EQ(one.arena_sudden_death_round, 8);
  EXPECT_EQ(one.ai_tier, "MASTER");
  // Without this check an empty obstacle list would let the loop below pass without testing
  // anything.
  ASSERT_FALSE(sides.obstacles.empty());
  for (const Cell& c : sides.obstacles) EXPECT_TRUE(one.obstacle_cells().has(c) && two.obstacle_cells().has(c));
  EXPECT_EQ(one.arena_state_digest(), two.arena_state_digest());
  // Equal boards are not enough for a replay: generators in different states would drift apart at
  // a later draw, so the state is compared before the first turn.
  EXPECT_EQ(one.rng.state(), two.rng.state());
  // Testing only one.finished is enough while the digests agree. They are compared after every
  // turn, so a mismatch shows at the turn where it starts.
  for (int i = 0; i < 12 && !one.finished; ++i) {
    BattleAI::take_turn(one);
    BattleAI::take_turn(two);
    EXPECT_EQ(one.arena_state_digest(), two.arena_state_digest());
  }

  // Empty drafted_army_a: both sides balanced, whatever B's holds; a skill without next_level at 1.
  ojson sk{{"skill_id", "SK_OFFENSE"}, {"drafted_army_a", ojson::array()}, {"drafted_army_b", draft->extras["drafted_army_b"]}};
  const ojson hero_a = ArenaDraftConfirm::hero_at(data, "OPEN_DIFFUSION", 0);
  const ArenaBattleSides bal = ArenaMatchSetup::sides_from_params(
      data, ojson{{"fa", "OPEN_DIFFUSION"}, {"ha", hero_a}, {"fb", "SOVEREIGN_INFRA"}, {"hb", draft->hb}, {"sk", sk},
                  {"seed", 5}});
  // Side A is compared at the match seed 5 and side B at 6. The balanced army ignores its seed, so
  // what counts here is the faction and hero given for each side.
  EXPECT_EQ(bal.army_a, ArenaDraftSim::build_balanced_arena_army(data, "OPEN_DIFFUSION", hero_a, 5));
  EXPECT_EQ(bal.army_b, ArenaDraftSim::build_balanced_arena_army(data, "SOVEREIGN_INFRA", draft->hb, 6));
  EXPECT_EQ(read_int(bal.ha["skills"], "SK_OFFENSE", 0), 1);
  // `sk` holds no ai_tier here, so this is the value used when the record names none.
  EXPECT_EQ(bal.ai_tier, "STANDARD");
}

}  // namespace
}  // namespace qdr
