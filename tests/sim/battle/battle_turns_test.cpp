/*
 * Steps HexCombatSim through turns and rounds and checks who acts next, what a round's end
 * changes, and how a battle ends. Most tests start a battle with setup_battle, advance it with
 * act_skip and read the public state directly. Stacks are numbered in army order, side 0 first and
 * then side 1, so the index literals depend on the size of the armies. Several tests overwrite
 * positions, hit points or queues between steps to reach a situation without playing up to it.
 */
#include <gtest/gtest.h>

#include "battle_test_util.h"

namespace qdr {
namespace {

using test::army;
using test::hero;

// GoogleTest builds a new fixture for each test, so units added to L and state left in sim do not
// reach the next one. U_FAST differs from the default U_A only in initiative, and U_BIG only in
// hit points.
class BattleTurns : public ::testing::Test {
 protected:
  void SetUp() override {
    L.unit("U_A", {});
    L.unit("U_FAST", {.initiative = 9});
    L.unit("U_BIG", {.hp = 100000});
  }
  test::Loader L;
  HexCombatSim sim;
};

TEST_F(BattleTurns, FullTiesAlternateBySideAndRound) {
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}}), hero(), army({{"U_A", 1}}));
  EXPECT_EQ(sim.active_stack_idx, 0);
  ASSERT_TRUE(sim.act_skip());
  EXPECT_EQ(sim.active_stack_idx, 1);
  ASSERT_TRUE(sim.act_skip());
  EXPECT_EQ(sim.round_num, 2);
  EXPECT_EQ(sim.active_stack_idx, 1);  // even round: side 1 first

  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}, {"U_A", 1}}), hero(), army({{"U_A", 1}, {"U_A", 1}}));
  // The active stack is already out of normal_queue, so it goes in front to show the whole order.
  // Stacks 0 and 1 are side 0, 2 and 3 are side 1: 0, 2, 1, 3 means that full ties go slot by
  // slot, side 0 first in round 1.
  std::vector<int> order{sim.active_stack_idx};
  order.insert(order.end(), sim.normal_queue.begin(), sim.normal_queue.end());
  EXPECT_EQ(order, (std::vector<int>{0, 2, 1, 3}));
}

TEST_F(BattleTurns, InitiativeThenSpeedThenSlot) {
  L.unit("U_QUICK", {.speed = 7});
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}, {"U_QUICK", 1}, {"U_FAST", 1}}), hero(),
                   army({{"U_A", 1}}));
  std::vector<int> order{sim.active_stack_idx};
  order.insert(order.end(), sim.normal_queue.begin(), sim.normal_queue.end());
  // Stack 2 leads with initiative 9. The rest tie at 5, so stack 1 is next with speed 7, and the
  // two plain stacks 0 and 3 fall back to the tie rule.
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0, 3}));
}

TEST_F(BattleTurns, WaitGoesLastAndOnlyOnce) {
  sim.setup_battle(L.data, 1, hero(), army({{"U_FAST", 1}, {"U_A", 1}}), hero(), army({{"U_A", 1}}));
  ASSERT_EQ(sim.active_stack_idx, 0);
  ASSERT_TRUE(sim.act_wait());
  EXPECT_EQ(sim.telemetry_waits[0], 1);
  EXPECT_EQ(sim.action_log.back(), "R1:WAIT:0");
  EXPECT_EQ(sim.active_stack_idx, 1);
  ASSERT_TRUE(sim.act_skip());
  // Stacks 1 and 2 use up the normal queue first; only then does the waiting stack come back, with
  // the flag that marks such a turn.
  ASSERT_TRUE(sim.act_skip());
  EXPECT_EQ(sim.active_stack_idx, 0);
  EXPECT_TRUE(sim.active_from_extra_or_wait);
  // A refused action must leave the state as it was, so the digest is compared across the second
  // wait.
  std::string before = sim.arena_state_digest();
  EXPECT_FALSE(sim.act_wait());
  EXPECT_EQ(sim.arena_state_digest(), before);
  ASSERT_TRUE(sim.act_skip());
  EXPECT_EQ(sim.round_num, 2);
  // The new round clears the mark, so the stack may wait again.
  EXPECT_FALSE(sim.stacks[0].waited_this_round);
}

