/*
 * Exercises fortified battles: walls, gate and tower by fort level, the tower's shots, the drone
 * strike, attacks on obstacles, sanctum barriers and the tally of survivors. Defences are added
 * after setup_battle, because they are placed around the stacks and rocks that are already on the
 * board. The tower's first shot then falls either inside add_castle_defenses or, when a side
 * deploys first, inside finish_tactics_phase, and later ones at the start of a round. Many tests
 * skip turns until the next round or write stack fields directly to reach the position they need.
 */
#include <gtest/gtest.h>

#include "battle_test_util.h"

namespace qdr {
namespace {

using test::army;
using test::hero;

class BattleSiege : public ::testing::Test {
 protected:
  void SetUp() override {
    L.unit("U_A", {});
    L.unit("U_BIG", {.hp = 100});
    L.unit("U_ARCH", {.hp = 10, .dmg_max = 4, .ranged = true});
  }
  // A null army means the default one for that side, while an empty array would really leave the
  // side without stacks. The default attackers put 1000 hit points in stack 0, which makes it the
  // tower's target.
  void siege(int64_t fort, ojson ha = hero(), ojson atk = ojson(), ojson def = ojson()) {
    if (atk.is_null()) atk = army({{"U_BIG", 10}, {"U_A", 3}});
    if (def.is_null()) def = army({{"U_A", 2}, {"U_ARCH", 3}});
    sim.setup_battle(L.data, 11, ha, atk, hero(), def);
    sim.add_castle_defenses(fort);
  }
  test::Loader L;
  HexCombatSim sim;
};

TEST_F(BattleSiege, WallGateAndTowerByFortLevel) {
  siege(1);
  EXPECT_TRUE(sim.siege_mode);
  EXPECT_TRUE(sim.siege_drone_ready);
  // The wall fills column 7 from row 0 to row 6, with the gate in row 3, which makes seven pieces.
  // Level 1 has no tower, and the cell (-1,-1) stands for that.
  ASSERT_EQ(sim.obstacles.size(), 7u);
  EXPECT_EQ(sim.obstacles.find(Cell{7, 0})->hp, 220);
  EXPECT_EQ(*sim.obstacles.find(Cell{7, 0})->siege_art, "wall");
  EXPECT_EQ(sim.obstacles.find(Cell{7, 3})->hp, 150);
  EXPECT_EQ(*sim.obstacles.find(Cell{7, 3})->siege_art, "gate");
  EXPECT_EQ(sim.obstacles.find(Cell{7, 3})->turns_left, -1);
  EXPECT_EQ(sim.siege_tower_cell, (Cell{-1, -1}));
  EXPECT_FALSE(sim.is_siege_tower_active());
  siege(3);
  // From level 1 to level 3 a wall piece gains 40 hit points, the gate 20.
  EXPECT_EQ(sim.obstacles.find(Cell{7, 6})->hp, 260);
  EXPECT_EQ(sim.obstacles.find(Cell{7, 3})->hp, 170);
  EXPECT_EQ(sim.siege_tower_cell, (Cell{8, 0}));
  const BattleObstacle* tower = sim.obstacles.find(Cell{8, 0});
  ASSERT_NE(tower, nullptr);
  EXPECT_EQ(tower->hp, 160);
  EXPECT_TRUE(tower->is_tower);
  // The text is compared as a whole, so the order of the JSON keys and the presence of the siege
  // fields are part of the contract.
  EXPECT_EQ(dump_json(obstacle_to_json(*tower)),
            "{\"hp\":160,\"turns_left\":-1,\"destructible\":true,\"max_hp\":160,\"siege_art\":\"tower\",\"is_tower\":true}");
}

TEST_F(BattleSiege, WallSkipsHeldCellsAndTowerTakesNextFreeCell) {
  sim.setup_battle(L.data, 11, hero(), army({{"U_A", 1}}), hero(), army({{"U_A", 1}}), {{8, 0}, {7, 5}});
  // The defender is moved into the wall's column before the defences go up, so its cell must stay
  // free of wall. The rock in (7,5) is kept, and the one in (8,0) pushes the tower on to (9,0).
  sim.stacks[1].pos = Cell{7, 2};
  sim.add_castle_defenses(2);
  EXPECT_FALSE(sim.obstacles.find(Cell{7, 2}));
  EXPECT_EQ(sim.obstacles.find(Cell{7, 5})->hp, 9999);
  EXPECT_EQ(sim.siege_tower_cell, (Cell{9, 0}));
}

TEST_F(BattleSiege, TowerDamageClamps) {
  struct Case {
    int64_t hp, dmg;
  };
  // The values fit 6.5 percent of the hit points, rounded to nearest and held within 25 to 90: 392
  // gives 25.48, so 25, while 393 gives 25.545, so 26. 1377 gives 89.505 and just reaches 90.
  for (Case c : {Case{1000, 65}, Case{100, 25}, Case{2000, 90}, Case{392, 25}, Case{393, 26}, Case{1377, 90}})
    EXPECT_EQ(HexCombatSim::tower_damage_for_stack_hp(c.hp), c.dmg) << c.hp;
}

TEST_F(BattleSiege, TowerShootsOncePerRoundAtTheSturdiest) {
  siege(2);
  // The first shot was already fired while the defences were being added, so its damage is visible
  // without a turn being played.
  EXPECT_EQ(sim.siege_tower_dmg, 65);
  EXPECT_EQ(sim.siege_tower_fired_round, 1);
  EXPECT_EQ(HexCombatSim::_stack_total_hp(sim.stacks[0]), 1000 - 65);
  EXPECT_EQ(sim.action_log.back(), "R1:TOWER:8,0->0:DMG=65");
  EXPECT_EQ(sim.last_combat_events.back().type, "TOWER_SHOT");
  // A second call in the same round does nothing, because siege_tower_fired_round already equals
  // the current round.
  sim._fire_siege_tower_if_active();
  EXPECT_EQ(HexCombatSim::_stack_total_hp(sim.stacks[0]), 1000 - 65);
  while (sim.round_num < 2) ASSERT_TRUE(sim.act_skip());
  // The damage is kept from when the tower was built. Working it out again from the remaining 935
  // hit points would give 61, not another 65.
  EXPECT_EQ(HexCombatSim::_stack_total_hp(sim.stacks[0]), 1000 - 130);
  EXPECT_EQ(sim.siege_tower_fired_round, 2);
  // Equal hit points: the first stack in array order.
  siege(2, hero(), army({{"U_A", 5}, {"U_A", 5}}));
  EXPECT_EQ(sim.action_log.back(), "R1:TOWER:8,0->0:DMG=25");
}

TEST_F(BattleSiege, TowerWaitsForTheEndOfDeployment) {
  ojson tac = hero({{"skills", {{"SK_TACTICS", 1}}}});
  siege(2, tac);
  EXPECT_TRUE(sim.tactics_phase);
  // During deployment the tower is in place but holds its fire. Round 0 means it has not shot yet.
  EXPECT_EQ(sim.siege_tower_fired_round, 0);
  sim.finish_tactics_phase();
  EXPECT_EQ(sim.siege_tower_fired_round, 1);
}

TEST_F(BattleSiege, BrokenTowerStopsAndIsNotRearmedByARock) {
  siege(2);
  // 500 is more than the tower has left, so the piece is removed and the cell is remembered as
  // rubble of its own kind.
  sim._damage_obstacle(Cell{8, 0}, 500);
  EXPECT_FALSE(sim.obstacles.has(Cell{8, 0}));
  EXPECT_EQ(*sim.siege_rubble.find(Cell{8, 0}), "tower_destroyed");
  BattleObstacle rock;
  rock.hp = 150;
  rock.turns_left = 3;
  rock.destructible = true;
  // The rock stands in siege_tower_cell but is not marked as a tower. An obstacle in that cell
  // must not be enough to make the tower shoot again.
  sim.obstacles.set(Cell{8, 0}, rock);
  EXPECT_FALSE(sim.is_siege_tower_active());
  while (sim.round_num < 2) ASSERT_TRUE(sim.act_skip());
  EXPECT_EQ(sim.siege_tower_fired_round, 1);
}

TEST_F(BattleSiege, TowerStopsWhenDefendersAreDeadAndItsKillEndsTheBattle) {
  siege(2);
  // Setting alive by hand skips the check for the end of the battle, so the tower's own condition
  // is tested alone: it needs a living defender.
  for (auto& s : sim.stacks)
    if (s.side == 1) s.alive = false;
  EXPECT_FALSE(sim.is_siege_tower_active());

  // The round-start shot destroys the attacker's last stack: nobody becomes active.
  siege(2, hero(), army({{"U_A", 3}}));
  ASSERT_FALSE(sim.finished);
  // Three units have 30 hit points and the first shot takes 25. The 5 that are left cannot survive
  // the shot at the start of round 2.
  sim.stacks[0].count = 1;
  sim.stacks[0].top_hp = 5;
  while (!sim.finished) ASSERT_TRUE(sim.act_skip());
  EXPECT_EQ(sim.winner_side, 1);
  EXPECT_EQ(sim.active_stack_idx, -1);
}

TEST_F(BattleSiege, DroneStrike) {
  struct Case {
    int64_t level;
    bool sub;
    int64_t dmg;
  };
  // The base of 80 grows by 15 percent per artillery level up to level 3, and the sub-skill
  // multiplies by 1.5: level 2 with it gives 80 x 1.3 x 1.5 = 156. Level 9 counts as 3.
  for (Case c : {Case{0, false, 80}, Case{1, false, 92}, Case{3, false, 116}, Case{0, true, 120}, Case{2, true, 156},
                 Case{3, true, 174}, Case{9, false, 116}}) {
    ojson h = hero({{"skills", {{"SK_ARTILLERY", c.level}}}});
    if (c.sub) h["sub_skills"] = ojson::array({"SUB_ART_WALL_BREAK"});
    siege(1, h);
    EXPECT_EQ(sim.get_siege_drone_damage(), c.dmg);
  }
  siege(1);
  EXPECT_FALSE(sim.act_siege_drone_strike(Cell{3, 3}));  // no obstacle
  ASSERT_TRUE(sim.act_siege_drone_strike(Cell{7, 3}));
  EXPECT_EQ(sim.obstacles.find(Cell{7, 3})->hp, 70);
  EXPECT_EQ(sim.action_log.back(), "R1:DRONE:7,3:DMG=80");
  EXPECT_EQ(sim.last_combat_events.back().from, (Cell{0, 1}));
  // The drone strikes once per round. The next strike in round 2 meets a gate with 70 hit points
  // and breaks it.
  EXPECT_FALSE(sim.act_siege_drone_strike(Cell{7, 3}));
  while (sim.round_num < 2) ASSERT_TRUE(sim.act_skip());
  ASSERT_TRUE(sim.act_siege_drone_strike(Cell{7, 3}));
  EXPECT_FALSE(sim.obstacles.has(Cell{7, 3}));
  EXPECT_EQ(*sim.siege_rubble.find(Cell{7, 3}), "rubble");

  // Not a siege, or a fixed rock: refused.
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}}), hero(), army({{"U_A", 1}}), {{5, 5}});
  EXPECT_FALSE(sim.act_siege_drone_strike(Cell{5, 5}));
  // Now siege mode is on, so this refusal can only come from the rock being indestructible.
  sim.add_castle_defenses(1);
  EXPECT_FALSE(sim.act_siege_drone_strike(Cell{5, 5}));
}

