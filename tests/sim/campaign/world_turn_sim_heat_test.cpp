/*
 * Drives small WorldTurnSim campaigns by hand to pin two pressures: singularity_heat, moved by
 * entropy events, and the tide, whose outbreak cuts income and reopens nodes. State is written
 * straight into the sim's fields, one call or day is run, and the fields are read back. The payday
 * test needs begin_day_turn before finalize_day_turn each day, because income is paid in the first
 * and the tide moves in the second.
 */
#include <gtest/gtest.h>

#include <limits>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::factions;
using test::setup_small;

TEST(WorldTurnSimHeat, EventsScaleWithLivingPlayersAndStayInRange) {
  struct Case {
    int alive;
    bool fast;
    int64_t dwellings, t7, overclocks, audits;
    double start, expected;
  };
  const Case cases[] = {
      {5, false, 1, 0, 0, 0, 0.0, 2.4},    // m = 0.8
      {2, false, 1, 0, 0, 0, 0.0, 6.0},    // m = 2
      {2, true, 0, 0, 1, 0, 0.0, 4.0},     // a fast game doubles m
      {5, false, 0, 5, 0, 0, 0.0, 3.2},    // 0.8 per tier-7 unit
      {2, true, 0, 0, 0, 1, 10.0, 8.0},    // audits are not scaled
      {5, false, 0, 0, 0, 1, 1.0, 0.0},    // never below 0
      {2, false, 1, 0, 0, 0, 99.0, 100.0},  // never above 100
  };
  for (const Case& c : cases) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, factions(5)));
    for (int p = c.alive; p < 5; ++p) sim.players[p]["alive"] = false;
    sim.fast_multiplayer = c.fast;
    sim.singularity_heat = c.start;
    // The rows fit m = 4 / living players: a dwelling adds 3m, an overclock m, and an audit takes
    // a flat 2. Two alive in a fast game give m = 4, yet one audit still moves 10 to 8.
    sim.record_entropy_event(c.dwellings, c.t7, c.overclocks, c.audits);
    EXPECT_NEAR(sim.singularity_heat, c.expected, 1e-9) << c.alive << " alive, start " << c.start;
  }
}

TEST(WorldTurnSimHeat, OutbreakCutsTheNextSevenPaydays) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  sim.enable_ai_turns = false;
  sim.hubs[0]["daily_cap"] = 1000;
  sim.tide_critical_reached = true;
  sim.days_until_next_tide = 1;  // the outbreak starts at the first day end below
  // F: full hall income, R: the tide's 15 % cut.
  std::string paid;
  int64_t full = -1;
  for (int day = 0; day < 10; ++day) {
    const int64_t before = read_int(sim.players[0], "cap", 0);
    // Read before the day begins, so the forecast must already include the tide's cut: 15 % of
    // 1000 is the 150 tested below.
    const int64_t forecast = sim.get_daily_income(0).CAP;
    sim.begin_day_turn();
    const int64_t gain = read_int(sim.players[0], "cap", 0) - before;
    EXPECT_EQ(gain, forecast);
    if (full < 0) full = gain;
    paid += gain == full ? 'F' : gain == full - 150 ? 'R' : '?';
    sim.finalize_day_turn();
  }
  EXPECT_EQ(paid, "FRRRRRRRFF");
}

TEST(WorldTurnSimHeat, CountdownSurvivesExtremeSavedValues) {
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  sim.tide_critical_reached = true;
  // Counting down from the smallest int64_t would overflow; the outbreak must start and both
  // counters be reset instead.
  sim.days_until_next_tide = std::numeric_limits<int64_t>::min();
  sim.neutral_nodes.assign(4, ojson{{"cleared", true}, {"guard_count", 1}});
  sim.neutral_nodes[3]["guard_count"] = MAX;
  sim._advance_tide();
  EXPECT_EQ(sim.tide_active_days_left, WorldTurnSim::TIDE_DURATION_DAYS);
  EXPECT_EQ(sim.days_until_next_tide, WorldTurnSim::TIDE_INTERVAL_DAYS);
  EXPECT_EQ(read_int(sim.neutral_nodes[3], "guard_count", 0), 3);
  EXPECT_FALSE(read_bool(sim.neutral_nodes[3], "cleared", true));
  EXPECT_TRUE(read_bool(sim.neutral_nodes[2], "cleared", false));

  // One active day is left, so this call ends the outbreak on the last representable day, and the
  // recorded day must not wrap.
  sim.game_day = MAX;
  sim.tide_active_days_left = 1;
  sim._advance_tide();
  EXPECT_EQ(sim.tide_cleared_day, MAX);
}

}  // namespace
}  // namespace qdr