TEST_F(BattleTurns, BlindedStackLosesItsTurn) {
  sim.setup_battle(L.data, 1, hero(), army({{"U_FAST", 1}, {"U_A", 1}}), hero(), army({{"U_A", 1}}));
  ASSERT_EQ(sim.active_stack_idx, 0);
  ASSERT_TRUE(sim.act_skip());  // stack 1 is active now; blind the next one in the queue
  ASSERT_EQ(sim.normal_queue.front(), 2);
  sim.stacks[2].statuses.set("BLIND", 1);
  // BLIND runs out with the lost turn. HASTE is there to count the ticks: one leaves 2, a second
  // would leave 1.
  sim.stacks[2].statuses.set("HASTE", 3);
  ASSERT_TRUE(sim.act_skip());
  // Stack 2's turn was lost: round 2 began, its statuses ticked once.
  EXPECT_EQ(sim.round_num, 2);
  EXPECT_FALSE(sim.stacks[2].has_status("BLIND"));
  EXPECT_EQ(*sim.stacks[2].statuses.find("HASTE"), 2);
}

TEST_F(BattleTurns, ExtraQueueFirstAndDroppedWhenIncapacitated) {
  sim.setup_battle(L.data, 1, hero(), army({{"U_FAST", 1}, {"U_A", 1}}), hero(), army({{"U_A", 1}}));
  // Stack 2 still has its normal turn as well, so it becomes active twice in this test: now, ahead
  // of stack 1, and at the end from the normal queue with the flag off.
  sim.extra_queue.push_back(2);
  ASSERT_TRUE(sim.act_skip());
  EXPECT_EQ(sim.active_stack_idx, 2);
  EXPECT_TRUE(sim.active_from_extra_or_wait);
  sim.extra_queue.push_back(1);
  sim.stacks[1].statuses.set("KILLSWITCH_STUN", 2);
  // The extra turn of stack 1 is dropped without a tick; its normal turn is lost with one.
  ASSERT_TRUE(sim.act_skip());
  // Starting from 2, a single tick leaves 1; a tick on the dropped extra turn too would have used
  // up the stun.
  EXPECT_EQ(*sim.stacks[1].statuses.find("KILLSWITCH_STUN"), 1);
  EXPECT_EQ(sim.active_stack_idx, 2);
  EXPECT_FALSE(sim.active_from_extra_or_wait);
}

TEST_F(BattleTurns, StatusTickAndAttackStealEnd) {
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}}), hero(), army({{"U_A", 1}}));
  sim.stacks[0].atk_buff = 7;
  sim.stacks[0].statuses.set("ATK_STEAL", 1);
  sim.stacks[0].statuses.set("SLOW", 2);
  // The stack's own turn end ticks its statuses. ATK_STEAL goes from 1 to 0 and takes the whole
  // buff of 7 with it, while SLOW drops to 1 and is the one status left.
  ASSERT_TRUE(sim.act_skip());
  EXPECT_EQ(sim.stacks[0].atk_buff, 0);
  EXPECT_EQ(sim.stacks[0].statuses.size(), 1u);
}

TEST_F(BattleTurns, MoveWithinReachOnly) {
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}}), hero(), army({{"U_A", 1}}), {{1, 0}});
  // Stack 0 starts on (0, 0), so column 6 of the same row is six steps away even without the rock.
  EXPECT_FALSE(sim.act_move(Cell{6, 0}));  // speed 5
  EXPECT_FALSE(sim.act_move(Cell{1, 0}));  // rock
  EXPECT_FALSE(sim.act_move(Cell{-1, -1}));
  ASSERT_TRUE(sim.act_move(Cell{3, 1}));
  EXPECT_EQ(sim.stacks[0].pos, (Cell{3, 1}));
  EXPECT_EQ(sim.action_log.back(), "R1:MOVE:0:3,1");
  ASSERT_EQ(sim.last_combat_events.size(), 1u);
  EXPECT_EQ(sim.last_combat_events[0].type, "MOVE");
}

