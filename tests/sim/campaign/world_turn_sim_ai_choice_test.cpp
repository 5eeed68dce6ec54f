#include <gtest/gtest.h>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::factions;
using test::setup_small;

ojson stack(const std::string& id, int64_t n) { return ojson{{"unit_id", id}, {"count", n}}; }

TEST(WorldTurnSimAiGoalChoice, HumanCapitalSparedBeforeTheAggressionDay) {
  for (const int64_t day : {14, 15}) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, factions(2), "NORMAL", "CONQUEST"));
    sim.game_day = day;
    // The human's hero is far from its capital at (2, 2); the rival stands next to it, far stronger.
    sim.players[0]["hero_pos"] = ojson::array({14, 10});
    sim.players[0]["hero_army"] = ojson::array({stack("FS_T1_BASE", 1)});
    sim.hubs[0]["town_state"]["town_garrison"] = ojson::array();
    sim.players[1]["hero_pos"] = ojson::array({4, 2});
    sim.players[1]["hero_army"] = ojson::array({stack("OD_T4_BASE", 60)});
    const AiGoal g = sim._ai_pick_goal(1);
    const bool capital = g.kind == "CASTLE" && g.hub_id == 0;
    EXPECT_EQ(capital, day >= 15) << "day " << day << " kind " << g.kind << " hub " << g.hub_id;
  }
}

TEST(WorldTurnSimAiGoalChoice, TownlessRivalGoesForATown) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2), "NORMAL", "CONQUEST"));
  sim.game_day = 3;
  // The rival lost its town; the neutral castle at (10, 5) is the one in reach.
  sim.capture_hub(1, 0);
  ASSERT_TRUE(sim.players[1]["town_ids"].empty());
  sim.players[1]["townless_days"] = 1;
  sim.players[1]["hero_pos"] = ojson::array({8, 5});
  sim.players[1]["hero_army"] = ojson::array({stack("OD_T4_BASE", 20)});
  sim.players[0]["hero_pos"] = ojson::array({1, 11});
  const AiGoal g = sim._ai_pick_goal(1);
  EXPECT_EQ(g.kind, "CASTLE");
}

}  // namespace
}  // namespace qdr