TEST_F(BattleSiege, ObstacleDamageAndAttack) {
  L.unit("U_SMALLHIT", {.hp = 10, .dmg_max = 4});
  siege(1, hero(), army({{"U_SMALLHIT", 3}}), army({{"U_ARCH", 3}, {"U_A", 1}}));
  ASSERT_EQ(sim.get_active_stack()->side, 0);
  EXPECT_EQ(sim.preview_obstacle_damage(Cell{7, 0}), 0);  // too far for a walker
  sim.stacks[0].pos = Cell{6, 0};
  // The preview equals the damage of the real attack that follows: 220 - 15 = 205.
  EXPECT_EQ(sim.preview_obstacle_damage(Cell{7, 0}), 15);
  EXPECT_EQ(sim.preview_obstacle_damage(Cell{5, 5}), 0);  // nothing there
  ASSERT_TRUE(sim.act_attack_obstacle(Cell{7, 0}));
  EXPECT_EQ(sim.obstacles.find(Cell{7, 0})->hp, 205);
  EXPECT_EQ(sim.action_log.back(), "R1:OBS_ATK:0->7,0:DMG=15");
  EXPECT_EQ(sim.last_combat_events.back().type, "OBS_HIT");
  // A defender may not break its own walls, but may break other obstacles.
  ASSERT_EQ(sim.get_active_stack()->side, 1);
  // The archer shoots from a distance, so range is not the reason for the 0 on the next line; the
  // wall belongs to its own side.
  EXPECT_TRUE(sim.get_active_stack()->ranged);
  EXPECT_EQ(sim.preview_obstacle_damage(Cell{7, 1}), 0);
  BattleObstacle rock;
  rock.hp = 100;
  rock.turns_left = 3;
  rock.destructible = true;
  sim.obstacles.set(Cell{2, 2}, rock);
  EXPECT_EQ(sim.preview_obstacle_damage(Cell{2, 2}), 15);
  ojson wb = hero({{"sub_skills", {"SUB_ART_WALL_BREAK"}}});
  siege(1, wb, army({{"U_SMALLHIT", 3}}));
  sim.stacks[0].pos = Cell{6, 0};
  // The sub-skill raises 15 by half to 22.5, which rounds up to 23.
  EXPECT_EQ(sim.preview_obstacle_damage(Cell{7, 0}), 23);
}

