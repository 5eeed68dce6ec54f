#include <gtest/gtest.h>

#include "movement_fixture.h"

namespace qdr {
namespace {

using test::line;
using test::place_hero;
using test::put;
using test::put_guard;
using test::tiny_campaign;

TEST(WorldTurnSimWalk, PointsRunOutWithoutAnEncounter) {
  WorldTurnSim sim = tiny_campaign();
  place_hero(sim, 0, Cell{1, 4}, 0.994);
  // The first step costs more than the points left: nothing moves, the points are snapped.
  MoveResult res = sim.move_hero_along_path(0, line(Cell{1, 4}, Cell{4, 4}));
  EXPECT_EQ(res.moved, 0);
  EXPECT_EQ(res.stopped_at, (Cell{1, 4}));
  EXPECT_DOUBLE_EQ(sim.hero_mp(0), 0.99);
  EXPECT_DOUBLE_EQ(read_real(sim.players[0], "hero_mp", -1), 0.99);
  // 0.999 left is enough for a 1.0 step.
  place_hero(sim, 0, Cell{1, 4}, 1.999);
  res = sim.move_hero_along_path(0, line(Cell{1, 4}, Cell{3, 4}));
  EXPECT_EQ(res.moved, 2);
  EXPECT_DOUBLE_EQ(sim.hero_mp(0), 0.0);
  // Out of points in front of a guard's zone: the walk ends without meeting it.
  put_guard(sim, Cell{5, 4});
  place_hero(sim, 0, Cell{1, 4}, 1.99);
  res = sim.move_hero_along_path(0, line(Cell{1, 4}, Cell{4, 4}));
  EXPECT_EQ(res.moved, 1);
  EXPECT_EQ(res.stopped_at, (Cell{2, 4}));
  EXPECT_EQ(res.encounter_key, "");
  EXPECT_DOUBLE_EQ(sim.hero_mp(0), 0.99);
  sim.map_objects.clear();
  // An empty path and an invalid player change nothing.
  EXPECT_EQ(sim.move_hero_along_path(0, {}).moved, 0);
  EXPECT_EQ(sim.move_hero_along_path(9, line(Cell{0, 0}, Cell{2, 0})).stopped_at, (Cell{0, 0}));
  // A broken path ends where it stops being a walk.
  place_hero(sim, 0, Cell{1, 1}, 12.0);
  res = sim.move_hero_along_path(0, {Cell{2, 1}, Cell{4, 1}, Cell{5, 1}});
  EXPECT_EQ(res.moved, 1);
  res = sim.move_hero_along_path(0, {Cell{2, 0}, Cell{2, -1}});
  EXPECT_EQ(res.moved, 1);
  EXPECT_EQ(sim.get_hero_cell(0), (Cell{2, 0}));
}

TEST(WorldTurnSimWalk, TownsChestsAndPickups) {
  WorldTurnSim sim = tiny_campaign();
  place_hero(sim, 0, Cell{1, 1});
  MapObject& town = put(sim, Cell{3, 1}, "CASTLE");
  town.owner_id = 0;
  // Through an own town: no town screen.
  MoveResult res = sim.move_hero_along_path(0, line(Cell{1, 1}, Cell{5, 1}));
  EXPECT_FALSE(res.opened_town);
  EXPECT_EQ(res.moved, 4);
  // Ending on it opens it.
  res = sim.move_hero_along_path(0, line(Cell{5, 1}, Cell{3, 1}));
  EXPECT_TRUE(res.opened_town);
  EXPECT_EQ(res.stopped_at, (Cell{3, 1}));
  // A foreign town stops the walk in front of it.
  town.owner_id = 1;
  place_hero(sim, 0, Cell{1, 1});
  res = sim.move_hero_along_path(0, line(Cell{1, 1}, Cell{5, 1}));
  EXPECT_EQ(res.encounter_key, "3,1");
  EXPECT_EQ(res.stopped_at, (Cell{2, 1}));
  sim.map_objects.clear();

  // Resource pickups: the default amount, rare codes, and the last one reported.
  MapObject& cap = put(sim, Cell{2, 3}, "PICKUP_RES");
  cap.res_type = "CAP";
  MapObject& pwr = put(sim, Cell{3, 3}, "PICKUP_RES");
  pwr.res_type = "PWR";
  pwr.amount = 3;
  MapObject& dat = put(sim, Cell{4, 3}, "PICKUP_RES");
  dat.res_type = "DAT";
  dat.amount = 2;
  MapObject& shrine = put(sim, Cell{5, 3}, "PICKUP_SHRINE");
  shrine.stat = "def";
  place_hero(sim, 0, Cell{1, 3});
  res = sim.move_hero_along_path(0, line(Cell{1, 3}, Cell{4, 3}));
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 5750);
  EXPECT_EQ(read_int(sim.players[0], "pwr", 0), 3);
  EXPECT_EQ(sim.players[0]["rare"]["DAT"], 2);
  EXPECT_EQ(res.pickup_msg, "+2 DAT");
  EXPECT_EQ(res.pickup_res_type, "DAT");
  EXPECT_EQ(res.pickup_res_amt, 2);
  EXPECT_FALSE(sim.map_objects.contains("3,3"));
  res = sim.move_hero_along_path(0, {Cell{5, 3}});
  EXPECT_EQ(res.pickup_msg, "+1 DEF");
  EXPECT_FALSE(res.pickup_res_type.has_value());
  EXPECT_EQ(sim.players[0]["hero_bonus_stats"]["def"], 1);
  EXPECT_FALSE(res.to_json().contains("pickup_res_amt"));

