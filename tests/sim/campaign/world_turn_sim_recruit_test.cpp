/*
 * Checks buying units in a town, from the unit price through the quote to the committed purchase,
 * and the stack limit that armies share. quote_town_recruitment reports whether a purchase would
 * pass, its cost, the largest affordable count and which army would receive the units.
 * recruit_unit then takes the CAP and the pool and adds the stack. Most tests edit the player
 * record and the town_state of the hub directly to bring about one particular refusal.
 */
#include <gtest/gtest.h>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::campaign_data;
using test::factions;
using test::setup_small;

TEST(WorldTurnSimRecruit, UnitPrice) {
  const ojson t7{{"tier", 7}, {"cost_cap", 100}};
  const ojson t6{{"tier", 6}, {"cost_cap", 100}};
  const ojson rec{{"t7_cost_mult", 0.85}, {"rush_premium", 1.15}};
  EXPECT_EQ(WorldTurnSim::recruit_cap_per_unit(rec, t7), 85);
  // t7_cost_mult does not touch tier 6, and rush_premium has no effect on an ordinary purchase.
  EXPECT_EQ(WorldTurnSim::recruit_cap_per_unit(rec, t6), 100);
  // Without a rush_premium in the record a rush costs a quarter more.
  EXPECT_EQ(WorldTurnSim::recruit_cap_per_unit(ojson::object(), t6, true), 125);
  EXPECT_EQ(WorldTurnSim::recruit_cap_per_unit(rec, t7, true), 98);  // 100 x 0.85 x 1.15 = 97.75
  // A unit without tier or cost_cap is priced at 100.
  EXPECT_EQ(WorldTurnSim::recruit_cap_per_unit(ojson::object(), ojson::object()), 100);
}

TEST(WorldTurnSimRecruit, QuoteLimitsAndReasons) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  ojson& p = sim.players[0];
  // 250 CAP and 3 SIL a creature, 1000 CAP and 7 SIL held: the rare limits to 2.
  p["cap"] = 1000;
  p["rare"]["SIL"] = 7;
  sim.hubs[0]["town_state"]["recruit_pool"]["FS_T2_UPG"] = 10;
  RecruitQuote q = sim.quote_town_recruitment(0, "FS_T2_UPG", 3);
  EXPECT_FALSE(q.ok);
  EXPECT_EQ(q.reason, "insufficient_resources");
  // CAP would pay for 1000 / 250 = 4 and the pool holds 10, but 7 SIL at 3 each cover just 2. The
  // costs below are still those of the 3 asked for.
  EXPECT_EQ(q.max_count, 2);
  EXPECT_EQ(q.total_cost, 750);
  EXPECT_EQ(q.rare_cost, (ojson{{"SIL", 9}}));
  EXPECT_EQ(q.hub_id, 0);
  EXPECT_FALSE(q.to_garrison);
  EXPECT_TRUE(sim.quote_town_recruitment(0, "FS_T2_UPG", 2).ok);

  struct Case {
    const char* unit;
    int64_t count;
    const char* reason;
  };
  // Where several reasons apply, the order of the checks decides which one is reported. pool_empty
  // also covers a pool that merely holds fewer units than asked for.
  const Case refused[] = {
      {"FS_T3_UPG", 1, "tier_locked"},  // before the empty pool
      {"FS_T1_UPG", 11, "pool_empty"},
      {"NOT_A_UNIT", 1, "unavailable"},
      {"FS_T1_UPG", 0, "unavailable"},
  };
  for (const auto& c : refused) EXPECT_EQ(sim.quote_town_recruitment(0, c.unit, c.count).reason, c.reason) << c.unit;
  // Player 1 asks at hub 0, which belongs to player 0.
  EXPECT_EQ(sim.quote_town_recruitment(1, "FS_T1_UPG", 1, true, false, 0).reason, "unavailable");
  EXPECT_EQ(sim.quote_town_recruitment(7, "FS_T1_UPG", 1).reason, "unavailable");
  // Without the pool enforced the pool and dwelling do not matter.
  EXPECT_TRUE(sim.quote_town_recruitment(0, "FS_T1_UPG", 5, false).ok);
}

TEST(WorldTurnSimRecruit, ReceivingArmy) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  ojson& p = sim.players[0];
  // The hero stands elsewhere: the garrison receives, and a full garrison refuses even with room in the army.
  p["hero_pos"] = ojson::array({5, 5});
  ojson garrison = ojson::array();
  for (int i = 0; i < 7; ++i) garrison.push_back(ojson{{"unit_id", "NEU_T1_CRAWLER"}, {"count", 1 + i}});
  sim.hubs[0]["town_state"]["town_garrison"] = garrison;
  RecruitQuote q = sim.quote_town_recruitment(0, "FS_T1_UPG", 1);
  EXPECT_TRUE(q.to_garrison);
  EXPECT_EQ(q.reason, "garrison_full");
  // With one stack of the same unit present, the purchase merges into it and needs no eighth
  // stack.
  sim.hubs[0]["town_state"]["town_garrison"][3]["unit_id"] = "FS_T1_UPG";
  EXPECT_TRUE(sim.quote_town_recruitment(0, "FS_T1_UPG", 1).ok);
  // Back in town with seven other stacks: the hero's army is full.
  p["hero_pos"] = ojson::array({2, 2});
  // The local garrison still holds seven crawler stacks, because the change to slot 3 was made in
  // the hub's copy. So there is no FS_T1_UPG stack to merge into.
  p["hero_army"] = garrison;
  EXPECT_EQ(sim.quote_town_recruitment(0, "FS_T1_UPG", 1).reason, "hero_full");
  // With the last argument set, the purchase passes despite the full hero army: the garrison has
  // its FS_T1_UPG stack.
  EXPECT_TRUE(sim.quote_town_recruitment(0, "FS_T1_UPG", 1, true, false, -1, true).ok);
  p["hero_alive"] = false;
  EXPECT_TRUE(sim.quote_town_recruitment(0, "FS_T1_UPG", 1).to_garrison);
  p.erase("hero_alive");  // a record without the key has no living hero
  EXPECT_FALSE(sim.has_living_hero(0));
}

