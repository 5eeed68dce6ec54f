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

}  // namespace
}  // namespace qdr