TEST_F(BattleSiege, BrokenWallFreesItsCell) {
  siege(1, hero(), army({{"U_A", 1}}));
  sim.stacks[0].pos = Cell{6, 2};
  // 220 is exactly the wall's hit points at level 1, so damage equal to what is left already
  // breaks it. The move must then cross (7,2), the only gap in the column.
  sim._damage_obstacle(Cell{7, 2}, 220);
  EXPECT_EQ(*sim.siege_rubble.find(Cell{7, 2}), "rubble");
  ASSERT_TRUE(sim.act_move(Cell{8, 2}));
}

TEST_F(BattleSiege, SanctumBarriers) {
  sim.setup_battle(L.data, 1, hero(), army({{"U_ARCH", 1}}), hero(), army({{"U_ARCH", 1}}), {{7, 4}});
  // The argument is the side to protect: 1 puts barriers in column 7 and 0 in column 3. An
  // occupied cell keeps its rock, and siege mode stays off.
  sim.add_sanctum_defenses(1);
  EXPECT_FALSE(sim.siege_mode);
  EXPECT_EQ(*sim.obstacles.find(Cell{7, 2})->siege_art, "sanctum_barrier");
  EXPECT_EQ(sim.obstacles.find(Cell{7, 3})->max_hp, 160);
  EXPECT_EQ(sim.obstacles.find(Cell{7, 4})->hp, 9999);
  sim.add_sanctum_defenses(0);
  EXPECT_TRUE(sim.obstacles.has(Cell{3, 3}));
  sim._damage_obstacle(Cell{3, 3}, 160);
  EXPECT_EQ(*sim.siege_rubble.find(Cell{3, 3}), "sanctum_broken");
}

