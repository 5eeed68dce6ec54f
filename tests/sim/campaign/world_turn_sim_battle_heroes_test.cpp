/*
 * Checks how campaign state is turned into the hero records that a battle starts from, and how the
 * sanctum boss and the strength of guards are worked out. A player's hero is put together from the
 * data tables, the player record and the academies of owned towns, while battle_force makes a
 * plain record for armies without a hero. The sanctum tests read day, difficulty and map size
 * straight from the simulation, so they set those fields before each call.
 */
#include <gtest/gtest.h>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::setup_small;

TEST(WorldTurnSimBattleHeroes, PlayerHeroCarriesTheCampaign) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, {"FRONTIER_SCALE", "OPEN_DIFFUSION"}));
  ojson& p = sim.players[0];
  p["hero_id"] = "H_GONE";  // unknown: the faction's first hero
  p["hero_level"] = 6;
  p["hero_bonus_stats"] = ojson{{"atk", 2}, {"def", 0}, {"sp", 1}, {"knw", 0}};
  p["hero_skills"] = ojson{{"SK_OFFENSE", 2}};
  p["hero_sub_skills"] = ojson::array({"SUB_X"});
  p["relics"] = ojson::array({"R_LENS", "R_PLATE"});
  p["law_redteam_dmg"] = 0.1;
  ojson hero = sim.get_campaign_battle_hero(0);
  EXPECT_EQ(read_str(hero, "id"), "H_FS_A");
  // Level, skills and sub skills come from the player record, not from the table's definition of
  // the hero.
  EXPECT_EQ(read_int(hero, "level", 0), 6);
  // H_FS_A: 3, 1, 1, 2 plus bonuses plus relics (atk 1, def 2).
  EXPECT_EQ(hero["stats"], (ojson{{"atk", 6}, {"def", 3}, {"sp", 2}, {"knw", 2}}));
  EXPECT_EQ(hero["skills"], p["hero_skills"]);
  EXPECT_EQ(hero["sub_skills"], p["hero_sub_skills"]);
  EXPECT_EQ(read_int(hero, "relic_concentration_bars", 0), 1);
  // Only the law set above has a value from this test. The other bonuses are still listed, so the
  // battle finds a full set of keys.
  EXPECT_EQ(hero["law_bonuses"],
            (ojson{{"atk_t4_t7", 0}, {"mech_def", 0}, {"mech_speed", 0}, {"redteam_dmg", 0.1}, {"rock_hp", 150}}));
  EXPECT_FALSE(hero.contains("protocols"));  // academy 1: the battle gives its defaults
  // The table's record is untouched.
  EXPECT_FALSE(test::campaign_data().heroes.find("H_FS_A")->contains("level"));
  // A definition without stats counts as 2 each.
  p["hero_id"] = "H_FS_C";
  p["relics"] = ojson::array();
  // The bonus stats set earlier still count and the relics are gone, so attack is 2 + 2 = 4 and sp
  // is 2 + 1 = 3.
  EXPECT_EQ(sim.get_campaign_battle_hero(0)["stats"], (ojson{{"atk", 4}, {"def", 2}, {"sp", 3}, {"knw", 2}}));
}

TEST(WorldTurnSimBattleHeroes, AcademyProtocols) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, {"FRONTIER_SCALE", "OPEN_DIFFUSION"}));
  // The academy that counts stands in a captured town, not in the player's first one.
  sim.capture_hub(2, 0);
  sim.hubs[2]["town_state"]["academy_lv"] = 3;
  // Own list: appended after it.
  sim.players[0]["hero_id"] = "H_FS_C";
  EXPECT_EQ(sim.get_campaign_battle_hero(0)["protocols"],
            ojson::array({"P_INF_SLOW", "P_DIF_LIGHTNING", "P_ALG_DISPEL", "P_INF_FORCE_FIELD", "P_ALG_TELEPORT"}));
  // Default list: lightning is already in it.
  sim.players[0]["hero_id"] = "H_FS_A";
  ojson protocols = sim.get_campaign_battle_hero(0)["protocols"];
  // Five defaults fill indexes 0 to 4 and three additions follow at 5 to 7. A protocol already in
  // the list is not added twice.
  ASSERT_EQ(protocols.size(), 8u);
  EXPECT_EQ(protocols[0], "P_DIF_LIGHTNING");
  EXPECT_EQ(protocols[4], "P_ALG_BLESS");
  EXPECT_EQ(protocols[5], "P_ALG_DISPEL");
  EXPECT_EQ(protocols[7], "P_ALG_TELEPORT");
  // Level 4 adds only what the protocol table holds.
  sim.hubs[2]["town_state"]["academy_lv"] = 9;
  EXPECT_EQ(sim.get_campaign_battle_hero(0)["protocols"].back(), "P_ALG_CLONE");
}

TEST(WorldTurnSimBattleHeroes, HeroUnknownToTheTables) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, {"SOVEREIGN_INFRA", "OPEN_DIFFUSION"}));
  // The tables used here have no hero for this faction, so a placeholder with 2 in each stat is
  // returned and the battle still gets a complete record.
  ojson hero = sim.get_campaign_battle_hero(0);
  EXPECT_EQ(read_str(hero, "id"), "H_NONE");
  EXPECT_EQ(read_str(hero, "faction_id"), "SOVEREIGN_INFRA");
  EXPECT_EQ(hero["stats"], (ojson{{"atk", 2}, {"def", 2}, {"sp", 2}, {"knw", 2}}));
}