TEST(WorldTurnSimRecruit, RushPurchases) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, {"EMBODIED_WORLD", "FRONTIER_SCALE"}));
  // A rush is refused until unique_built is set in the town.
  EXPECT_EQ(sim.quote_town_recruitment(0, "EW_T1_UPG", 1, true, true).reason, "unavailable");
  sim.hubs[0]["town_state"]["unique_built"] = true;
  sim.hubs[0]["town_state"]["recruit_pool"] = ojson::object();  // a rush does not need the pool
  RecruitQuote q = sim.quote_town_recruitment(0, "EW_T1_UPG", 3, true, true);
  ASSERT_TRUE(q.ok) << q.reason;
  EXPECT_EQ(q.total_cost, 375);
  ASSERT_TRUE(sim.recruit_unit(0, "EW_T1_UPG", 3, true, true));
  EXPECT_TRUE(read_bool(sim.players[0], "rush_used_this_week", false));
  // One rush a week: the flag set by the purchase above refuses the next, although the building
  // still stands.
  EXPECT_EQ(sim.quote_town_recruitment(0, "EW_T1_UPG", 1, true, true).reason, "unavailable");
}

TEST(WorldTurnSimRecruit, PurchaseCommits) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(5)));
  ojson& st = sim.hubs[0]["town_state"];
  st["dwelling_lv"] = 7;
  st["recruit_pool"]["FS_T7_UPG"] = 5;
  const int64_t cap = read_int(sim.players[0], "cap", 0);
  ASSERT_TRUE(sim.recruit_unit(0, "FS_T7_UPG", 4, true));
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), cap - 400);
  EXPECT_EQ(read_int(sim.players[0], "weekly_op_expense", 0), 400);
  EXPECT_EQ(read_int(sim.hubs[0]["town_state"]["recruit_pool"], "FS_T7_UPG", 0), 1);
  EXPECT_TRUE(read_bool(sim.players[0], "has_high_tier_units", false));
  // A unit new to the army is appended as the last stack; the second purchase below merges into
  // it, 4 + 1 = 5.
  EXPECT_EQ(sim.players[0]["hero_army"].back(), (ojson{{"unit_id", "FS_T7_UPG"}, {"count", 4}}));
  // Five players alive: 0.8 x 4 x 0.8.
  EXPECT_NEAR(sim.singularity_heat, 2.56, 1e-9);
  ASSERT_TRUE(sim.recruit_unit(0, "FS_T7_UPG", 1, true));
  EXPECT_EQ(read_int(sim.players[0]["hero_army"].back(), "count", 0), 5);
  EXPECT_FALSE(sim.recruit_unit(0, "FS_T7_UPG", 1, true));  // the pool is empty now
  // The fallback -1 shows that the used-up pool entry stays in the record with 0.
  EXPECT_EQ(read_int(sim.hubs[0]["town_state"]["recruit_pool"], "FS_T7_UPG", -1), 0);
}

TEST(WorldTurnSimRecruit, StarterArmy) {
  WorldTurnSim sim;
  sim.data = &campaign_data();
  EXPECT_EQ(sim._default_starter_army("OPEN_DIFFUSION"),
            ojson::array({ojson{{"unit_id", "OD_T1_BASE"}, {"count", 15}}, ojson{{"unit_id", "OD_T2_BASE"}, {"count", 10}},
                          ojson{{"unit_id", "OD_T3_BASE"}, {"count", 8}}}));
  EXPECT_EQ(sim._default_starter_army("FRONTIER_SCALE", 0, 1), ojson::array({ojson{{"unit_id", "FS_T1_BASE"}, {"count", 12}}}));
  EXPECT_TRUE(sim._default_starter_army("NOBODY").empty());
}

TEST(WorldTurnSimArmy, SevenStackRule) {
  ojson army = ojson::array();
  for (int i = 0; i < 6; ++i) army.push_back(ojson{{"unit_id", "U" + std::to_string(i)}, {"count", 1}});
  EXPECT_TRUE(WorldTurnSim::_add_units_to_army(army, "U6", 2));
  EXPECT_FALSE(WorldTurnSim::can_add_army_stack(army, "U7"));
  EXPECT_FALSE(WorldTurnSim::_add_units_to_army(army, "U7", 2));
  // Seven stacks are the limit for new units only, so U0 can still grow, from 1 to 5.
  EXPECT_TRUE(WorldTurnSim::_add_units_to_army(army, "U0", 4));
  EXPECT_EQ(read_int(army[0], "count", 0), 5);
  // A count of zero is refused even for a unit the army already has.
  EXPECT_FALSE(WorldTurnSim::_add_units_to_army(army, "U0", 0));
  EXPECT_EQ(army.size(), 7u);
}

}  // namespace
}  // namespace qdr