TEST_F(BattleSiege, AcrossBoardLayout) {
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}, {"U_A", 1}, {"U_A", 1}}), hero(), army({{"U_A", 1}}));
  sim.add_castle_defenses(2, true);
  EXPECT_TRUE(sim.horizontal_siege);
  // In this layout attackers line up in row 5, the first in the middle and the next ones to its
  // left and right. The wall crosses all eleven columns of row 3, and the tower makes twelve
  // obstacles.
  EXPECT_EQ(sim.stacks[0].pos, (Cell{5, 5}));
  EXPECT_EQ(sim.stacks[1].pos, (Cell{3, 5}));
  EXPECT_EQ(sim.stacks[2].pos, (Cell{7, 5}));
  EXPECT_EQ(sim.stacks[3].pos, (Cell{5, 1}));
  EXPECT_EQ(*sim.obstacles.find(Cell{5, 3})->siege_art, "gate");
  EXPECT_EQ(sim.obstacles.size(), 12u);
  EXPECT_EQ(sim.siege_tower_cell, (Cell{8, 1}));
}

TEST_F(BattleSiege, SurvivorsAndLossSummary) {
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 4}, {"U_BIG", 2}, {"U_A", 3}}), hero(), army({{"U_A", 1}}));
  sim._apply_damage(2, 1000);
  sim.stacks[0].count = 1;
  // The clone copies a living stack of two. If it were counted, U_BIG would show four survivors
  // out of two.
  BattleStack clone = sim.stacks[1];
  clone.idx = static_cast<int>(sim.stacks.size());
  clone.is_clone = true;
  sim.stacks.push_back(clone);
  auto surv = sim.get_surviving_army(0);
  ASSERT_EQ(surv.size(), 2u);
  EXPECT_EQ(surv[0].unit_id, "U_A");
  EXPECT_EQ(surv[0].count, 1);
  EXPECT_EQ(surv[1].unit_id, "U_BIG");
  auto loss = sim.get_unit_loss_summary(0);
  ASSERT_EQ(loss.size(), 2u);
  EXPECT_EQ(loss[0].first, "U_A");
  // Losses are merged per unit id: 4 + 3 started, and only one unit of the first stack is left.
  EXPECT_EQ(loss[0].second.initial, 7);
  EXPECT_EQ(loss[0].second.survived, 1);
  EXPECT_EQ(loss[1].second.initial, 2);
  EXPECT_EQ(dump_json(unit_loss_summary_to_json(loss)),
            "{\"U_A\":{\"initial\":7,\"survived\":1},\"U_BIG\":{\"initial\":2,\"survived\":2}}");
  EXPECT_TRUE(sim.get_surviving_army(5).empty());
}

}  // namespace
}  // namespace qdr

