#include <gtest/gtest.h>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::factions;
using test::setup_small;

TEST(WorldTurnSimTowns, HallCap) {
  EXPECT_EQ(WorldTurnSim::hall_daily_cap(1), 500);
  EXPECT_EQ(WorldTurnSim::hall_daily_cap(4), 4000);
  EXPECT_EQ(WorldTurnSim::hall_daily_cap(0), 500);
  EXPECT_EQ(WorldTurnSim::hall_daily_cap(9), 4000);
}

TEST(WorldTurnSimTowns, PoolGrowthFactors) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2), "HARD"));
  // Give the rival a FRONTIER_SCALE town: fort 3, grail, law 1.15 on HARD (1.15).
  sim.hubs[1]["town_state"]["faction_id"] = "FRONTIER_SCALE";
  ojson& st = sim.hubs[1]["town_state"];
  st["fort_lv"] = 3;
  st["grail_built"] = true;
  st["recruit_pool"] = ojson::object();
  sim.players[1]["law_growth_mult"] = 1.15;
  sim._refresh_town_recruit_pool(1, 1);
  // growth 4: round(4 x 2.0 x 1.5 x 1.15 x 1.15) = round(15.87) = 16; growth 10 -> round(39.675) = 40
  EXPECT_EQ(sim.hubs[1]["town_state"]["recruit_pool"], (ojson{{"FS_T1_UPG", 40}, {"FS_T2_UPG", 16}}));
  // One tier only.
  sim._refresh_town_recruit_pool(1, 1, 2);
  EXPECT_EQ(read_int(sim.hubs[1]["town_state"]["recruit_pool"], "FS_T2_UPG", 0), 32);
  // Not owned: nothing.
  sim._refresh_town_recruit_pool(0, 1);
  EXPECT_EQ(read_int(sim.hubs[1]["town_state"]["recruit_pool"], "FS_T1_UPG", 0), 40);

  WorldTurnSim casual;
  ASSERT_TRUE(setup_small(casual, {"FRONTIER_SCALE", "FRONTIER_SCALE"}, "CASUAL"));
  ojson& cst = casual.hubs[1]["town_state"];
  cst["dwelling_lv"] = 7;
  cst["recruit_pool"] = ojson::object();
  casual._refresh_town_recruit_pool(1, 1);
  EXPECT_EQ(read_int(cst, "dwelling_lv", 0), 7);
  EXPECT_EQ(read_int(casual.hubs[1]["town_state"]["recruit_pool"], "FS_T7_UPG", 0), 1);  // round(0.85)
}

TEST(WorldTurnSimTowns, MechanicalUnitsGrowMoreBeforeAMechWeek) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  sim.world_seed = 4;  // week 2 is MECH
  ojson& st = sim.hubs[0]["town_state"];
  st["dwelling_lv"] = 3;
  st["recruit_pool"] = ojson::object();
  sim._refresh_town_recruit_pool(0, 0, 0, true);
  const ojson& pool = sim.hubs[0]["town_state"]["recruit_pool"];
  EXPECT_EQ(read_int(pool, "FS_T3_UPG", 0), 4);  // 3 + max(1, round(0.75))
  EXPECT_EQ(read_int(pool, "FS_T1_UPG", 0), 10);
  sim._refresh_town_recruit_pool(0, 0, 3, false);
  EXPECT_EQ(read_int(sim.hubs[0]["town_state"]["recruit_pool"], "FS_T3_UPG", 0), 7);
}

TEST(WorldTurnSimTowns, OrderedTownsAndContexts) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  sim.players[0]["town_ids"] = ojson::array({2, 1});
  EXPECT_EQ(sim.get_ordered_town_ids(0), (std::vector<int64_t>{2, 1}));
  sim.players[0]["town_ids"] = ojson::array({2, 1, 0, 2});
  EXPECT_EQ(sim.get_ordered_town_ids(0), (std::vector<int64_t>{0, 2, 1}));
  EXPECT_TRUE(sim.get_ordered_town_ids(9).empty());

  // A town the player does not own: the plain player record.
  ojson ctx = sim.get_town_context(0, 1);
  EXPECT_FALSE(ctx.contains("hub_id"));
  EXPECT_EQ(read_str(ctx, "faction_id"), "FRONTIER_SCALE");
  EXPECT_EQ(read_int(ctx, "dwelling_lv", 0), 2);
  sim.hubs[0]["town_state"]["dwelling_lv"] = 5;
  ctx = sim.get_town_context(0, 0);
  EXPECT_EQ(read_int(ctx, "hub_id", -1), 0);
  EXPECT_EQ(read_int(ctx, "dwelling_lv", 0), 5);
  EXPECT_EQ(sim.get_max_town_dwelling_lv(0), 5);
  EXPECT_EQ(sim.get_max_town_dwelling_lv(7), 1);
  sim.players[1]["town_ids"] = ojson::array();
  sim.players[1].erase("dwelling_lv");
  EXPECT_EQ(sim.get_max_town_dwelling_lv(1), 4);

  EXPECT_EQ(sim.get_unbuilt_towns(0), (std::vector<int64_t>{0}));
  sim.hubs[0]["town_state"]["built_today"] = true;
  EXPECT_TRUE(sim.get_unbuilt_towns(0).empty());
  EXPECT_FALSE(sim.town_can_build_today(0, 1));
  EXPECT_EQ(sim.get_town_state(0, 1), nullptr);
  EXPECT_EQ(sim.get_town_state(0, 99), nullptr);
}

