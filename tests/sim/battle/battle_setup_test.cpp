/*
 * Checks the state a battle has straight after setup_battle, before a stack has acted, and the
 * rock layouts from generate_field_obstacles. The fixture registers a few units in a loader; each
 * battle test then passes heroes and armies as JSON along with L.data and reads the simulator's
 * fields. Several tests call setup_battle again on the same simulator, so they also rely on a new
 * setup replacing the earlier battle's state. Stacks are addressed by index: the attackers of side
 * 0 come first in the array, then the defenders of side 1.
 */
#include <gtest/gtest.h>

#include "battle_test_util.h"

namespace qdr {
namespace {

using test::army;
using test::hero;

// Register a unit in L before a test names it in an army, because setup_battle skips entries whose
// id it does not know.
class BattleSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty spec takes the loader's defaults. Later expectations build on them, for instance 10
    // hit points and an initiative of 5.
    L.unit("U_A", {});
    L.unit("U_T7", {.hp = 200, .tier = 7});
    L.unit("U_T4", {.hp = 30, .tier = 4});
  }
  test::Loader L;
  HexCombatSim sim;
};

TEST_F(BattleSetup, TacticsQueueTakesBothSidesInOrder) {
  sim.setup_battle(L.data, 3, hero({{"skills", {{"SK_TACTICS", 1}}}}), army({{"U_A", 5}}),
                   hero({{"skills", {{"SK_TACTICS", 2}}}}), army({{"U_A", 5}}), {}, false, true, true);
  EXPECT_TRUE(sim.tactics_phase);
  EXPECT_EQ(sim.tactics_side, 0);
  // The queue runs by side number, not by skill level: side 0 deploys first with level 1 although
  // side 1 has level 2.
  EXPECT_EQ(sim._tactics_queue, (std::vector<int>{0, 1}));
  // A stack is already chosen to act.
  EXPECT_GE(sim.active_stack_idx, 0);
  // Each call ends the deployment of one side. The phase stays open until the queue is used up,
  // and then tactics_side falls back to -1.
  sim.finish_tactics_phase();
  EXPECT_TRUE(sim.tactics_phase);
  EXPECT_EQ(sim.tactics_side, 1);
  sim.finish_tactics_phase();
  EXPECT_FALSE(sim.tactics_phase);
  EXPECT_EQ(sim.tactics_side, -1);

  // Defender tactics not allowed: only side 0 deploys; a skill of level 0 does not count.
  HexCombatSim other;
  other.setup_battle(L.data, 3, hero({{"skills", {{"SK_TACTICS", 0}}}}), army({{"U_A", 5}}),
                     hero({{"skills", {{"SK_TACTICS", 2}}}}), army({{"U_A", 5}}));
  EXPECT_FALSE(other.tactics_phase);
  EXPECT_TRUE(other._tactics_queue.empty());
}

TEST_F(BattleSetup, SpawnSkipsEmptyAndUnknownEntriesAndUsesSevenAtMost) {
  // The limit of seven counts list entries, not spawned stacks. Entries 0 to 6 are read, 2 (zero
  // count) and 4 (unknown id) drop out, and 7 and 8 are not moved up to fill the gaps, which
  // leaves five stacks.
  ojson a = army({{"U_A", 1}, {"U_A", 2}, {"U_A", 0}, {"U_A", 4}, {"NOPE", 3}, {"U_A", 6}, {"U_A", 7}, {"U_A", 8},
                  {"U_A", 9}});
  a[1]["count"] = 2.9;  // reals are cut toward zero
  a[5].erase("count");  // count defaults to 1
  sim.setup_battle(L.data, 1, hero(), a, hero(), army({{"U_A", 1}}));
  std::vector<BattleStack> side0;
  for (const auto& s : sim.stacks)
    if (s.side == 0) side0.push_back(s);
  ASSERT_EQ(side0.size(), 5u);
  EXPECT_EQ(side0[1].count, 2);
  // A stack keeps the index of its army entry as its slot, and its row follows the slot. The third
  // spawned stack therefore stands in row 3, not row 2.
  EXPECT_EQ(side0[2].slot, 3);
  EXPECT_EQ(side0[2].pos, (Cell{0, 3}));
  EXPECT_EQ(side0[3].slot, 5);
  EXPECT_EQ(side0[3].count, 1);
  EXPECT_EQ(side0[4].slot, 6);
  // The idx field must equal the array position, since act_attack, _apply_damage and similar calls
  // take that number as the target.
  for (size_t i = 0; i < sim.stacks.size(); ++i) EXPECT_EQ(sim.stacks[i].idx, static_cast<int>(i));
  EXPECT_EQ(sim.stacks.back().pos, (Cell{10, 0}));
}

