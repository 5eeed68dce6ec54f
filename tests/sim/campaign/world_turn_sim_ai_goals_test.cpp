#include <gtest/gtest.h>

#include "movement_fixture.h"

namespace qdr {
namespace {

using test::guard_of;
using test::line;
using test::place_hero;
using test::put;
using test::put_guard;
using test::tiny_campaign;

TEST(WorldTurnSimAiGoals, HuntRatioFallsWeeklyToAFloor) {
  WorldTurnSim sim;
  struct Case {
    const char* diff;
    int64_t day;
    double ratio;
  };
  const Case cases[] = {{"NORMAL", 21, 1.35}, {"NORMAL", 27, 1.35}, {"NORMAL", 28, 1.30}, {"NORMAL", 62, 1.10},
                        {"NORMAL", 63, 1.05}, {"NORMAL", 400, 1.05}, {"CASUAL", 200, 1.4}, {"HARD", 35, 1.05},
                        {"SINGULARITY", 28, 1.0}};
  for (const auto& c : cases) {
    sim.difficulty = c.diff;
    sim.game_day = c.day;
    EXPECT_NEAR(sim._ai_effective_hunt_ratio(), c.ratio, 1e-9) << c.diff << " " << c.day;
  }
}

TEST(WorldTurnSimAiGoals, LandingStopsWhereTheWalkWould) {
  WorldTurnSim sim = tiny_campaign(12, 8, 2);
  place_hero(sim, 1, Cell{1, 1});
  place_hero(sim, 0, Cell{1, 6});
  RoutePlan route;
  route.reachable = true;
  route.path = line(Cell{1, 1}, Cell{10, 1});
  const ZocMap none;
  const double step = sim.hero_step_cost(1, Cell{2, 1}, Cell{1, 1});
  // Three steps' worth of points end three cells on; 0.001 short of a step still pays it.
  EXPECT_EQ(sim._ai_route_landing(1, Cell{1, 1}, route, 3 * step, none), (Cell{4, 1}));
  EXPECT_EQ(sim._ai_route_landing(1, Cell{1, 1}, route, 3 * step - 0.0005, none), (Cell{4, 1}));
  // An unused charge station on the way lends its 4 points; one used this week does not.
  MapObject& station = put(sim, Cell{3, 1}, "CHARGE_STATION");
  const Cell far = sim._ai_route_landing(1, Cell{1, 1}, route, 3 * step, none);
  EXPECT_GT(far.c, 4);
  station.used_week = sim.current_week();
  EXPECT_EQ(sim._ai_route_landing(1, Cell{1, 1}, route, 3 * step, none), (Cell{4, 1}));
  // A guard met on the way ends the walk on the guard's own cell.
  put_guard(sim, Cell{7, 2});
  const ZocMap zoc = sim.get_active_zoc_map();
  ASSERT_FALSE(zoc.empty());
  EXPECT_EQ(sim._ai_route_landing(1, Cell{1, 1}, route, 50.0, zoc), (Cell{7, 2}));
}

TEST(WorldTurnSimAiGoals, BlockersAndTheGoalGuardsOwnZone) {
  WorldTurnSim sim = tiny_campaign(12, 8, 3);
  place_hero(sim, 0, Cell{0, 7});
  place_hero(sim, 1, Cell{1, 1});
  place_hero(sim, 2, Cell{5, 5});
  MapObject& foreign = put(sim, Cell{9, 6}, "CASTLE");
  foreign.owner_id = 2;
  MapObject& own = put(sim, Cell{2, 6}, "CASTLE");
  own.owner_id = 1;
  put_guard(sim, Cell{7, 2});
  const ZocMap zoc = sim.get_active_zoc_map();
  const MapCellSet b = sim._ai_route_blockers(1, zoc);
  EXPECT_TRUE(b.count(Cell{5, 5}));   // another hero
  EXPECT_FALSE(b.count(Cell{1, 1}));  // not its own
  EXPECT_TRUE(b.count(Cell{9, 6}));
  EXPECT_FALSE(b.count(Cell{2, 6}));
  for (const auto& [cell, key] : zoc) EXPECT_TRUE(b.count(cell));
  // Routing to the guard with its key opens its zone; without it the guard's cell cannot be reached.
  const RoutePlan open = sim._ai_route_to_goal(1, Cell{1, 1}, Cell{7, 2}, b, zoc, true, "7,2");
  EXPECT_TRUE(open.reachable);
  for (const Cell c : open.path) {
    if (zoc.count(c)) {
      EXPECT_EQ(zoc.at(c), "7,2");
    }
  }
}

TEST(WorldTurnSimAiGoals, GuardBlocksByItsLivingStacksIncludingTheOldSingleStackForm) {
  WorldTurnSim sim = tiny_campaign(12, 8, 2);
  place_hero(sim, 1, Cell{1, 1});
  place_hero(sim, 0, Cell{1, 6});
  // An older save's mine guard: no stack list, one stack as unit and count.
  MapObject& old_form = put(sim, Cell{4, 1}, "MINE");
  old_form.cleared = false;
  old_form.guard_unit = "NEU_T1_CRAWLER";
  old_form.guard_count = 12;
  // A mine whose listed stacks are all gone guards nothing.
  MapObject& emptied = put(sim, Cell{7, 3}, "MINE");
  emptied.cleared = false;
  emptied.guard_army = guard_of(0);
  const ZocMap none;
  const MapCellSet b = sim._ai_route_blockers(1, none);
  EXPECT_TRUE(b.count(Cell{4, 1}));
  EXPECT_FALSE(b.count(Cell{7, 3}));
  RoutePlan along;
  along.reachable = true;
  along.path = line(Cell{1, 1}, Cell{10, 1});
  EXPECT_EQ(sim._ai_route_landing(1, Cell{1, 1}, along, 50.0, none), (Cell{4, 1}));
  RoutePlan across;
  across.reachable = true;
  across.path = line(Cell{1, 3}, Cell{10, 3});
  EXPECT_EQ(sim._ai_route_landing(1, Cell{1, 3}, across, 50.0, none), (Cell{10, 3}));
}

TEST(WorldTurnSimAiGoals, ForecastAllowedByWhatSurvives) {
  WorldTurnSim sim = tiny_campaign();
  DataLoader loader(std::string(QDR_SOURCE_DIR) + "/tests/fixtures/campaign/data");
  loader.load_all();
  sim.data = &loader;
  auto result = [](bool won, int64_t count) {
    return ojson{{"won", won}, {"atk_surviving", ojson::array({ojson{{"unit_id", "FS_T1_BASE"}, {"count", count}}})}};
  };
  // 100 CAP a unit: 58 of 100 is enough for a high-value goal, 74 for any other.
  EXPECT_TRUE(sim._ai_forecast_allowed(result(true, 58), true, 10000));
  EXPECT_FALSE(sim._ai_forecast_allowed(result(true, 57), true, 10000));
  EXPECT_FALSE(sim._ai_forecast_allowed(result(true, 73), false, 10000));
  EXPECT_TRUE(sim._ai_forecast_allowed(result(true, 74), false, 10000));
  EXPECT_FALSE(sim._ai_forecast_allowed(result(false, 100), false, 10000));
  EXPECT_FALSE(sim._ai_forecast_allowed(ojson::object(), false, 0));
}

}  // namespace
}  // namespace qdr