namespace qdr {
namespace {

TEST(BattleDeaths, DeadCloneLeavesNoDeathRecord) {
  test::Loader L;
  L.unit("U_A", {});
  HexCombatSim sim;
  sim.setup_battle(L.data, 1, test::hero(), test::army({{"U_A", 4}}), test::hero(), test::army({{"U_A", 1}}));
  BattleStack clone = sim.stacks[0];
  // The index must be set to the place the clone is about to take, since _apply_damage looks
  // stacks up by it.
  clone.idx = static_cast<int>(sim.stacks.size());
  clone.is_clone = true;
  clone.max_hp = 1;
  clone.top_hp = 1;
  clone.pos = Cell{1, 0};
  sim.stacks.push_back(clone);
  sim._apply_damage(clone.idx, 100);
  EXPECT_FALSE(sim.stacks[static_cast<size_t>(clone.idx)].alive);
  EXPECT_TRUE(sim.dead_units_log[0].empty());
  EXPECT_EQ(sim.last_combat_events.back().type, "DEFEAT");
  sim._apply_damage(0, 100);
  EXPECT_EQ(sim.dead_units_log[0].size(), 1u);
}

// The shots outside a round start (castle defences added, deployment finished) may fell the stack
// whose turn it is or end the battle; a dead stack never keeps the turn.
TEST(BattleSiegeShot, OutOfRoundShotNeverLeavesADeadStackActive) {
  test::Loader L;
  // The fast stack acts first and, with 20 hit points against 10, is also the tower's target. The
  // defender's default initiative lies between 9 and 1, so it is next in line.
  L.unit("U_FAST", {.initiative = 9});
  L.unit("U_SLOW", {.initiative = 1});
  L.unit("U_D", {});
  const ojson tac = hero({{"skills", {{"SK_TACTICS", 1}}}});
  for (bool deploy : {false, true}) {
    SCOPED_TRACE(deploy);
    HexCombatSim sim;
    sim.setup_battle(L.data, 3, deploy ? tac : hero(), army({{"U_FAST", 2}, {"U_SLOW", 1}}), hero(),
                     army({{"U_D", 1}}));
    ASSERT_EQ(sim.active_stack_idx, 0);
    // Without deployment the shot falls here; with it, only in finish_tactics_phase. Both paths
    // must hand over the turn in the same way.
    sim.add_castle_defenses(2);
    if (deploy) sim.finish_tactics_phase();
    ASSERT_FALSE(sim.stacks[0].alive);  // 25 from the tower on 20 hit points
    ASSERT_FALSE(sim.finished);
    EXPECT_EQ(sim.active_stack_idx, 2);  // the defender, before the slow stack
    EXPECT_EQ(sim.arena_next_side(), 1);
    // The defender gets an ordinary turn, not an extra or waited one.
    EXPECT_FALSE(sim.active_from_extra_or_wait);

    // A shot that ends the battle leaves nobody active.
    HexCombatSim end;
    // With the slow stack gone, the same shot kills the last attacker, so there is no one to pass
    // the turn to.
    end.setup_battle(L.data, 3, deploy ? tac : hero(), army({{"U_FAST", 2}}), hero(), army({{"U_D", 1}}));
    end.add_castle_defenses(2);
    if (deploy) end.finish_tactics_phase();
    EXPECT_TRUE(end.finished);
    EXPECT_EQ(end.winner_side, 1);
    EXPECT_EQ(end.active_stack_idx, -1);
    EXPECT_EQ(end.arena_next_side(), -1);
  }
}

}  // namespace
}  // namespace qdr
