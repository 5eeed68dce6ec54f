#include <gtest/gtest.h>

#include "movement_fixture.h"

namespace qdr {
namespace {

using test::line;
using test::place_hero;
using test::put;
using test::put_guard;
using test::put_link;
using test::tiny_campaign;

TEST(WorldTurnSimRoutes, StepCostsBySkill) {
  WorldTurnSim sim = tiny_campaign();
  ojson& p = sim.players[0];
  struct Case {
    ojson skills;
    ojson subs;
    double straight, diagonal;
  };
  const std::vector<Case> cases{
      {ojson::object(), ojson::array(), 1.0, 1.4},
      {ojson{{"SK_PATHFIND", 1}}, ojson::array(), 0.92, 1.29},
      {ojson{{"SK_PATHFIND", 2}}, ojson::array(), 0.85, 1.19},
      {ojson{{"SK_PATHFIND", 3}}, ojson::array(), 0.8, 1.12},
      {ojson{{"SK_PATHFIND", 9}}, ojson::array(), 0.8, 1.12},
      {ojson{{"SK_PATHFIND", 1}}, ojson::array({"SUB_PATH_NO_PENALTY"}), 0.75, 1.05},
  };
  for (const Case& c : cases) {
    p["hero_skills"] = c.skills;
    p["hero_sub_skills"] = c.subs;
    EXPECT_DOUBLE_EQ(sim.hero_step_cost(0, Cell{2, 2}, Cell{1, 2}), c.straight) << c.skills.dump();
    EXPECT_DOUBLE_EQ(sim.hero_step_cost(0, Cell{2, 2}, Cell{1, 1}), c.diagonal) << c.skills.dump();
    EXPECT_DOUBLE_EQ(sim.hero_step_cost(0, Cell{2, 2}), c.straight);
  }
  // Harsh ground (a foreign seat zone) only at the full non-road price; roads are always 0.75.
  sim.map_biomes[2 * 12 + 2] = 2;
  p["hero_skills"] = ojson::object();
  p["hero_sub_skills"] = ojson::array();
  EXPECT_DOUBLE_EQ(sim.hero_step_cost(0, Cell{2, 2}, Cell{1, 2}), 1.2);
  EXPECT_DOUBLE_EQ(sim.hero_step_cost(0, Cell{2, 2}, Cell{1, 1}), 1.68);
  // A biome array shorter than the grid counts as none, so the walk prices a step as the search did.
  std::vector<int> full = sim.map_biomes;
  sim.map_biomes.resize(full.size() - 1);
  EXPECT_DOUBLE_EQ(sim.hero_step_cost(0, Cell{2, 2}, Cell{1, 2}), 1.0);
  sim.map_biomes = full;
  p["hero_skills"] = ojson{{"SK_PATHFIND", 2}};
  EXPECT_DOUBLE_EQ(sim.hero_step_cost(0, Cell{2, 2}, Cell{1, 2}), 0.85);
  sim.map_tiles[2 * 12 + 2] = WorldGrid::TILE_ROAD;
  EXPECT_DOUBLE_EQ(sim.hero_step_cost(0, Cell{2, 2}, Cell{1, 1}), 1.05);
}

TEST(WorldTurnSimRoutes, BudgetAndDisplay) {
  struct Fmt {
    double v;
    const char* text;
  };
  for (const Fmt& f : std::vector<Fmt>{{7.0, "7"}, {6.999, "7"}, {7.5, "7.5"}, {7.25, "7.25"}, {-3, "0"},
                                       {0.004, "0"}, {1e30, "1000000000000000019884624838656"}, {12.1, "12.1"}, {0.3, "0.3"}, {999999.0, "999999"}}) {
    EXPECT_EQ(WorldTurnSim::format_mp(f.v), f.text) << f.v;
  }
  WorldTurnSim sim = tiny_campaign();
  EXPECT_EQ(sim.hero_mp_limit(0), 12);
  sim.players[0]["hero_sub_skills"] = ojson::array({"SUB_LOG_EXTRA_STEP"});
  sim.players[0]["hero_max_mp"] = 14;
  EXPECT_EQ(sim.hero_mp_limit(0), 15);
  sim.players[0]["hero_mp"] = 3.14159;
  EXPECT_DOUBLE_EQ(sim.hero_mp(0), 3.14);
  sim.players[0]["hero_mp"] = -2.0;
  EXPECT_DOUBLE_EQ(sim.hero_mp(0), 0.0);
  sim.players[1]["hero_alive"] = false;
  EXPECT_DOUBLE_EQ(sim.hero_mp(1), 0.0);
  EXPECT_DOUBLE_EQ(sim.hero_mp(7), 0.0);
  EXPECT_TRUE(sim.hero_path(1, Cell{5, 5}).empty());
  EXPECT_FALSE(sim.hero_route_plan(1, Cell{5, 5}).reachable);
}

TEST(WorldTurnSimRoutes, ReachableCellsWithinBudget) {
  WorldTurnSim sim = tiny_campaign();
  place_hero(sim, 0, Cell{5, 4});
  // 2.001 reaches two straight steps (2.0) but no straight-plus-diagonal (2.4).
  const std::vector<Cell> cells = sim.get_hero_reachable_cells(0, 2.001);
  EXPECT_EQ(std::count(cells.begin(), cells.end(), Cell{5, 4}), 0);
  EXPECT_NE(std::find(cells.begin(), cells.end(), Cell{7, 4}), cells.end());
  EXPECT_EQ(std::find(cells.begin(), cells.end(), Cell{7, 5}), cells.end());
  EXPECT_EQ(cells.size(), 4u + 4u + 4u);  // four at 1.0, four at 1.4, four at 2.0
  EXPECT_EQ(std::count(cells.begin(), cells.end(), (Cell{5, 4})), 0);
  // The exact budget + 0.001 still counts.
  const auto costs = sim._bounded_travel_costs(0, 1.999, false);
  EXPECT_EQ(costs.count(Cell{7, 4}), 1u);
  // Fog limits the search; unrevealed cells are never entered.
  sim.fog_revealed.erase("6,4");
  sim.fog_revealed.erase("6,3");
  sim.fog_revealed.erase("6,5");
  EXPECT_EQ(sim._bounded_travel_costs(0, 2.001, true).count(Cell{7, 4}), 0u);
  EXPECT_EQ(sim._bounded_travel_costs(0, 2.001, false).count(Cell{7, 4}), 1u);
  // Links and terminal cells.
  LinkMap links{{Cell{5, 4}, Cell{10, 1}}};
  auto with_link = sim._bounded_travel_costs(0, 3.0, false, {}, {Cell{10, 1}}, links);
  EXPECT_DOUBLE_EQ(with_link.at(Cell{10, 1}), 2.0);
  EXPECT_EQ(with_link.count(Cell{11, 1}), 0u);  // the terminal cell is not expanded
  EXPECT_TRUE(sim.get_hero_reachable_cells(9).empty());
}

TEST(WorldTurnSimRoutes, LinkRoutesAndOccupiedExit) {
  // A wall at column 6 with one ferry across it.
  WorldTurnSim sim = tiny_campaign(12, 8, 2);
  for (int r = 0; r < 8; ++r) sim.map_tiles[static_cast<size_t>(r * 12 + 6)] = WorldGrid::TILE_OBSTACLE;
  put_link(sim, Cell{5, 4}, Cell{7, 4});
  place_hero(sim, 0, Cell{2, 4});
  place_hero(sim, 1, Cell{11, 0});
  RoutePlan plan = sim.hero_route_plan(0, Cell{9, 4});
  ASSERT_TRUE(plan.reachable);
  EXPECT_TRUE(plan.via_link);
  EXPECT_EQ(plan.link_kind, "FERRY");
  EXPECT_EQ(plan.link_entry, (Cell{5, 4}));
  EXPECT_EQ(plan.link_exit, (Cell{7, 4}));
  EXPECT_EQ(plan.path, line(Cell{2, 4}, Cell{5, 4}));
  EXPECT_EQ(plan.post_path, line(Cell{7, 4}, Cell{9, 4}));
  EXPECT_DOUBLE_EQ(plan.cost, 3.0 + 2.0 + 2.0);
  EXPECT_DOUBLE_EQ(sim.estimate_travel_cost_with_links(0, Cell{2, 4}, Cell{9, 4}), 7.0);
  // A hero on the far end closes the link: no other way across.
  place_hero(sim, 1, Cell{7, 4});
  plan = sim.hero_route_plan(0, Cell{9, 4});
  EXPECT_FALSE(plan.reachable);
  EXPECT_EQ(plan.cost, WorldTurnSim::UNREACHABLE_COST);
  EXPECT_DOUBLE_EQ(sim.estimate_travel_cost_with_links(0, Cell{2, 4}, Cell{9, 4}), 7.0);  // Manhattan
  // A guarded ferry is used only as an attack target.
  place_hero(sim, 1, Cell{11, 0});
  MapObject& far = *sim.map_objects.at(Cell{7, 4});
  far.travel_guard = true;
  far.cleared = false;
  far.guard_army = test::guard_of(5);
  EXPECT_FALSE(sim.hero_route_plan(0, Cell{9, 4}).reachable);
  plan = sim.hero_route_plan(0, Cell{5, 4});
  ASSERT_TRUE(plan.reachable);
  EXPECT_FALSE(plan.via_link);
  EXPECT_EQ(plan.path.back(), (Cell{5, 4}));
  // The walk meets the travel guard outside any zone and records the approach end.
  MoveResult res = sim.move_hero_along_path(0, plan.path);
  EXPECT_EQ(res.encounter_key, "7,4");
  EXPECT_FALSE(res.zoc_intercept);
  EXPECT_EQ(res.stopped_at, (Cell{4, 4}));
  EXPECT_EQ(sim.map_objects.at(Cell{7, 4})->battle_approach, (Cell{5, 4}));
}

TEST(WorldTurnSimRoutes, GateGuardApproachAndStartInsideZone) {
  WorldTurnSim sim = tiny_campaign(12, 8, 2);
  // The guard at (6,4) with a wall above and below leaves zone cells (5,4) and (7,4).
  sim.map_tiles[static_cast<size_t>(3 * 12 + 6)] = WorldGrid::TILE_OBSTACLE;
  sim.map_tiles[static_cast<size_t>(5 * 12 + 6)] = WorldGrid::TILE_OBSTACLE;
  put_guard(sim, Cell{6, 4});
  place_hero(sim, 0, Cell{2, 4});
  place_hero(sim, 1, Cell{11, 7});
  RoutePlan plan = sim.hero_route_plan(0, Cell{6, 4});
  ASSERT_TRUE(plan.reachable);
  EXPECT_EQ(plan.path.back(), (Cell{5, 4}));  // the cheaper approach, from the west
  EXPECT_DOUBLE_EQ(plan.cost, 3.0);
  MoveResult res = sim.move_hero_along_path(0, plan.path);
  EXPECT_EQ(res.encounter_key, "6,4");
  EXPECT_TRUE(res.zoc_intercept);
  EXPECT_EQ(res.stopped_at, (Cell{4, 4}));  // one cell before the zone
  EXPECT_EQ(res.moved, 2);
  EXPECT_FALSE(sim.map_objects.at(Cell{6, 4})->battle_approach.has_value());  // zone guards get nothing

  // From inside the zone the plain route is planned, whatever the avoid set says.
  place_hero(sim, 0, Cell{5, 4});
  plan = sim.hero_route_plan(0, Cell{2, 4});
  ASSERT_TRUE(plan.reachable);
  EXPECT_EQ(plan.path, line(Cell{5, 4}, Cell{2, 4}));
  res = sim.move_hero_along_path(0, plan.path);
  EXPECT_EQ(res.encounter_key, "6,4");  // any step out meets the guard
  EXPECT_EQ(res.moved, 0);
}

TEST(WorldTurnSimRoutes, AvoidsTownsAndHeroesUnlessNoOtherWay) {
  WorldTurnSim sim = tiny_campaign(12, 3, 2);
  place_hero(sim, 0, Cell{1, 1});
  place_hero(sim, 1, Cell{6, 1});
  // A neutral town on the straight way is walked around.
  MapObject& town = put(sim, Cell{4, 1}, "CASTLE");
  town.owner_id = -1;
  RoutePlan plan = sim.hero_route_plan(0, Cell{3, 1});
  ASSERT_TRUE(plan.reachable);
  plan = sim.hero_route_plan(0, Cell{5, 1});
  ASSERT_TRUE(plan.reachable);
  EXPECT_EQ(std::count(plan.path.begin(), plan.path.end(), (Cell{4, 1})), 0);
  // A one-row corridor blocked by a rival: the plan goes through it and the walk stops at the meeting.
  sim.map_objects.clear();
  for (int c = 0; c < 12; ++c) {
    sim.map_tiles[static_cast<size_t>(c)] = WorldGrid::TILE_OBSTACLE;
    sim.map_tiles[static_cast<size_t>(24 + c)] = WorldGrid::TILE_OBSTACLE;
  }
  plan = sim.hero_route_plan(0, Cell{9, 1});
  ASSERT_TRUE(plan.reachable);
  EXPECT_EQ(plan.path, line(Cell{1, 1}, Cell{9, 1}));
  MoveResult res = sim.move_hero_along_path(0, plan.path);
  EXPECT_EQ(res.encounter_hero_pid, 1);
  EXPECT_EQ(res.stopped_at, (Cell{5, 1}));
  EXPECT_DOUBLE_EQ(sim.hero_mp(0), 8.0);
}

TEST(WorldTurnSimRoutes, GuardQueries) {
  MapObject mine;
  mine.type = "MINE";
  EXPECT_TRUE(WorldTurnSim::has_blocking_neutral_guard(mine));
  mine.cleared = true;
  EXPECT_FALSE(WorldTurnSim::has_blocking_neutral_guard(mine));
  MapObject chest;
  chest.type = "PICKUP_CHEST";
  EXPECT_FALSE(WorldTurnSim::has_blocking_neutral_guard(chest));
  chest.guard_army = Army{};
  EXPECT_FALSE(WorldTurnSim::is_guarded_object(chest));
  chest.guard_army = test::guard_of(3);
  EXPECT_TRUE(WorldTurnSim::has_blocking_neutral_guard(chest));
  MapObject old;
  old.type = "VAULT";
  old.guard_army = test::guard_of(0);
  old.guard_unit = "NEU_T2_THIEF";
  old.guard_count = 4;
  const Army army = WorldTurnSim::get_object_guard_army(old);
  ASSERT_EQ(army.size(), 1u);
  EXPECT_EQ(army[0].unit_id, "NEU_T2_THIEF");
  EXPECT_EQ(army[0].count, 4);
  old.guard_count = 0;
  EXPECT_TRUE(WorldTurnSim::get_object_guard_army(old).empty());
}

TEST(WorldTurnSimLinks, CrossingReasons) {
  WorldTurnSim sim = tiny_campaign(12, 8, 2);
  put_link(sim, Cell{2, 2}, Cell{9, 2});
  place_hero(sim, 0, Cell{2, 2}, 1.99);
  place_hero(sim, 1, Cell{11, 7});
  EXPECT_EQ(sim.travel_link_type(0), "FERRY");
  EXPECT_EQ(sim.travel_destination(0, "FERRY"), (Cell{9, 2}));
  EXPECT_EQ(sim.travel_destination(0, "PORTAL"), (Cell{-1, -1}));
  EXPECT_EQ(sim.travel_link_block_reason(0, Cell{9, 2}, "FERRY"), "NO_MP");
  EXPECT_FALSE(sim.use_travel_link(0, Cell{9, 2}, "FERRY"));
  EXPECT_DOUBLE_EQ(sim.hero_mp(0), 1.99);
  EXPECT_EQ(sim.travel_link_block_reason(0, Cell{8, 2}, "FERRY"), "BLOCKED");
  EXPECT_EQ(sim.travel_link_block_reason(0, Cell{-4, 2}, "FERRY"), "BLOCKED");
  // A rival on the far end.
  place_hero(sim, 0, Cell{2, 2}, 2.0);
  place_hero(sim, 1, Cell{9, 2});
  EXPECT_EQ(sim.travel_link_block_reason(0, Cell{9, 2}, "FERRY"), "EXIT_OCCUPIED");
  place_hero(sim, 1, Cell{11, 7});
  sim.fog_revealed = ojson::object();
  EXPECT_TRUE(sim.use_travel_link(0, Cell{9, 2}, "FERRY"));
  EXPECT_EQ(sim.get_hero_cell(0), (Cell{9, 2}));
  EXPECT_DOUBLE_EQ(sim.hero_mp(0), 0.0);
  EXPECT_TRUE(sim.fog_revealed.contains("9,6"));  // vision 4 around the landing
  EXPECT_FALSE(sim.fog_revealed.contains("9,7"));
  // A guard on either end refuses from both ends.
  MapObject& end = *sim.map_objects.at(Cell{2, 2});
  end.travel_guard = true;
  end.cleared = false;
  place_hero(sim, 0, Cell{9, 2});
  EXPECT_EQ(sim.travel_link_block_reason(0, Cell{2, 2}, "FERRY"), "GUARDED");
  place_hero(sim, 0, Cell{2, 2});
  EXPECT_EQ(sim.travel_link_block_reason(0, Cell{9, 2}, "FERRY"), "GUARDED");
  // A twin pointing elsewhere: no destination, any target blocked.
  end.travel_guard = false;
  sim.map_objects.at(Cell{9, 2})->destination = Cell{3, 3};
  EXPECT_EQ(sim.travel_destination(0, "FERRY"), (Cell{-1, -1}));
  EXPECT_EQ(sim.travel_link_block_reason(0, Cell{9, 2}, "FERRY"), "BLOCKED");
  EXPECT_EQ(sim.travel_link_block_reason(5, Cell{9, 2}, "FERRY"), "BLOCKED");
}

TEST(WorldTurnSimLinks, VisionAndWeek) {
  WorldTurnSim sim = tiny_campaign();
  EXPECT_EQ(sim.hero_vision(0, Cell{3, 3}), 4);
  sim.players[0]["hero_skills"] = ojson{{"SK_SCOUTING", 1}};
  sim.players[0]["hero_sub_skills"] = ojson::array({"SUB_SCOUT_VISION", "SUB_PATH_SCOUT_BONUS"});
  EXPECT_EQ(sim.hero_vision(0, Cell{3, 3}), 10);
  sim.map_tiles[static_cast<size_t>(3 * 12 + 3)] = WorldGrid::TILE_ROAD;
  EXPECT_EQ(sim.hero_vision(0, Cell{3, 3}), 8);

  sim.world_seed = 10;  // 10 mod 3 = 1: week 2 is MECH, then DATA, then POWER
  const std::vector<std::pair<int64_t, std::string>> by_day{{7, ""}, {8, ""}, {15, "DAT"}, {22, "PWR"}};
  for (const auto& [day, res] : by_day) {
    sim.game_day = day;
    EXPECT_EQ(sim._week_resource(), res) << day;
  }
  sim.game_day = 8;
  EXPECT_EQ(sim.current_week(), 2);
  EXPECT_EQ(sim.week_day(), 1);
  EXPECT_EQ(sim.week_event(), "MECH");
}

}  // namespace
}  // namespace qdr