TEST_F(BattleTurns, SixtyRoundsOfSkipsEndInRoundSixtyOne) {
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}}), hero(), army({{"U_A", 1}}));
  int skips = 0;
  // The bound of 500 stops the loop if the round limit ever fails. Two stacks skip once each per
  // round, so 60 rounds take 120 skips, and the step into round 61 ends the battle as a draw,
  // written as side 2.
  while (!sim.finished && skips < 500) {
    ASSERT_TRUE(sim.act_skip());
    ++skips;
  }
  EXPECT_EQ(skips, 120);
  EXPECT_EQ(sim.round_num, 61);
  EXPECT_EQ(sim.winner_side, 2);
  EXPECT_EQ(sim.active_stack_idx, -1);
  EXPECT_FALSE(sim.act_skip());
}

TEST_F(BattleTurns, TimeoutDrawWithinOneTenThousandth) {
  struct Case {
    int64_t hp0, hp1;
    int winner;
  };
  // A gap of 4 on 50000 is 0.00008, below one ten-thousandth, and counts as a draw. A gap of 20 is
  // 0.0004, so the side with more hit points wins; it is tried in both directions.
  for (Case c : {Case{50004, 50000, 2}, Case{50020, 50000, 0}, Case{50000, 50020, 1}}) {
    sim.setup_battle(L.data, 1, hero(), army({{"U_BIG", 1}}), hero(), army({{"U_BIG", 1}}));
    // Each stack is a single creature, so top_hp is the hit points of the whole side.
    sim.stacks[0].top_hp = c.hp0;
    sim.stacks[1].top_hp = c.hp1;
    sim._end_by_timeout();
    EXPECT_TRUE(sim.finished);
    EXPECT_EQ(sim.winner_side, c.winner) << c.hp0;
  }
}

TEST_F(BattleTurns, BossPulseMarksThenHitsTheArea) {
  L.unit("U_STURDY", {.hp = 50});
  ojson boss = hero({{"id", "H_BLACKBOX_VOID"}, {"level", 16}});
  // Edited in place because passing "stats" to hero() would replace the whole block.
  boss["stats"]["sp"] = 2;
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 3}, {"U_STURDY", 2}, {"U_A", 1}}), boss, army({{"U_A", 1}}));
  while (sim.round_num < 2) ASSERT_TRUE(sim.act_skip());
  // The mark lies on the cell of stack 1, which has 2 x 50 hit points against 30 and 10 for its
  // neighbours. The area is that cell and the ones next to it, so (2, 1), two steps away, is
  // outside.
  EXPECT_EQ(sim.pulse_center, (Cell{0, 1}));
  EXPECT_TRUE(sim.in_pulse(Cell{0, 2}));
  EXPECT_FALSE(sim.in_pulse(Cell{2, 1}));
  // The sturdy stack walks away; stack 2 stands next to the mark.
  sim.stacks[1].pos = Cell{5, 5};
  // The mark stays on the cell and does not follow a stack: the one that left is spared, and the
  // one that moved in is hit.
  sim.stacks[2].pos = Cell{1, 1};
  int64_t hp0 = HexCombatSim::_stack_total_hp(sim.stacks[0]);
  while (sim.round_num < 3) ASSERT_TRUE(sim.act_skip());
  // Three creatures of 10 hit points lose 25 of 30 and survive, while the lone creature of stack 2
  // has only 10.
  EXPECT_EQ(HexCombatSim::_stack_total_hp(sim.stacks[0]), hp0 - 25);  // (0, 0) is next to (0, 1)
  EXPECT_EQ(HexCombatSim::_stack_total_hp(sim.stacks[1]), 100);
  EXPECT_FALSE(sim.stacks[2].alive);
  // A centre of (-1, -1) means that no cell is marked.
  EXPECT_EQ(sim.pulse_center, (Cell{-1, -1}));
  bool logged = false;
  // The pulse line writes its cell as "(0, 1)", unlike the bare "3,1" of a MOVE line. Other
  // entries may follow it, so the whole log is searched.
  for (const auto& l : sim.action_log) logged = logged || l == "R3:PULSE:(0, 1)";
  EXPECT_TRUE(logged);
}

