#include <gtest/gtest.h>

#include <limits>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::factions;
using test::setup_small;

TEST(WorldTurnSimLevels, ExperienceCurve) {
  const std::pair<int64_t, int64_t> table[] = {{0, 0},         {1, 0},         {2, 600},       {4, 1800},
                                               {5, 3000},      {7, 5400},      {8, 7700},      {10, 12300},
                                               {11, 14900},    {13, 20100},    {14, 23100},    {16, 29100},
                                               {17, 32500},    {18, 36172},    {19, 40138}};
  for (auto [level, xp] : table) EXPECT_EQ(WorldTurnSim::hero_level_xp(level), xp) << level;
  // Huge levels saturate instead of looping or overflowing.
  EXPECT_EQ(WorldTurnSim::hero_level_xp(std::numeric_limits<int64_t>::max()), std::numeric_limits<int64_t>::max());
}

TEST(WorldTurnSimLevels, GrantingExperience) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, {"SOVEREIGN_INFRA", "SOVEREIGN_INFRA"}));
  EXPECT_FALSE(sim.grant_hero_xp(0, 599));
  EXPECT_TRUE(sim.grant_hero_xp(0, 1));
  EXPECT_EQ(read_int(sim.players[0], "hero_level", 0), 2);
  EXPECT_TRUE(sim.grant_hero_xp(0, 1199));  // 1799 in total: one short of level 4
  EXPECT_EQ(read_int(sim.players[0], "hero_level", 0), 3);

  // 3000 at once on a fresh hero: four levels, four choices owed, stats sp, knw, atk, def.
  ASSERT_TRUE(sim.grant_hero_xp(1, 3000));
  const ojson& p1 = sim.players[1];
  EXPECT_EQ(read_int(p1, "hero_level", 0), 5);
  EXPECT_EQ(read_int(p1, "pending_level_ups", 0), 4);
  EXPECT_EQ(p1["hero_bonus_stats"], (ojson{{"atk", 1}, {"def", 1}, {"sp", 1}, {"knw", 1}}));
  // Player 0's rotation starts at sp for level 2.
  EXPECT_EQ(sim.players[0]["hero_bonus_stats"], (ojson{{"atk", 0}, {"def", 0}, {"sp", 1}, {"knw", 1}}));
  EXPECT_FALSE(sim.grant_hero_xp(0, 0));
  EXPECT_FALSE(sim.grant_hero_xp(5, 100));
  // A saturating grant ends without hanging.
  EXPECT_TRUE(sim.grant_hero_xp(0, std::numeric_limits<int64_t>::max()));
  EXPECT_EQ(read_int(sim.players[0], "hero_xp", 0), std::numeric_limits<int64_t>::max());
}

TEST(WorldTurnSimLevels, CorruptedLevelCountsAsLevelOne) {
  // A save with a level below 1 grants from level 1: no out-of-range stat, no climb through billions of levels.
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, {"SOVEREIGN_INFRA", "SOVEREIGN_INFRA"}));
  for (int64_t bad : {int64_t{-2}, std::numeric_limits<int64_t>::min()}) {
    ojson& p = sim.players[0];
    p["hero_level"] = bad;
    p["hero_xp"] = 0;
    p["pending_level_ups"] = 0;
    p["hero_bonus_stats"] = ojson{{"atk", 0}, {"def", 0}, {"sp", 0}, {"knw", 0}};
    ASSERT_TRUE(sim.grant_hero_xp(0, 600)) << bad;
    EXPECT_EQ(read_int(p, "hero_level", 0), 2) << bad;
    EXPECT_EQ(read_int(p, "pending_level_ups", 0), 1) << bad;
    EXPECT_EQ(p["hero_bonus_stats"], (ojson{{"atk", 0}, {"def", 0}, {"sp", 1}, {"knw", 0}})) << bad;
  }
}

TEST(WorldTurnSimLevels, BattleExperience) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, {"SOVEREIGN_INFRA", "EMBODIED_WORLD"}));
  EXPECT_EQ(sim.battle_victory_xp(0, ojson::array()), 300);
  // 10 synths (200 each) and 5 unknown units (100 each): 300 + round(2500 x 0.25) = 925.
  const ojson dead = ojson::array({ojson{{"unit_id", "NEU_T3_SYNTH"}, {"count", 10}, {"tier", 3}},
                                   ojson{{"unit_id", "NOT_A_UNIT"}, {"count", 5}}});
  EXPECT_EQ(sim.battle_victory_xp(0, dead), 925);
  const ojson huge = ojson::array({ojson{{"unit_id", "NEU_T7_LEVIATHAN"}, {"count", 100}}});
  EXPECT_EQ(sim.battle_victory_xp(0, huge), 3000);
  // Player 1's hero has an experience perk: x1.25 after the cap.
  EXPECT_EQ(sim.battle_victory_xp(1, huge), 3750);
  EXPECT_EQ(sim.battle_victory_xp(1, dead), 1156);  // round(925 x 1.25 = 1156.25)
}

