/*
 * Plays AI turns at several depths: a rival's whole turn, the stepper that goes from rival to
 * rival, the day's march, one leg of it and a single step to a neighbouring object. Tests of whole
 * turns use the small campaign, where set_up_march gives the rival a distant goal; the finer
 * movement tests use a bare map on which plain steps cost 1, so the points left can be worked out
 * by hand. Results are read back from the sim as hero cells, CAP and map objects.
 */
#include <gtest/gtest.h>

#include <functional>

#include "campaign_fixture.h"
#include "movement_fixture.h"

namespace qdr {
namespace {

using test::campaign_data;
using test::factions;
using test::guard_of;
using test::place_hero;
using test::put;
using test::setup_small;
using test::tiny_campaign;

using test::stack;

TEST(WorldTurnSimAiTurn, FallenHeroWithoutTheFeePlaysAnEconomyDay) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  ojson& p = sim.players[1];
  p["hero_alive"] = false;
  p["cap"] = 1400;  // below the revival fee
  p["pwr"] = 0;     // nothing to build or save for
  p["stl"] = 0;
  // This is a copy, not a reference, so it still holds the old cell after the turn has run.
  const ojson pos = p["hero_pos"];
  sim.hubs[1]["town_state"]["recruit_pool"] = ojson{{"OD_T1_BASE", 10}};
  sim.hubs[1]["town_state"]["town_garrison"] = ojson::array();
  sim._run_single_ai_turn(1);
  EXPECT_FALSE(sim.players[1]["hero_alive"].get<bool>());
  EXPECT_EQ(sim.players[1]["hero_pos"], pos);
  // It still recruited, into the town.
  EXPECT_LT(sim.players[1]["cap"].get<int64_t>(), 1400);
  // With no living hero to join, the recruits have to land in the garrison, which was emptied
  // above so that any unit found there is new.
  EXPECT_FALSE(sim.hubs[1]["town_state"]["town_garrison"].empty());
}


// A strong rival in its own town; its goal, the human's weakly held capital (2, 2), lies over 9 points away.
void set_up_march(WorldTurnSim& sim) {
  // Late enough for either difficulty used with this setup: the human's capital is spared before
  // day 22 on CASUAL and day 15 on NORMAL.
  sim.game_day = 30;
  // The neutral castle on the way is the rival's.
  sim.capture_hub(2, 1);
  // The map object has an owner_id of its own, and the route blockers go by it: a castle of the
  // rival's own does not block the march, another player's does.
  sim.map_objects.find("10,5")->owner_id = 1;
  sim.players[0]["hero_alive"] = false;
  sim.hubs[0]["town_state"]["town_garrison"] = ojson::array({stack("FS_T1_BASE", 1)});
  sim.players[1]["hero_pos"] = ojson::array({13, 9});
  sim.players[1]["hero_army"] = ojson::array({stack("OD_T4_BASE", 60)});
}

// The lower bound serves both rows. On NORMAL a cheapest way above 9 proves that more than 9
// points were spent; on CASUAL one above 9 would prove that the budget was broken.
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
    // Without this check a rival that hardly moved would pass the CASUAL limit for the wrong
    // reason.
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
  // With this set, an assault on the human is left pending for the player to fight instead of
  // being settled within the rival's turn.
  sim.interactive_defense = true;
  sim.game_day = 30;
  sim.players[0]["hero_pos"] = ojson::array({14, 1});
  sim.hubs[0]["town_state"]["town_garrison"] = ojson::array({stack("FS_T1_BASE", 1)});
  sim.players[1]["hero_pos"] = ojson::array({4, 2});
  sim.players[1]["hero_army"] = ojson::array({stack("OD_T4_BASE", 60)});
  // Position and CAP are copied before the first step; together they show whether rival 2 moved or
  // spent anything while it had to wait.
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
  // The route is planned with the rival's own blockers so that it matches the way the march will
  // take. If the two differed, the pickup would lie off the path and stay on the map.
  const RoutePlan plan = sim.find_route_with_links(1, from, Cell{2, 2}, sim._ai_route_blockers(1), true);
  ASSERT_TRUE(plan.reachable);
  // More than three cells means that path[2] exists and is not the goal cell itself.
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

// A rival alone with an unowned, unguarded sanctum it wants to take, ten plain steps east.
WorldTurnSim sanctum_errand(int64_t mp) {
  WorldTurnSim sim = tiny_campaign(14, 6, 2);
  // The sim keeps only a pointer to the data, so the data must outlive the sim, including the copy
  // or move made on return.
  sim.data = &campaign_data();
  sim.game_mode = "BLACK_BOX";
  sim.game_day = 3;
  put(sim, Cell{11, 1}, "SANCTUM").cleared = false;
  place_hero(sim, 1, Cell{1, 1});
  place_hero(sim, 0, Cell{1, 4});
  sim.players[1]["hero_max_mp"] = mp;
  return sim;
}

// From column 1, 5 points reach column 6 and 5 + 4 = 9 reach column 10. Both stop short of the
// sanctum at column 11, so the points end the leg and not the arrival.
TEST(WorldTurnSimAiTurn, ChargeStationOnTheWayLendsItsBonusToTheLeg) {
  for (const bool station : {false, true}) {
    WorldTurnSim sim = sanctum_errand(5);
    if (station) put(sim, Cell{3, 1}, "CHARGE_STATION");
    EXPECT_EQ(sim._move_ai_hero_leg(1, std::numeric_limits<double>::infinity(), false), -1.0);
    // 5 points of plain steps, or 9 when the station's 4 join them.
    EXPECT_EQ(sim.get_hero_cell(1), (Cell{station ? 10 : 6, 1})) << station;
    if (station) {
      // The station is stamped with the current week, which keeps it from lending its points again
      // before the next one.
      EXPECT_EQ(sim.map_objects.find("3,1")->used_week, std::optional<int64_t>(sim.current_week()));
    }
  }
}

// Each row lays objects around the hero, then checks the cell it steps to and the points left. A
// result of (5, 3) with all points kept means that no neighbour qualified.
TEST(WorldTurnSimAiTurn, AdjacentFreebieByValueOrderAndSkips) {
  struct Case {
    const char* what;
    std::function<void(WorldTurnSim&)> lay;
    double points;
    Cell to;
    double left;
  };
  // Around (5, 3); a plain step costs 1, a diagonal one 1.4.
  auto obj = [](WorldTurnSim& s, int dc, int dr, const char* type) -> MapObject& {
    return put(s, Cell{5 + dc, 3 + dr}, type);
  };
  const std::vector<Case> cases{
      {"the highest value wins wherever it lies",
       [&](WorldTurnSim& s) {
         obj(s, 1, 0, "PICKUP_RES");
         obj(s, -1, -1, "PICKUP_CHEST");
       },
       5.0, {4, 2}, 3.6},
      {"a tie goes to the first neighbour in order",
       [&](WorldTurnSim& s) {
         // The shrine below is laid first, yet the one to the left wins: the order is that of the
         // neighbours scanned, not of placement.
         obj(s, 0, 1, "PICKUP_SHRINE");
         obj(s, -1, 0, "PICKUP_SHRINE");
       },
       5.0, {4, 3}, 4.0},
      {"guarded pickups, a used station and an own tower are no freebies",
       [&](WorldTurnSim& s) {
         MapObject& c = obj(s, 1, 0, "PICKUP_CHEST");
         c.cleared = false;
         c.guard_army = guard_of(3);
         obj(s, -1, 0, "CHARGE_STATION").used_week = s.current_week();
         obj(s, 0, 1, "WATCHTOWER").owner_id = 1;
         obj(s, 0, -1, "PICKUP_RES");
       },
       5.0, {5, 2}, 4.0},
      {"a mill beats a station and a shrine",
       [&](WorldTurnSim& s) {
         obj(s, 1, 0, "PICKUP_SHRINE");
         obj(s, -1, 0, "CHARGE_STATION");
         obj(s, 0, 1, "COMPUTE_MILL");
       },
       5.0, {5, 4}, 4.0},
      {"an unused station lends its bonus", [&](WorldTurnSim& s) { obj(s, 1, 0, "CHARGE_STATION"); }, 5.0, {6, 3}, 8.0},
      {"a diagonal past an obstacle corner is skipped",
       [&](WorldTurnSim& s) {
         obj(s, 1, 1, "PICKUP_CHEST");
         // Tiles are stored row by row on a map 14 wide, so this is column 6, row 3. It touches
         // the diagonal from (5, 3) to (6, 4), and one blocked corner is enough to rule that step
         // out.
         s.map_tiles[3 * 14 + 6] = WorldGrid::TILE_OBSTACLE;
       },
       5.0, {5, 3}, 5.0},
      {"a step dearer than the points is skipped",
       [&](WorldTurnSim& s) {
         // The chest is worth more but costs 1.4 of 1.2 points, so the choice falls to the cheaper
         // resource and 0.2 is left.
         obj(s, 1, 1, "PICKUP_CHEST");
         obj(s, 1, 0, "PICKUP_RES");
       },
       1.2, {6, 3}, 0.2},
      {"another hero's cell and the sanctum cell are skipped",
       [&](WorldTurnSim& s) {
         obj(s, 1, 0, "PICKUP_CHEST");
         place_hero(s, 0, Cell{6, 3});
         obj(s, -1, 0, "SANCTUM");
         obj(s, -1, 1, "PICKUP_RES");
       },
       5.0, {4, 4}, 3.6},
  };
  for (const Case& c : cases) {
    WorldTurnSim sim = tiny_campaign(14, 6, 2);
    sim.data = &campaign_data();
    sim.game_day = 3;
    place_hero(sim, 1, Cell{5, 3});
    place_hero(sim, 0, Cell{1, 1});
    sim.players[1]["hero_army"] = ojson::array({stack("FS_T1_BASE", 20)});
    // The row's layout runs after the heroes are placed, because the last row moves the human's
    // hero onto the chest.
    c.lay(sim);
    const double left = sim._ai_try_adjacent_freebie(1, c.points);
    EXPECT_EQ(sim.get_hero_cell(1), c.to) << c.what;
    EXPECT_NEAR(left, c.left, 1e-9) << c.what;
  }
}

}  // namespace
}  // namespace qdr
