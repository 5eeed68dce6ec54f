#include <gtest/gtest.h>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::factions;
using test::setup_small;

ojson stack(const std::string& id, int64_t n) { return ojson{{"unit_id", id}, {"count", n}}; }

TEST(WorldTurnSimAiTurn, FallenHeroWithoutTheFeePlaysAnEconomyDay) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  ojson& p = sim.players[1];
  p["hero_alive"] = false;
  p["cap"] = 1400;  // below the revival fee
  p["pwr"] = 0;     // nothing to build or save for
  p["stl"] = 0;
  const ojson pos = p["hero_pos"];
  sim.hubs[1]["town_state"]["recruit_pool"] = ojson{{"OD_T1_BASE", 10}};
  sim.hubs[1]["town_state"]["town_garrison"] = ojson::array();
  sim._run_single_ai_turn(1);
  EXPECT_FALSE(sim.players[1]["hero_alive"].get<bool>());
  EXPECT_EQ(sim.players[1]["hero_pos"], pos);
  // It still recruited, into the town.
  EXPECT_LT(sim.players[1]["cap"].get<int64_t>(), 1400);
  EXPECT_FALSE(sim.hubs[1]["town_state"]["town_garrison"].empty());
}


// A strong rival in its own town; its goal, the human's weakly held capital (2, 2), lies over 9 points away.
void set_up_march(WorldTurnSim& sim) {
  sim.game_day = 30;
  // The neutral castle on the way is the rival's.
  sim.capture_hub(2, 1);
  sim.map_objects.find("10,5")->owner_id = 1;
  sim.players[0]["hero_alive"] = false;
  sim.hubs[0]["town_state"]["town_garrison"] = ojson::array({stack("FS_T1_BASE", 1)});
  sim.players[1]["hero_pos"] = ojson::array({13, 9});
  sim.players[1]["hero_army"] = ojson::array({stack("OD_T4_BASE", 60)});
}

TEST(WorldTurnSimAiTurn, CasualRivalWalksWithinItsDailyBudget) {
  struct Case {
    const char* difficulty;
    bool limited;
  };
  for (const Case c : {Case{"CASUAL", true}, Case{"NORMAL", false}}) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, factions(2), c.difficulty, "CONQUEST"));
    set_up_march(sim);
    const Cell from{13, 9};
    sim._run_single_ai_turn(1);
    ASSERT_TRUE(sim.has_living_hero(1)) << c.difficulty;
    const Cell to = sim.get_hero_cell(1);
    // The cheapest way between the two cells is a lower bound of what the hero spent.
    const RoutePlan walked = sim.find_route_with_links(1, from, to);
    ASSERT_TRUE(walked.reachable) << c.difficulty;
    EXPECT_GT(walked.cost, 3.0) << c.difficulty << ": the rival should have marched";
    if (c.limited) {
      EXPECT_LE(walked.cost, 9.0 + 0.001) << c.difficulty;
    } else {
      EXPECT_GT(walked.cost, 9.0) << c.difficulty;
    }
  }
}

TEST(WorldTurnSimAiTurn, PendingAssaultOnTheHumanHaltsTheRemainingRivals) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(3), "NORMAL", "CONQUEST"));
  sim.interactive_defense = true;
  sim.game_day = 30;
  sim.players[0]["hero_pos"] = ojson::array({14, 1});
  sim.hubs[0]["town_state"]["town_garrison"] = ojson::array({stack("FS_T1_BASE", 1)});
  sim.players[1]["hero_pos"] = ojson::array({4, 2});
  sim.players[1]["hero_army"] = ojson::array({stack("OD_T4_BASE", 60)});
  const ojson third_pos = sim.players[2]["hero_pos"];
  const ojson third_cap = sim.players[2]["cap"];

  const AiTurnStep first = sim.step_next_ai_turn();
  ASSERT_EQ(first.pid, std::optional<int64_t>(1));
  ASSERT_TRUE(sim.has_pending_ai_battle());
  EXPECT_TRUE(first.done);
  // Rival 2 waits until the human has fought.
  const AiTurnStep next = sim.step_next_ai_turn();
  EXPECT_FALSE(next.pid.has_value());
  EXPECT_EQ(sim.players[2]["hero_pos"], third_pos);
  EXPECT_EQ(sim.players[2]["cap"], third_cap);
}

TEST(WorldTurnSimAiTurn, MarchPicksUpAResourceWithoutAnAmountAs500) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2), "NORMAL", "CONQUEST"));
  set_up_march(sim);
  const Cell from{13, 9};
  const RoutePlan plan = sim.find_route_with_links(1, from, Cell{2, 2}, sim._ai_route_blockers(1), true);
  ASSERT_TRUE(plan.reachable);
  ASSERT_GT(plan.path.size(), 3u);
  const Cell on_way = plan.path[2];
  MapObject pickup;
  pickup.type = "PICKUP_RES";
  pickup.pos = on_way;
  pickup.res_type = "CAP";
  sim.map_objects.set(on_way, pickup);
  const int64_t cap = sim.players[1]["cap"].get<int64_t>();
  sim._move_ai_hero_daily(1);
  EXPECT_FALSE(sim.map_objects.contains(on_way));
  EXPECT_EQ(sim.players[1]["cap"].get<int64_t>(), cap + 500);
}

}  // namespace
}  // namespace qdr