TEST_F(BattleTurns, BossRoundOneInitiativeCut) {
  L.unit("U_I6", {.initiative = 6});
  ojson boss = hero({{"id", "H_BLACKBOX_VOID"}, {"level", 1}});
  sim.setup_battle(L.data, 1, hero(), army({{"U_I6", 1}}), boss, army({{"U_I6", 1}}));
  EXPECT_EQ(sim._eff_initiative(sim.stacks[0]), 5);
  // The second argument asks about another round: the cut applies in round 1 only, so round 2
  // gives the full 6.
  EXPECT_EQ(sim._eff_initiative(sim.stacks[0], 2), 6);
  EXPECT_EQ(sim._eff_initiative(sim.stacks[1]), 6);
  // At an equal 6 the tie rule would let stack 0 open round 1; the cut to 5 hands the first turn
  // to the boss side.
  EXPECT_EQ(sim.active_stack_idx, 1);
}

TEST_F(BattleTurns, TurnOrderPreviewAddsTheNextRound) {
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}, {"U_A", 1}}), hero(), army({{"U_A", 1}, {"U_A", 1}}));
  ASSERT_TRUE(sim.act_skip());  // three stacks left this round
  auto entries = sim.get_turn_order_preview_entries(8);
  // The full order of round 1 is 0, 2, 1, 3. With stack 0 done, the list reads 2, 1, 3, then the
  // separator, then 2, 0, 3, 1 for round 2.
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_TRUE(entries[0].active);
  EXPECT_EQ(entries[0].stack_idx, 2);
  EXPECT_FALSE(entries[1].active);
  EXPECT_TRUE(entries[3].separator);
  EXPECT_EQ(entries[3].round, 2);
  // Round 2 starts with side 1.
  EXPECT_EQ(entries[4].stack_idx, 2);
  EXPECT_EQ(entries[7].stack_idx, 1);
  EXPECT_EQ(sim.get_turn_order_preview_entries(2).size(), 2u);
  EXPECT_EQ(sim.get_turn_order_preview_entries(4).size(), 4u);  // the separator counts
  EXPECT_TRUE(sim.get_turn_order_preview_entries(4)[3].separator);
}

TEST_F(BattleTurns, DeploymentZonesAndSwaps) {
  ojson tac = hero({{"skills", {{"SK_TACTICS", 1}}}});
  sim.setup_battle(L.data, 1, tac, army({{"U_A", 1}, {"U_A", 1}}), tac, army({{"U_A", 1}}), {{2, 4}}, false, true);
  ASSERT_TRUE(sim.tactics_phase);
  EXPECT_FALSE(sim.act_tactics_swap(Cell{0, 0}, Cell{3, 0}));   // column 3 is outside
  EXPECT_FALSE(sim.act_tactics_swap(Cell{0, 0}, Cell{2, 4}));   // rock
  EXPECT_FALSE(sim.act_tactics_swap(Cell{1, 0}, Cell{2, 0}));   // no stack on the first cell
  ASSERT_TRUE(sim.act_tactics_swap(Cell{0, 0}, Cell{0, 1}));    // swap own stacks
  EXPECT_EQ(sim.stacks[0].pos, (Cell{0, 1}));
  EXPECT_EQ(sim.stacks[1].pos, (Cell{0, 0}));
  // The target cell is empty this time, so the stack simply moves there; column 2 is the last one
  // of the zone.
  ASSERT_TRUE(sim.act_tactics_swap(Cell{0, 1}, Cell{2, 6}));
  EXPECT_EQ(sim.stacks[0].pos, (Cell{2, 6}));
  EXPECT_TRUE(sim.action_log.empty());

  // The zones now go by row instead of column: row 3 belongs to nobody, rows below it in number to
  // side 1 and above it to side 0. The flag is read on each call, so setting it in mid-battle is
  // enough.
  sim.horizontal_siege = true;
  EXPECT_FALSE(sim.is_deployment_cell_for_side(Cell{4, 3}, 0));
  EXPECT_FALSE(sim.is_deployment_cell_for_side(Cell{4, 3}, 1));
  EXPECT_TRUE(sim.is_deployment_cell_for_side(Cell{4, 4}, 0));
  EXPECT_TRUE(sim.is_deployment_cell_for_side(Cell{4, 2}, 1));
  EXPECT_FALSE(sim.is_deployment_cell_for_side(Cell{4, 2}, 2));
}