TEST_F(BattleSetup, HeroStateTokensBarsAndProtocols) {
  ojson h = hero({{"arena_perk", "START_EXTRA_TOKENS_40"}, {"world_perk", "DOUBLE_TOKEN_POOL"}});
  h["stats"]["knw"] = 3;
  h["relic_concentration_bars"] = 2;
  ojson d = hero({{"arena_perk", "START_CONCENTRATION_1_BAR"}, {"relic_concentration_bars", 2}});
  d["faction_id"] = "OPEN_DIFFUSION";
  sim.setup_battle(L.data, 1, h, army({{"U_A", 1}}), d, army({{"U_A", 1}}));
  // Knowledge 3 gives 30 tokens and the arena perk adds 40. The world perk would double the pool
  // but has no effect beside an arena perk.
  EXPECT_EQ(sim.heroes[0].max_tokens, 70);
  EXPECT_EQ(sim.heroes[0].tokens, 70);
  EXPECT_EQ(sim.conc_bars[0], 2);
  // The perk's one bar and the relic's two add up to 3.
  EXPECT_EQ(sim.conc_bars[1], 3);
  EXPECT_EQ(sim.heroes[1].protocols,
            (ojson::array({"P_DIF_HASTE", "P_DIF_CHAIN_DIST", "P_INF_SHIELD", "P_DIF_PRUNE"})));
  // Package: +1 def, +1 sp on top of stats.
  EXPECT_EQ(sim.heroes[1].def, 1);
  EXPECT_EQ(sim.heroes[1].sp, 2);

  // Relic bars are held within 0 to 3, so 5 becomes 3 and -4 becomes 0. An explicit empty protocol
  // list is kept as it is; only a missing key brings in the default three.
  ojson e = hero({{"relic_concentration_bars", 5}, {"protocols", ojson::array()}});
  sim.setup_battle(L.data, 1, e, army({{"U_A", 1}}), hero({{"relic_concentration_bars", -4}}), army({{"U_A", 1}}));
  EXPECT_EQ(sim.conc_bars[0], 3);
  EXPECT_EQ(sim.conc_bars[1], 0);
  EXPECT_TRUE(sim.heroes[0].protocols.empty());
  EXPECT_EQ(sim.heroes[1].protocols, (ojson::array({"P_INF_SLOW", "P_DIF_HASTE", "P_ALG_BLESS"})));
}

TEST_F(BattleSetup, DefaultsForMissingHeroKeys) {
  // A hero that is an empty object, or not an object at all, is accepted and filled with defaults.
  // Knowledge 2 then gives the 20 tokens checked below.
  sim.setup_battle(L.data, 1, ojson::object(), army({{"U_A", 1}}), ojson("not a record"), army({{"U_A", 1}}));
  const auto& h = sim.heroes[0];
  EXPECT_EQ(h.id, "H_NONE");
  EXPECT_EQ(h.name_zh, "Hero");
  EXPECT_EQ(h.atk, 1);
  EXPECT_EQ(h.knw, 2);
  EXPECT_EQ(h.max_tokens, 20);
  EXPECT_EQ(h.morale, 1);
  EXPECT_FALSE(h.portrait.has_value());
  EXPECT_EQ(sim.heroes[1].id, "H_NONE");
}

TEST_F(BattleSetup, BossOnlyOnDefenderSide) {
  ojson boss = hero({{"id", "H_BLACKBOX_VOID"}, {"level", 20}});
  sim.setup_battle(L.data, 1, boss, army({{"U_A", 1}}), hero(), army({{"U_A", 1}}));
  EXPECT_EQ(sim.sovereign_lv, 0);
  EXPECT_EQ(sim.sovereign_start_hp, 0);
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}}), boss, army({{"U_T7", 2}, {"U_A", 3}}));
  EXPECT_EQ(sim.sovereign_lv, 20);
  // The starting hit points are summed over the whole defending army: 400 + 30 = 430.
  EXPECT_EQ(sim.sovereign_start_hp, 2 * 200 + 3 * 10);
  // One level below 20 the sovereign level is still recorded, but the starting hit points stay 0.
  // This also shows that the 430 from the previous setup does not linger.
  boss["level"] = 19;
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}}), boss, army({{"U_T7", 2}}));
  EXPECT_EQ(sim.sovereign_lv, 19);
  EXPECT_EQ(sim.sovereign_start_hp, 0);
}