  // A guarded pickup is an encounter; a chest stops the human on it and stays for the dialog.
  MapObject& guarded = put(sim, Cell{6, 3}, "PICKUP_RES");
  guarded.guard_army = test::guard_of(2);
  res = sim.move_hero_along_path(0, {Cell{6, 3}});
  EXPECT_EQ(res.encounter_key, "6,3");
  EXPECT_EQ(res.moved, 0);
  sim.map_objects.erase("6,3");
  put(sim, Cell{7, 3}, "PICKUP_CHEST");
  place_hero(sim, 0, Cell{5, 3});
  res = sim.move_hero_along_path(0, line(Cell{5, 3}, Cell{9, 3}));
  EXPECT_EQ(res.chest_key, "7,3");
  EXPECT_EQ(res.stopped_at, (Cell{7, 3}));
  EXPECT_TRUE(sim.map_objects.contains("7,3"));
  // A rival takes the chest's CAP at once.
  put(sim, Cell{7, 6}, "PICKUP_CHEST").reward_cap = 900;
  place_hero(sim, 1, Cell{5, 6});
  res = sim.move_hero_along_path(1, line(Cell{5, 6}, Cell{9, 6}));
  EXPECT_EQ(res.chest_key, "");
  EXPECT_EQ(res.stopped_at, (Cell{7, 6}));
  EXPECT_EQ(read_int(sim.players[1], "cap", 0), 5900);
  EXPECT_FALSE(sim.map_objects.contains("7,6"));
}

TEST(WorldTurnSimWalk, ChargeStationsTowersMillsMines) {
  WorldTurnSim sim = tiny_campaign(16, 8);
  MapObject& station = put(sim, Cell{2, 1}, "CHARGE_STATION");
  station.cleared = true;
  place_hero(sim, 0, Cell{1, 1}, 1.0);
  // The bonus taken mid-walk lets the walk go past the daily limit's reach.
  MoveResult res = sim.move_hero_along_path(0, line(Cell{1, 1}, Cell{10, 1}));
  EXPECT_EQ(res.moved, 5);
  EXPECT_EQ(res.pickup_msg, "+4 MP");
  EXPECT_EQ(sim.map_objects.at(Cell{2, 1})->used_week, 1);
  place_hero(sim, 0, Cell{1, 1}, 13.0);
  sim.move_hero_along_path(0, {Cell{2, 1}});
  EXPECT_DOUBLE_EQ(sim.hero_mp(0), 12.0);  // used this week: nothing
  sim.game_day = 8;
  place_hero(sim, 0, Cell{1, 1}, 12.0);
  res = sim.move_hero_along_path(0, {Cell{2, 1}});
  EXPECT_DOUBLE_EQ(sim.hero_mp(0), 15.0);  // above the daily limit
  EXPECT_EQ(res.pickup_msg, "+4 MP");

  // Watchtower: owned on every visit, reveals its disc for the human.
  sim.fog_revealed = ojson::object();
  MapObject& tower = put(sim, Cell{3, 4}, "WATCHTOWER");
  tower.cleared = true;
  tower.vision_radius = 2;
  tower.owner_id = 1;
  place_hero(sim, 0, Cell{2, 4});
  res = sim.move_hero_along_path(0, {Cell{3, 4}});
  EXPECT_EQ(res.pickup_msg, "WATCHTOWER");
  EXPECT_EQ(sim.map_objects.at(Cell{3, 4})->owner_id, 0);

  // Mill: taken over and paid once a week; (seed + 17w + 7c + 13r) mod 4 picks the reward.
  sim.world_seed = 1;
  sim.game_day = 8;  // week 2
  MapObject& mill = put(sim, Cell{6, 4}, "COMPUTE_MILL");
  mill.cleared = true;
  mill.owner_id = -1;
  // roll = (1 + 34 + 42 + 52) mod 4 = 1: +3 PWR.
  place_hero(sim, 0, Cell{5, 4});
  const int64_t pwr = read_int(sim.players[0], "pwr", 0);
  res = sim.move_hero_along_path(0, {Cell{6, 4}});
  EXPECT_EQ(res.pickup_msg, "+3 PWR");
  EXPECT_EQ(read_int(sim.players[0], "pwr", 0), pwr + 3);
  EXPECT_EQ(sim.map_objects.at(Cell{6, 4})->used_week, 2);
  place_hero(sim, 0, Cell{0, 7});
  place_hero(sim, 1, Cell{5, 4});
  res = sim.move_hero_along_path(1, {Cell{6, 4}});
  EXPECT_EQ(res.pickup_msg, "COMPUTE_MILL");  // taken over, already paid this week
  EXPECT_EQ(sim.map_objects.at(Cell{6, 4})->owner_id, 1);
  // roll 3 pays 2 of the rare at (seed + w) mod 3.
  MapObject rare_mill = *sim.map_objects.at(Cell{6, 4});
  rare_mill.pos = Cell{0, 2};
  sim.world_seed = 3;  // (3 + 34 + 0 + 26) mod 4 = 3; the rare at (3 + 2) mod 3 = 2
  EXPECT_EQ(sim._grant_compute_mill_reward(0, rare_mill), "+2 RAR");
  EXPECT_EQ(sim.players[0]["rare"]["RAR"], 2);
  sim.world_seed = -5;  // negative seeds still give a remainder in 0..3
  rare_mill.pos = Cell{0, 0};
  EXPECT_EQ(sim._grant_compute_mill_reward(0, rare_mill), "+3 PWR");  // 29 mod 4 = 1

  // Mines: a rival's cleared mine is taken over; an uncleared one stops the walk in front of it.
  MapObject& mine = put(sim, Cell{10, 6}, "MINE");
  mine.cleared = true;
  mine.owner_id = 1;
  mine.res_type = "STL";
  MapObject& wild = put(sim, Cell{12, 6}, "MINE");
  wild.cleared = false;
  wild.guard_army = test::guard_of(4);
  place_hero(sim, 0, Cell{9, 6});
  res = sim.move_hero_along_path(0, line(Cell{9, 6}, Cell{13, 6}));
  EXPECT_EQ(res.captured_mine, "STL");
  EXPECT_EQ(sim.map_objects.at(Cell{10, 6})->owner_id, 0);
  EXPECT_EQ(res.encounter_key, "12,6");
  EXPECT_EQ(res.stopped_at, (Cell{11, 6}));
}

TEST(WorldTurnSimWalk, SanctumPassesOrIsDefended) {
  WorldTurnSim sim = tiny_campaign(12, 8, 3);
  MapObject& s = put(sim, Cell{6, 4}, "SANCTUM");
  s.cleared = true;
  s.owner_id = 1;
  sim.sanctum_owner_id = 1;
  place_hero(sim, 1, Cell{10, 7});
  place_hero(sim, 0, Cell{4, 4});
  // The holder is away: the sanctum passes without a battle.
  MoveResult res = sim.move_hero_along_path(0, line(Cell{4, 4}, Cell{7, 4}));
  EXPECT_EQ(res.encounter_sanctum_pid, -1);
  EXPECT_EQ(res.moved, 3);
  EXPECT_EQ(sim.sanctum_owner_id, 0);
  EXPECT_EQ(sim.map_objects.at(Cell{6, 4})->owner_id, 0);
  // The holder garrisons it with an army: the walk stops in front.
  sim.sanctum_owner_id = 1;
  place_hero(sim, 1, Cell{6, 4});
  EXPECT_EQ(sim.get_sanctum_garrison_pid(), 1);
  place_hero(sim, 2, Cell{4, 4});
  res = sim.move_hero_along_path(2, line(Cell{4, 4}, Cell{7, 4}));
  EXPECT_EQ(res.encounter_sanctum_pid, 1);
  EXPECT_EQ(res.encounter_hero_pid, -1);
  EXPECT_EQ(res.stopped_at, (Cell{5, 4}));
  // Without an army, or away from the cell, the holder is no garrison.
  sim.players[1]["hero_army"] = ojson::array();
  EXPECT_EQ(sim.get_sanctum_garrison_pid(), -1);
  sim.players[1]["hero_army"] = ojson::array({ojson{{"unit_id", "FS_T1_BASE"}, {"count", 1}}});
  place_hero(sim, 1, Cell{6, 5});
  EXPECT_EQ(sim.get_sanctum_garrison_pid(), -1);
}

}  // namespace
}  // namespace qdr