TEST(WorldTurnSimTowns, StatesOfOlderHubsAreMadeOnFirstUse) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  sim.hubs[0].erase("town_state");
  sim.players[0]["recruit_pool"] = ojson{{"FS_T1_UPG", 3}};
  sim.players[0]["dwelling_lv"] = 4;
  ojson* capital = sim.get_town_state(0, 0);
  ASSERT_NE(capital, nullptr);
  EXPECT_EQ(read_int(*capital, "dwelling_lv", 0), 4);
  EXPECT_EQ((*capital)["recruit_pool"], (ojson{{"FS_T1_UPG", 3}}));
  // Another town of the same player: the default state and a full refill of dwelling 1.
  sim.hubs[2].erase("town_state");
  sim.hubs[2]["owner_id"] = 0;
  ojson* other = sim.get_town_state(0, 2);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(read_str(*other, "faction_id"), "SOVEREIGN_INFRA");
  EXPECT_EQ((*other)["recruit_pool"], (ojson{{"SI_T1_UPG", 9}}));
}

TEST(WorldTurnSimTowns, RecruitUnitsAndCounts) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  sim.hubs[0]["town_state"]["recruit_pool"]["NEU_T3_SYNTH"] = 2;
  sim.hubs[0]["town_state"]["recruit_pool"]["NOT_A_UNIT"] = 2;
  std::vector<std::string> ids;
  for (const auto& u : sim.get_town_recruit_units(0, 0)) ids.push_back(read_str(u, "id"));
  EXPECT_EQ(ids, (std::vector<std::string>{"FS_T1_UPG", "FS_T2_UPG", "FS_T3_UPG", "FS_T6_UPG", "FS_T7_UPG",
                                           "NEU_T3_SYNTH"}));
  // Pool holds tiers 1 and 2 (dwelling 2) and the synths; T3 and up are locked.
  EXPECT_EQ(sim.get_town_recruit_count(0, 0), 2);
  EXPECT_TRUE(sim.get_town_recruit_units(1, 0).empty());
  EXPECT_EQ(sim.get_town_recruit_count(1, 0), 0);
}

TEST(WorldTurnSimTowns, RecruitCountUnderACutSupplyCountsSafeZoneAirdrops) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  sim.trigger_sanctum_capture(0);
  sim.collapse_stage = 2;
  ASSERT_TRUE(sim.is_hub_in_outer_supply_zone(1, 1));
  ASSERT_TRUE(sim.is_player_outer_supply_halted(1));
  sim.players[1]["cap"] = 100000;
  sim.hubs[1]["town_state"]["recruit_pool"] = ojson{{"OD_T1_BASE", 5}, {"OD_T2_BASE", 0}};
  // The hero inside the safe ring: the airdrop can deliver tier 1 (tier 2's pool is empty).
  sim.players[1]["hero_pos"] = ojson::array({9, 6});
  ASSERT_FALSE(sim.is_cell_in_outer_supply_zone(Cell{9, 6}));
  EXPECT_EQ(sim.get_town_recruit_count(1, 1), 1);
  // Out in the cut-off zone nothing can be bought.
  sim.players[1]["hero_pos"] = ojson::array({13, 9});
  ASSERT_TRUE(sim.is_cell_in_outer_supply_zone(Cell{13, 9}));
  EXPECT_EQ(sim.get_town_recruit_count(1, 1), 0);
}

TEST(WorldTurnSimTowns, CaptureHub) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  // A neutral town with an empty pool is refilled once taken.
  sim.capture_hub(2, 0);
  EXPECT_EQ(read_int(sim.hubs[2], "owner_id", 0), 0);
  EXPECT_EQ(sim.players[0]["town_ids"], ojson::array({0, 2}));
  EXPECT_EQ(sim.hubs[2]["town_state"]["recruit_pool"], (ojson{{"SI_T1_UPG", 9}}));
  // A rival's town keeps its pool as it is.
  sim.hubs[1]["town_state"]["recruit_pool"] = ojson::object();
  sim.players[1]["hero_alive"] = false;
  sim.capture_hub(1, 0);
  EXPECT_TRUE(sim.hubs[1]["town_state"]["recruit_pool"].empty());
  // The rival lost its last town with its hero dead: out, and the human has won.
  EXPECT_FALSE(read_bool(sim.players[1], "alive", true));
  EXPECT_EQ(sim.campaign_result, "VICTORY_LAST_STANDING");
  // Same owner again, or an unknown hub: nothing.
  sim.capture_hub(1, 0);
  sim.capture_hub(42, 0);
  EXPECT_EQ(sim.players[0]["town_ids"], ojson::array({0, 2, 1}));
  // A neutral town whose pool was filled before keeps it.
  WorldTurnSim other;
  ASSERT_TRUE(setup_small(other, factions(2), "NORMAL", "CONQUEST"));
  other.hubs[2]["town_state"]["recruit_pool"] = ojson{{"SI_T1_BASE", 1}};
  other.capture_hub(2, 1);
  EXPECT_EQ(other.hubs[2]["town_state"]["recruit_pool"], (ojson{{"SI_T1_BASE", 1}}));
  // Losing the last town with a living hero keeps the player in.
  other.capture_hub(1, 0);
  EXPECT_EQ(other.players[1]["town_ids"], ojson::array({2}));
  other.capture_hub(2, -1);
  EXPECT_TRUE(read_bool(other.players[1], "alive", false));
  EXPECT_EQ(other.campaign_result, "ONGOING");
}

}  // namespace
}  // namespace qdr