TEST_F(BattleSetup, EmptySidesEndTheBattleAtOnce) {
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}}), hero(), ojson::array());
  EXPECT_TRUE(sim.finished);
  EXPECT_EQ(sim.winner_side, 0);
  EXPECT_EQ(sim.active_stack_idx, -1);
  EXPECT_EQ(sim.get_active_stack(), nullptr);
  // With no stacks on either side the winner is 2, the value for a draw.
  sim.setup_battle(L.data, 1, hero(), ojson::array(), hero(), ojson::array());
  EXPECT_EQ(sim.winner_side, 2);
}

TEST_F(BattleSetup, PresetRocksOffBoardAreDropped) {
  // Columns run from 0 to 10, so column 11 and column -1 are outside the board and only the first
  // rock remains.
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}}), hero(), army({{"U_A", 1}}), {{4, 1}, {11, 0}, {-1, 3}});
  ASSERT_EQ(sim.obstacles.size(), 1u);
  const BattleObstacle* rock = sim.obstacles.find(Cell{4, 1});
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->hp, 9999);
  EXPECT_EQ(rock->turns_left, 999);
  EXPECT_FALSE(rock->destructible);
}

// Round-one bonuses.

TEST_F(BattleSetup, ArenaPerkAttackAndMorale) {
  ojson h = hero({{"arena_perk", "ARMY_ATK_PLUS_1"}, {"world_perk", "IMMUNE_FEAR_MORALE_PLUS_1"}});
  h["stats"]["atk"] = 3;
  ojson w = hero({{"world_perk", "IMMUNE_FEAR_MORALE_PLUS_1"}});
  sim.setup_battle(L.data, 1, h, army({{"U_A", 1}}), w, army({{"U_A", 1}}));
  // The attack stat of 3 ends as 5 here, a gain of two.
  EXPECT_EQ(sim.heroes[0].atk, 5);
  EXPECT_EQ(sim.heroes[0].morale, 1);  // the world perk does nothing beside an arena perk
  EXPECT_EQ(sim.heroes[1].morale, 2);
}

TEST_F(BattleSetup, IntelAndStartFullTokens) {
  ojson h = hero({{"skills", {{"SK_INTEL", 2}}}, {"sub_skills", {"SUB_INT_START_FULL"}}});
  sim.setup_battle(L.data, 1, h, army({{"U_A", 1}}), hero(), army({{"U_A", 1}}));
  EXPECT_EQ(sim.heroes[0].max_tokens, 80);
  EXPECT_EQ(sim.heroes[0].tokens, 80);
}

TEST_F(BattleSetup, CoverRocksBothSidesAndBlockedByPresetRock) {
  ojson cover = hero({{"arena_perk", "GUARANTEED_T5_WORLD_MODEL_FREE_COVER"}, {"law_bonuses", {{"rock_hp", 90.0}}}});
  sim.setup_battle(L.data, 1, cover, army({{"U_A", 1}}), cover, army({{"U_A", 1}}));
  ASSERT_EQ(sim.obstacles.size(), 2u);
  // Each side with the perk gets its own rock, one column in front of its starting edge. Reading
  // items() by position also fixes the order of placement, side 0 first.
  EXPECT_EQ(sim.obstacles.items()[0].first, (Cell{1, 3}));
  EXPECT_EQ(sim.obstacles.items()[1].first, (Cell{9, 3}));
  EXPECT_EQ(sim.obstacles.items()[0].second.hp, 90);
  EXPECT_EQ(sim.obstacles.items()[0].second.turns_left, 3);
  EXPECT_TRUE(sim.obstacles.items()[0].second.destructible);

  // The cover rock gives way when its cell is taken: the preset rock keeps its 9999 hit points and
  // no second obstacle appears.
  sim.setup_battle(L.data, 1, cover, army({{"U_A", 1}}), hero(), army({{"U_A", 1}}), {{1, 3}});
  ASSERT_EQ(sim.obstacles.size(), 1u);
  EXPECT_EQ(sim.obstacles.find(Cell{1, 3})->hp, 9999);
}