TEST(WorldTurnSimBattleHeroes, HeroelessForces) {
  const ojson army = ojson::array({ojson{{"unit_id", "NEU_T3_SYNTH"}, {"count", 4}}});
  ojson force = WorldTurnSim::battle_force("UI_GATE_MAIN", "NEUTRAL", army);
  // The whole record is compared, so it must hold no protocols key. The portrait is built from the
  // unit id in the army, and an empty army gives an empty path.
  EXPECT_EQ(force, (ojson{{"id", "H_NEUTRAL"},
                          {"faction_id", "NEUTRAL"},
                          {"force_name_key", "UI_GATE_MAIN"},
                          {"portrait", "assets/units/NEU_T3_SYNTH.png"},
                          {"stats", ojson{{"atk", 2}, {"def", 2}, {"sp", 1}, {"knw", 2}}}}));
  EXPECT_EQ(read_str(WorldTurnSim::battle_force("K", "NEUTRAL", ojson::array()), "portrait"), "");
  // With the last flag true the stats are all 0 and protocols is an empty list. That differs from
  // a missing key, which lets the battle fill in its defaults.
  ojson garrison = WorldTurnSim::battle_force("UI_TOWN_GARRISON", "OPEN_DIFFUSION", army, true);
  EXPECT_EQ(garrison["stats"], (ojson{{"atk", 0}, {"def", 0}, {"sp", 0}, {"knw", 0}}));
  EXPECT_EQ(garrison["protocols"], ojson::array());
}

TEST(WorldTurnSimSanctum, SovereignLevelAndBoss) {
  WorldTurnSim sim;
  EXPECT_EQ(sim.sovereign_level(), 12);
  sim.difficulty = "SINGULARITY";
  sim.map_size_preset = "EPIC";
  sim.game_day = 36;
  // Day 36 is five full weeks after day 1. Day 200 gives the same 24, so the level has stopped
  // growing.
  EXPECT_EQ(sim.sovereign_level(), 24);
  sim.game_day = 200;
  EXPECT_EQ(sim.sovereign_level(), 24);
  EXPECT_EQ(sim.sovereign_hero()["stats"], (ojson{{"atk", 8}, {"def", 9}, {"sp", 8}, {"knw", 7}}));
  sim.difficulty = "CASUAL";
  sim.map_size_preset = "STANDARD";
  sim.game_day = 1;
  ojson boss = sim.sovereign_hero();
  EXPECT_EQ(read_str(boss, "id"), "H_BLACKBOX_VOID");
  EXPECT_EQ(read_str(boss, "faction_id"), "NEUTRAL");
  EXPECT_EQ(read_int(boss, "level", 0), 8);
  // Compared with level 24, sixteen levels fewer take 4 off each stat, so one point goes with
  // every four levels.
  EXPECT_EQ(boss["stats"], (ojson{{"atk", 4}, {"def", 5}, {"sp", 4}, {"knw", 3}}));
  sim.difficulty = "HARD";
  sim.map_size_preset = "LARGE";
  sim.game_day = 15;  // two full weeks passed
  EXPECT_EQ(sim.sovereign_level(), 18);
}

TEST(WorldTurnSimSanctum, CellIsRememberedOnlyWhenFound) {
  WorldTurnSim sim;
  sim.map_width = 17;
  sim.map_height = 9;
  // Without a sanctum on the map the centre is returned, 17 / 2 = 8 and 9 / 2 = 4 in whole
  // numbers. It is not stored, so a sanctum placed later can still be found.
  EXPECT_EQ(sim.get_sanctum_cell(), (Cell{8, 4}));
  EXPECT_EQ(sim.sanctum_cell, (Cell{-1, -1}));
  WorldTurnSim with;
  ASSERT_TRUE(setup_small(with, test::factions(2)));
  EXPECT_EQ(with.get_sanctum_cell(), (Cell{8, 6}));
  EXPECT_EQ(with.sanctum_cell, (Cell{8, 6}));
}

TEST(WorldTurnSimSanctum, PowerAndThreat) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  sim.players[0]["hero_army"] = ojson::array({ojson{{"unit_id", "NEU_T3_SYNTH"}, {"count", 10}},
                                              ojson{{"unit_id", "UNKNOWN"}, {"count", 10}}});
  // Ten known units make 3000, or 300 each. The unknown id adds nothing and causes no failure.
  EXPECT_EQ(sim._estimate_army_power(0), 3000);
  auto guard = [](int64_t crawlers) {
    return ojson::array({ojson{{"unit_id", "NEU_T1_CRAWLER"}, {"count", crawlers}}});
  };
  // Each pair sits on both sides of a step. A worth of 40 per crawler fits them: 22 make 880,
  // under 30 % of 3000, and 23 make 920, while 75 make exactly 3000 and already count as level 3.
  const std::pair<int64_t, int64_t> cases[] = {{22, 0}, {23, 1}, {44, 1}, {45, 2}, {74, 2}, {75, 3}, {112, 3}, {113, 4}};
  for (auto [n, threat] : cases) EXPECT_EQ(sim.estimate_guard_threat(0, guard(n)), threat) << n;
  // Exactly 30 %: not below the first ratio.
  EXPECT_EQ(sim.estimate_guard_threat(0, ojson::array({ojson{{"unit_id", "NEU_T2_THIEF"}, {"count", 10}}})), 1);
  sim.players[0]["hero_army"] = ojson::array();
  // An army without power has no ratio to compare, so even one crawler gives the highest threat.
  EXPECT_EQ(sim.estimate_guard_threat(0, guard(1)), 4);
  EXPECT_EQ(sim._estimate_army_power(9), 0);
}

}  // namespace
}  // namespace qdr