TEST_F(BattleTurns, RetreatDuringDeploymentEndsTheBattle) {
  ojson tac = hero({{"skills", {{"SK_TACTICS", 1}}}});
  sim.setup_battle(L.data, 1, tac, army({{"U_A", 1}}), hero(), army({{"U_A", 1}}));
  int active = sim.active_stack_idx;
  // 2 stands for a draw and is not a side that can retreat.
  EXPECT_FALSE(sim.act_retreat(2));
  ASSERT_TRUE(sim.act_retreat(0));
  EXPECT_TRUE(sim.finished);
  EXPECT_FALSE(sim.tactics_phase);
  EXPECT_EQ(sim.winner_side, 1);
  EXPECT_EQ(sim.retreated_side, 0);
  // Unlike the round limit, which sets the index to -1, a retreat leaves the active stack where it
  // was.
  EXPECT_EQ(sim.active_stack_idx, active);
  EXPECT_EQ(sim.action_log.back(), "R1:RETREAT:0");
  EXPECT_FALSE(sim.act_retreat(1));
}

TEST_F(BattleTurns, CoverRockDecaysAtTheEndOfRoundThree) {
  ojson cover = hero({{"world_perk", "SPEC_T5_WORLD_MODEL"}});
  sim.setup_battle(L.data, 1, cover, army({{"U_A", 1}}), hero(), army({{"U_A", 1}}), {{5, 5}});
  // The perk puts this rock on the board by itself; the one on (5, 5) comes from the obstacle list
  // and has to outlast it.
  ASSERT_TRUE(sim.obstacles.has(Cell{3, 3}));
  while (sim.round_num < 3) ASSERT_TRUE(sim.act_skip());
  // One turn is left when round 3 begins, and the end of that round takes it.
  EXPECT_EQ(sim.obstacles.find(Cell{3, 3})->turns_left, 1);
  while (sim.round_num < 4) ASSERT_TRUE(sim.act_skip());
  EXPECT_FALSE(sim.obstacles.has(Cell{3, 3}));
  EXPECT_TRUE(sim.obstacles.has(Cell{5, 5}));
}

TEST_F(BattleTurns, TokenRegenAtRoundEnd) {
  ojson h = hero({{"sub_skills", {"SUB_INT_REGEN_10"}}});
  sim.setup_battle(L.data, 1, h, army({{"U_A", 1}}), hero(), army({{"U_A", 1}}));
  sim.heroes[0].tokens = 5;
  sim.heroes[1].tokens = 5;
  while (sim.round_num < 2) ASSERT_TRUE(sim.act_skip());
  // 5 + 10 for the side with the sub-skill; the other hero gets nothing back.
  EXPECT_EQ(sim.heroes[0].tokens, 15);
  EXPECT_EQ(sim.heroes[1].tokens, 5);
  sim.heroes[0].tokens = 17;
  while (sim.round_num < 3) ASSERT_TRUE(sim.act_skip());
  // 17 + 10 would be 27, but the refill stops at this hero's cap of 20.
  EXPECT_EQ(sim.heroes[0].tokens, 20);
}

TEST_F(BattleTurns, MoraleClampAndTide) {
  L.unit("U_T6", {.tier = 6});
  L.unit("U_GLOOM", {.tags = {"ADJ_MORALE_MINUS_1"}});
  L.unit("U_BRAVE", {.tags = {"IMMUNE_LOW_MORALE"}});
  ojson h = hero();
  sim.setup_battle(L.data, 1, h, army({{"U_T6", 1}, {"U_BRAVE", 1}}), hero(), army({{"U_GLOOM", 1}, {"U_GLOOM", 1}}),
                   {}, true);
  EXPECT_EQ(sim._stack_morale(sim.stacks[0]), -1);
  // Stack 1 makes room first, because stack 3 is about to take the cell next to stack 0.
  sim.stacks[1].pos = Cell{4, 4};
  sim.stacks[2].pos = Cell{1, 0};
  sim.stacks[3].pos = Cell{0, 1};
  // Both gloom stacks now touch stack 0 on (0, 0), and each takes 1 from the earlier -1.
  EXPECT_EQ(sim._stack_morale(sim.stacks[0]), -3);
  sim.heroes[0].morale = -5;
  // The immunity tag lifts a negative result to 0; it does not touch a positive one, which is cut
  // at 3 below.
  EXPECT_EQ(sim._stack_morale(sim.stacks[1]), 0);
  sim.heroes[0].morale = 9;
  EXPECT_EQ(sim._stack_morale(sim.stacks[1]), 3);
}

}  // namespace
}  // namespace qdr