TEST_F(BattleSetup, MarkTopEnemyTakesTheFirstOfEqualTiers) {
  ojson h = hero({{"arena_perk", "MARK_TOP_ENEMY_VIOLATION_ROUND1"}});
  // Indices 1 to 3 are the defenders. Stacks 2 and 3 tie at tier 7, and the mark goes to the lower
  // index only.
  sim.setup_battle(L.data, 1, h, army({{"U_A", 1}}), hero(), army({{"U_A", 1}, {"U_T7", 1}, {"U_T7", 1}}));
  EXPECT_FALSE(sim.stacks[1].has_status("VIOLATION"));
  EXPECT_EQ(*sim.stacks[2].statuses.find("VIOLATION"), 3);
  EXPECT_FALSE(sim.stacks[3].has_status("VIOLATION"));
}

TEST_F(BattleSetup, SkillsSubSkillsLawsAndTags) {
  L.unit("U_MECH", {.tier = 4, .mechanical = true, .tags = {"FAST_SHOT"}});
  L.unit("U_SWARM", {.tier = 1, .tags = {"SWARM_DEPLOY"}});
  ojson h = hero({{"skills", {{"SK_OFFENSE", 2}, {"SK_TACTICS", 0}, {"SK_SCOUTING", 1}}},
                  {"sub_skills", {"SUB_SCOUT_INIT_1", "SUB_TAC_R1_CONC_2", "SUB_WIS_SP_2"}},
                  {"law_bonuses", {{"atk_t4_t7", 2}, {"mech_def", 3}, {"mech_speed", 1}}}});
  sim.setup_battle(L.data, 1, h, army({{"U_MECH", 1}, {"U_SWARM", 1}}), hero(), army({{"U_A", 1}}));
  const auto& m = sim.stacks[0];
  const auto& s = sim.stacks[1];
  EXPECT_EQ(sim.heroes[0].atk, 4);
  EXPECT_EQ(sim.heroes[0].sp, 3);
  EXPECT_EQ(sim.conc_points[0], 2);
  EXPECT_EQ(m.initiative, 5 + 2 + 1);  // scouting 2, fast shot 1
  EXPECT_EQ(m.atk_buff, 2);
  EXPECT_EQ(m.def_buff, 3);
  EXPECT_EQ(m.speed_buff, 1 + 1);  // tactics, mech speed
  EXPECT_EQ(s.speed_buff, 1 + 1);  // tactics, swarm
  // The attack law covers tiers 4 to 7, so the tier 1 swarm gets nothing from it.
  EXPECT_EQ(s.atk_buff, 0);
}

TEST(FieldObstacles, TemplatesBySeedAndTerrain) {
  EXPECT_EQ(HexCombatSim::generate_field_obstacles(7, -1, true),
            (std::vector<Cell>{{4, 0}, {6, 1}, {6, 5}, {4, 6}}));
  EXPECT_EQ(HexCombatSim::generate_field_obstacles(5, 12), (std::vector<Cell>{{4, 5}, {6, 1}}));
  EXPECT_EQ(HexCombatSim::generate_field_obstacles(-4, -1), (std::vector<Cell>{{3, 3}, {7, 3}}));
  // The same seed with terrain 11 and terrain 5 yields different layouts. The vectors are compared
  // in order, so reordering a template's cells breaks these checks too.
  EXPECT_EQ(HexCombatSim::generate_field_obstacles(1, 11), (std::vector<Cell>{{4, 1}, {5, 4}, {6, 2}, {5, 6}}));
  EXPECT_EQ(HexCombatSim::generate_field_obstacles(1, 5), (std::vector<Cell>{{5, 1}, {5, 3}, {5, 5}}));
  // INT64_MIN has no positive counterpart in 64 bits, so a plain negation would overflow. The test
  // needs only a valid template of three cells.
  EXPECT_EQ(HexCombatSim::generate_field_obstacles(INT64_MIN, 2).size(), 3u);  // |seed| without overflow
}

}  // namespace
}  // namespace qdr