TEST(WorldTurnSimLevels, TreasureChest) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, {"SOVEREIGN_INFRA", "SOVEREIGN_INFRA"}));
  const int64_t cap = read_int(sim.players[0], "cap", 0);
  sim.map_objects.set("6,6", MapObject::from_json(test::object_at(6, 6, ojson{{"type", "PICKUP_CHEST"}})));
  ChestReward r = sim.resolve_treasure_chest(0, "5,5", false);
  EXPECT_EQ(r.cap, 1500);
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), cap + 1500);
  EXPECT_FALSE(sim.map_objects.contains("5,5"));
  EXPECT_EQ(sim.resolve_treasure_chest(0, "5,5", false).to_json(), ChestReward{}.to_json());
  r = sim.resolve_treasure_chest(0, "6,6", true);
  EXPECT_EQ(r.xp, 1000);
  EXPECT_TRUE(r.leveled_up);
  EXPECT_EQ(sim.resolve_treasure_chest(0, "8,6", true).xp, 0);  // the sanctum is no chest
  EXPECT_TRUE(sim.map_objects.contains("8,6"));
}

TEST(WorldTurnSimLevels, LevelUpChoices) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, {"SOVEREIGN_INFRA", "SOVEREIGN_INFRA"}));
  ojson& p = sim.players[0];
  // Sorted skills: ARMORER, INTEL, LOGISTICS, OFFENSE, SCOUTING, TACTICS; level 1, seed 77: offset (7 + 77) mod 6 = 0.
  sim.world_seed = 77;
  p["hero_skills"] = ojson{{"SK_TACTICS", 1}, {"SK_OFFENSE", 3}};
  std::vector<LevelUpChoice> c = sim.get_level_up_choices(0);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0], (LevelUpChoice{"SUB", "SK_OFFENSE", 0, "SUB_OFF_CRIT"}));
  EXPECT_EQ(c[1], (LevelUpChoice{"SUB", "SK_OFFENSE", 0, "SUB_OFF_RAGE"}));
  EXPECT_EQ(c[2], (LevelUpChoice{"SKILL", "SK_TACTICS", 2, ""}));  // the one raise, even past three cards

  // Owning a branch: no branches; one raise, then new skills from the rotation.
  p["hero_sub_skills"] = ojson::array({"SUB_OFF_CRIT"});
  p["hero_level"] = 2;  // offset (14 + 77) mod 6 = 1: INTEL first
  c = sim.get_level_up_choices(0);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0], (LevelUpChoice{"SKILL", "SK_TACTICS", 2, ""}));
  EXPECT_EQ(c[1], (LevelUpChoice{"SKILL", "SK_INTEL", 1, ""}));
  EXPECT_EQ(c[2], (LevelUpChoice{"SKILL", "SK_LOGISTICS", 1, ""}));

  // Everything mastered with branches taken: nothing to offer.
  p["hero_skills"] = ojson::object();
  for (const char* s : {"SK_TACTICS", "SK_OFFENSE", "SK_LOGISTICS", "SK_SCOUTING", "SK_INTEL", "SK_ARMORER"}) {
    p["hero_skills"][s] = 3;
  }
  p["hero_sub_skills"] = ojson::array({"SUB_OFF_CRIT", "SUB_LOG_ROADS", "SUB_INT_A"});
  EXPECT_TRUE(sim.get_level_up_choices(0).empty());
  EXPECT_TRUE(sim.get_level_up_choices(9).empty());
}

TEST(WorldTurnSimLevels, ApplyingChoices) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, {"SOVEREIGN_INFRA", "SOVEREIGN_INFRA"}));
  ojson& p = sim.players[0];
  p["pending_level_ups"] = 2;
  p["hero_mp"] = 3.5;
  ASSERT_TRUE(sim.apply_level_up_choice(0, LevelUpChoice{"SKILL", "SK_LOGISTICS", 1, ""}));
  EXPECT_EQ(read_int(p, "hero_max_mp", 0), 14);
  EXPECT_DOUBLE_EQ(read_real(p, "hero_mp", 0), 5.5);
  ASSERT_TRUE(sim.apply_level_up_choice(0, LevelUpChoice::from_json(ojson{{"kind", "SUB"}, {"sub_id", "SUB_LOG_EXTRA_STEP"}})));
  EXPECT_DOUBLE_EQ(read_real(p, "hero_mp", 0), 6.5);
  EXPECT_EQ(p["hero_sub_skills"], ojson::array({"SUB_LOG_EXTRA_STEP"}));
  // Owned branch: uses a level-up (not below 0) and changes nothing else.
  ASSERT_TRUE(sim.apply_level_up_choice(0, LevelUpChoice{"SUB", "SK_LOGISTICS", 0, "SUB_LOG_EXTRA_STEP"}));
  EXPECT_DOUBLE_EQ(read_real(p, "hero_mp", 0), 6.5);
  EXPECT_EQ(read_int(p, "pending_level_ups", -1), 0);
  EXPECT_FALSE(sim.apply_level_up_choice(0, LevelUpChoice{"SKILL", "", 1, ""}));
  p["hero_skills"]["SK_TACTICS"] = 3;
  ASSERT_TRUE(sim.apply_level_up_choice(0, LevelUpChoice{"SKILL", "SK_TACTICS", 4, ""}));
  EXPECT_EQ(read_int(p["hero_skills"], "SK_TACTICS", 0), 3);
}

}  // namespace
}  // namespace qdr
