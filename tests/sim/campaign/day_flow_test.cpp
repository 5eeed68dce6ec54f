// The shared day flow: which human battle comes first, and a day stepped through it equals the day methods
// called by hand.

#include <gtest/gtest.h>

#include "campaign_fixture.h"
#include "sim/campaign/day_flow.h"

namespace qdr {
namespace {

using test::factions;
using test::setup_small;
using namespace day_flow;

TEST(DayFlow, AssaultComesBeforeASanctumChallenge) {
  struct Case {
    ojson assault;
    int64_t challenger;
    HumanBattle battle;
    int64_t rival;
  };
  const std::vector<Case> cases{
      {ojson::object(), -1, HumanBattle::NONE, -1},
      {ojson{{"pid", 2}}, -1, HumanBattle::ASSAULT, 2},
      {ojson::object(), 3, HumanBattle::SANCTUM_CHALLENGE, 3},
      {ojson{{"pid", 2}}, 3, HumanBattle::ASSAULT, 2},
      {ojson{{"kind", "CASTLE"}}, -1, HumanBattle::ASSAULT, -1},  // an assault record without its rival
  };
  for (const Case& c : cases) {
    WorldTurnSim sim;
    sim.pending_ai_assault = c.assault;
    sim.pending_ai_sanctum_challenge_pid = c.challenger;
    EXPECT_EQ(pending_human_battle(sim), c.battle) << c.assault.dump();
    EXPECT_EQ(pending_battle_rival(sim), c.rival) << c.assault.dump();
  }
}

// Battles against a passive human are fought at once, as the auto run does.
void settle(WorldTurnSim& sim) {
  if (!sim.pending_ai_assault.empty()) sim.auto_resolve_ai_assault();
  if (sim.pending_ai_sanctum_challenge_pid > 0) sim._auto_resolve_sanctum_challenge();
}

TEST(DayFlow, SteppedDaysEqualTheDayMethods) {
  WorldTurnSim by_hand, stepped;
  ASSERT_TRUE(setup_small(by_hand, factions(3), "HARD"));
  ASSERT_TRUE(setup_small(stepped, factions(3), "HARD"));
  stepped.campaign_id = by_hand.campaign_id;  // random by design
  by_hand.interactive_defense = stepped.interactive_defense = false;
  for (int day = 0; day < 12 && stepped.campaign_result == "ONGOING"; ++day) {
    // The day's methods in their order, as the tools called them before the flow was shared.
    if (!by_hand.pending_day_settlement) by_hand.begin_day_turn();
    for (size_t guard = 0; guard <= by_hand.players.size() * 4 + 4; ++guard) {
      settle(by_hand);
      if (by_hand.step_next_ai_turn().done && !by_hand._human_battle_pending()) break;
    }
    if (by_hand.pending_day_settlement) {
      by_hand.complete_pending_day_settlement();
    } else {
      by_hand.finalize_day_turn();
    }
    if (by_hand.pending_day_settlement) {
      settle(by_hand);
      by_hand.complete_pending_day_settlement();
    }

    int steps = 0;
    play_passive_day(stepped, [&] { settle(stepped); }, [&] {
      ++steps;
      return stepped.step_next_ai_turn();
    });
    EXPECT_GE(steps, 1);
    ASSERT_EQ(stepped.to_save_json(), by_hand.to_save_json()) << "day " << day;
  }
  EXPECT_GT(stepped.game_day, 3);
}

TEST(DayFlow, AWaitingBattleHoldsTheDayUntilTheBound) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(3)));
  EXPECT_EQ(rival_step_bound(sim), 3u * 4 + 5);
  const int64_t day = sim.game_day;
  DayStepper flow(sim, 6);
  EXPECT_TRUE(flow.open());
  int steps = 0;
  flow.run_rivals([] {}, [&] {
    ++steps;
    AiTurnStep s = sim.step_next_ai_turn();
    sim.pending_ai_assault = ojson{{"pid", 1}};  // the first rival attacks the human, who does not answer
    return s;
  });
  EXPECT_EQ(steps, 6) << "a battle nobody fights keeps the stepper asking up to its bound";
  EXPECT_EQ(flow.close(), 1);
  EXPECT_TRUE(sim.pending_day_settlement);
  EXPECT_EQ(sim.game_day, day);

  // The held day does not open again (its income was paid); fought, it closes.
  const ojson players = sim.players;
  DayStepper resumed(sim);
  EXPECT_FALSE(resumed.open());
  EXPECT_EQ(sim.players, players);
  EXPECT_EQ(resumed.close(), 1) << "still waiting";
  sim.pending_ai_assault = ojson::object();
  EXPECT_EQ(resumed.close(), -1);
  EXPECT_FALSE(sim.pending_day_settlement);
  EXPECT_EQ(sim.game_day, day + 1);
}

}  // namespace
}  // namespace qdr
