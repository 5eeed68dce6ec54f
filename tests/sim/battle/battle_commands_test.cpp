/*
 * Feeds text commands with JSON arguments to the combat simulation and checks which it accepts,
 * whose turn it reports and what it puts in its state digest. Units and protocols go into the
 * loader first, because setup_battle reads the loader's data; commands then go through
 * apply_arena_command with the acting side. The digest serves as the witness: a refused command
 * must leave it unchanged, and two battles fed the same commands must keep equal digests. Further
 * tests cover argument parsing, queries with bad indices, and the layout of the state behind the
 * digest.
 */
#include <gtest/gtest.h>

#include "battle_test_util.h"

namespace qdr {
namespace {

using test::army;
using test::hero;

class BattleCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    L.unit("U_A", {});
    L.unit("U_FAST", {.initiative = 9});
  }
  // Only side 1 has the tactics skill, so it alone deploys, while the faster U_FAST puts side 0
  // first in turn order. The two therefore disagree about who is next, which the deployment tests
  // rely on. Stacks 0 and 1 belong to side 0, stacks 2 and 3 to side 1.
  void setup_with_tactics(HexCombatSim& s) {
    ojson tac = hero({{"skills", {{"SK_TACTICS", 1}}}});
    s.setup_battle(L.data, 9, hero(), army({{"U_FAST", 2}, {"U_A", 1}}), tac, army({{"U_A", 3}, {"U_A", 1}}), {},
                   false, true, true);
  }
  test::Loader L;
  HexCombatSim sim;
};

TEST_F(BattleCommands, SurrenderOutOfTurnDuringDeployment) {
  setup_with_tactics(sim);
  ASSERT_TRUE(sim.tactics_phase);
  ASSERT_EQ(sim.tactics_side, 1);
  // Surrender takes no arguments, and a stray one gets it refused rather than ignored.
  EXPECT_FALSE(sim.apply_arena_command("surrender", ojson::array({1}), 0));
  // Side 0 may give up although side 1 is the one deploying; the other commands here are refused
  // when sent by the wrong side.
  ASSERT_TRUE(sim.apply_arena_command("surrender", ojson::array(), 0));
  EXPECT_TRUE(sim.finished);
  EXPECT_EQ(sim.winner_side, 1);
  // Once the battle is over, a surrender by the other side can no longer change the winner.
  EXPECT_FALSE(sim.apply_arena_command("surrender", ojson::array(), 1));
}

TEST_F(BattleCommands, DeploymentCommandsAndNextSide) {
  setup_with_tactics(sim);
  // The first actor is side 0's fast stack, but side 1 deploys first.
  EXPECT_EQ(sim.get_active_stack()->side, 0);
  EXPECT_EQ(sim.arena_next_side(), 1);
  std::string d0 = sim.arena_state_digest();
  // Five refusals in a row: a missing target cell, the wrong side, a battle command during
  // deployment, an extra argument, and a target cell that is not allowed. The last differs from
  // the accepted command below only in its column, 7 instead of 9.
  EXPECT_FALSE(sim.apply_arena_command("deploy", ojson::array({ojson::array({10, 0})}), 1));
  EXPECT_FALSE(sim.apply_arena_command("deploy", ojson::array({ojson::array({10, 0}), ojson::array({9, 0})}), 0));
  EXPECT_FALSE(sim.apply_arena_command("wait", ojson::array(), 1));
  EXPECT_FALSE(sim.apply_arena_command("deploy_done", ojson::array({1}), 1));
  EXPECT_FALSE(sim.apply_arena_command("deploy", ojson::array({ojson::array({10, 0}), ojson::array({7, 0})}), 1));
  // A single comparison covers all five, since any change by one of them would show here.
  EXPECT_EQ(sim.arena_state_digest(), d0);
  ASSERT_TRUE(sim.apply_arena_command("deploy", ojson::array({ojson::array({10, 0}), ojson::array({9.0, 0})}), 1));
  EXPECT_EQ(sim.stacks[2].pos, (Cell{9, 0}));
  EXPECT_NE(sim.arena_state_digest(), d0);
  ASSERT_TRUE(sim.apply_arena_command("deploy_done", ojson::array(), 1));
  EXPECT_FALSE(sim.tactics_phase);
  EXPECT_EQ(sim.arena_next_side(), 0);
  EXPECT_FALSE(sim.apply_arena_command("wait", ojson::array(), 1));
  EXPECT_TRUE(sim.apply_arena_command("wait", ojson::array(), 0));
}

TEST_F(BattleCommands, ArgumentChecks) {
  // Side 1 gets two stacks so that index 2 is a real enemy. The malformed attack targets below
  // would turn into that index if they were rounded or cut down.
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}}), hero(), army({{"U_A", 1}, {"U_A", 1}}));
  ASSERT_EQ(sim.arena_next_side(), 0);
  std::string d0 = sim.arena_state_digest();
  struct Case {
    const char* word;
    ojson args;
  };
  // Each entry fails on the form of its arguments, on an unknown word, or on a phase that is not
  // running. 4294967298.0 is 2^32 + 2, which would wrap to the valid index 2 in 32 bits, and 2.5
  // would truncate to it.
  std::vector<Case> refused = {
      {"attack", ojson::array({2.5, ojson::array()})},
      {"attack", ojson::array({2})},
      {"attack", ojson::array({"2", ojson::array()})},
      {"attack", ojson::array({4294967298.0, ojson::array()})},
      {"ult", ojson::array({ojson::array(), ojson::array()})},
      {"cast", ojson::array({5, -1, ojson::array()})},
      {"cast", ojson::array({"P_X", 0.5, ojson::array()})},
      {"move", ojson::array({ojson::array()})},
      {"move", ojson::array({ojson::array({1, 0, 0})})},
      {"move", ojson::array({ojson::array({1.5, 0})})},
      {"move", ojson::array()},
      {"wait", ojson::array({1})},
      {"skip", ojson::array({ojson::array()})},
      {"obstacle", ojson::array()},
      {"dance", ojson::array()},
      {"deploy_done", ojson::array()},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(sim.apply_arena_command(c.word, c.args, 0)) << c.word << " " << dump_json(c.args);
    EXPECT_EQ(sim.arena_state_digest(), d0) << c.word;
  }
  // An empty object holds no arguments either, but the argument list has to be an array.
  EXPECT_FALSE(sim.apply_arena_command("wait", ojson::object(), 0));
  EXPECT_FALSE(sim.apply_arena_command("wait", ojson::array(), 1));
  // Sides 2 and -1 do not exist and must be turned down without being used as an index.
  EXPECT_FALSE(sim.apply_arena_command("wait", ojson::array(), 2));
  EXPECT_FALSE(sim.apply_arena_command("wait", ojson::array(), -1));
  EXPECT_EQ(sim.arena_state_digest(), d0);
  // A real with a whole value counts as a whole number, so 2.0 is a valid column.
  EXPECT_TRUE(sim.apply_arena_command("move", ojson::array({ojson::array({2.0, 1})}), 0));
  EXPECT_EQ(sim.stacks[0].pos, (Cell{2, 1}));
}

TEST(CommandArgs, WholeNumbersAndCells) {
  EXPECT_EQ(command_whole_number(ojson(3.0)), 3);
  // The accepted range is that of a 32-bit int. 2147483648 is 2^31, one past its maximum, and is
  // refused both as a real and as an unsigned integer.
  EXPECT_EQ(command_whole_number(ojson(-2147483647)), -2147483647);
  EXPECT_EQ(command_whole_number(ojson(2147483648.0)), std::nullopt);
  EXPECT_EQ(command_whole_number(ojson(2147483648u)), std::nullopt);
  // Must not be truncated to 0, which would be a valid index.
  EXPECT_EQ(command_whole_number(ojson(-0.5)), std::nullopt);
  EXPECT_EQ(command_whole_number(ojson(true)), std::nullopt);
  EXPECT_EQ(command_whole_number(ojson(std::numeric_limits<double>::infinity())), std::nullopt);
  EXPECT_EQ(command_cell(ojson::array({3, 4.0})), (Cell{3, 4}));
  // A malformed cell comes back as {-1, -1} rather than as an empty optional, so callers have to
  // test for that value.
  EXPECT_EQ(command_cell(ojson::array({3})), (Cell{-1, -1}));
  EXPECT_EQ(command_cell(ojson("3,4")), (Cell{-1, -1}));
}

TEST_F(BattleCommands, QueriesOutOfRangeAreSafe) {
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 2}}), hero(), army({{"U_A", 1}}));
  EXPECT_EQ(sim.get_remaining_power_ratio(2), 0.0);
  EXPECT_EQ(sim.get_remaining_power_ratio(-1), 0.0);
  EXPECT_EQ(sim.get_surviving_power_pct(5), 0);
  EXPECT_FALSE(sim.is_engaged_in_melee(-1));
  EXPECT_FALSE(sim.is_engaged_in_melee(99));
  EXPECT_FALSE(sim.can_hero_cast_any_protocol(2));
  EXPECT_FALSE(sim.can_hero_cast_any_protocol(-1));
  EXPECT_FALSE(sim.act_attack(99));
  EXPECT_FALSE(sim.act_attack(-5));
  // A simulation that was never set up has no stacks or heroes, and its queries must still answer;
  // -1 from arena_next_side means that nobody is to move.
  HexCombatSim fresh;
  EXPECT_FALSE(fresh.can_hero_cast_any_protocol(0));
  EXPECT_EQ(fresh.get_active_stack(), nullptr);
  EXPECT_TRUE(fresh.get_turn_order_preview_entries().empty());
  EXPECT_FALSE(fresh.act_wait());
  EXPECT_EQ(fresh.arena_next_side(), -1);
}

TEST_F(BattleCommands, PowerRatioAndPercent) {
  L.unit("U_H", {.hp = 10, .cost = 70});
  sim.setup_battle(L.data, 1, hero(), army({{"U_H", 4}, {"U_H", 2}}), hero(), army({{"U_H", 1}}));
  // Power is count times cost: (4 + 2) x 70 = 420.
  EXPECT_DOUBLE_EQ(sim.initial_power[0], 6 * 70.0);
  sim.stacks[0].count = 2;  // 4 -> 20 of 40 hp
  sim.stacks[1].count = 1;  // 2 -> 10 of 20 hp
  // Both stacks are at half, 30 of 60 hp together, so the side is at 50 percent. Side 1 is
  // untouched and stays at 100.
  EXPECT_EQ(sim.get_surviving_power_pct(0), 50);
  EXPECT_DOUBLE_EQ(sim.get_remaining_power_ratio(0), 0.5);
  EXPECT_EQ(sim.get_surviving_power_pct(1), 100);
}

TEST_F(BattleCommands, CanHeroCastChecksScopeAndCost) {
  L.protocol("P_COMBAT", {{"scope", "COMBAT"}, {"token_cost", 15}});
  L.protocol("P_WORLD", {{"scope", "WORLD"}, {"token_cost", 1}});
  // P_UNKNOWN is not in the data, so the check has to pass over it without failing.
  sim.setup_battle(L.data, 1, hero({{"protocols", {"P_WORLD", "P_COMBAT", "P_UNKNOWN"}}}), army({{"U_A", 1}}), hero(),
                   army({{"U_A", 1}}));
  EXPECT_TRUE(sim.can_hero_cast_any_protocol(0));
  EXPECT_FALSE(sim.can_hero_cast_any_protocol(1));  // default protocols are not in this data
  // One token short of P_COMBAT. P_WORLD would still be affordable at 1, so the false result also
  // shows that its scope rules it out.
  sim.heroes[0].tokens = 14;
  EXPECT_FALSE(sim.can_hero_cast_any_protocol(0));
  // The tokens are enough again, which leaves the used cast as the only thing that can block.
  sim.heroes[0].tokens = 15;
  sim.hero_cast_used_round[0] = true;
  EXPECT_FALSE(sim.can_hero_cast_any_protocol(0));
}

TEST_F(BattleCommands, DigestIsStableAndSensitive) {
  HexCombatSim a, b;
  setup_with_tactics(a);
  setup_with_tactics(b);
  EXPECT_EQ(a.arena_state_digest(), b.arena_state_digest());
  EXPECT_EQ(a.arena_state_digest().size(), 64u);
  ojson cmds = ojson::array({ojson{{"c", "deploy_done"}, {"s", 1}, {"a", ojson::array()}},
                             ojson{{"c", "move"}, {"s", 0}, {"a", ojson::array({ojson::array({2, 0})})}},
                             ojson{{"c", "wait"}, {"s", 0}, {"a", ojson::array()}},
                             ojson{{"c", "skip"}, {"s", 1}, {"a", ojson::array()}}});
  for (const auto& c : cmds) {
    bool ra = a.apply_arena_command(c["c"].get<std::string>(), c["a"], c["s"].get<int>());
    bool rb = b.apply_arena_command(c["c"].get<std::string>(), c["a"], c["s"].get<int>());
    // Both copies must give the same answer to each command as well as reach the same state.
    EXPECT_EQ(ra, rb);
    EXPECT_EQ(a.arena_state_digest(), b.arena_state_digest());
  }
  std::string before = a.arena_state_digest();
  a.stacks[3].statuses.set("SLOW", 2);
  std::string with_slow = a.arena_state_digest();
  EXPECT_NE(with_slow, before);
  // The status name stays and only its value drops from 2 to 1, so the digest has to cover values
  // and not just which statuses are present.
  a.stacks[3].statuses.set("SLOW", 1);
  EXPECT_NE(a.arena_state_digest(), with_slow);
  // Text form: cells as "(c, r)", the generator state as one integer.
  ojson state = a.arena_state_json();
  // The state is an array read by position: 7 is the generator state, 11 the stacks, 13 the
  // obstacles. Adding or moving an entry shifts these positions and changes every digest.
  ASSERT_EQ(state.size(), 19u);
  EXPECT_EQ(state[7], a.rng.state());
  EXPECT_EQ(state[11][0]["pos"], "(2, 0)");
  EXPECT_TRUE(state[13].is_object());
}

// Whole reals have to be written like integers, so that 2 and 2.0, or 150 and 150.0, from
// differently typed JSON give one digest. The fraction 0.1 must survive as it is.
TEST_F(BattleCommands, DigestWritesRealsThatAreWholeAsIntegers) {
  ojson h1 = hero({{"skills", {{"SK_OFFENSE", 2}}}, {"law_bonuses", {{"rock_hp", 150}, {"redteam_dmg", 0.1}}}});
  ojson h2 = hero({{"skills", {{"SK_OFFENSE", 2.0}}}, {"law_bonuses", {{"rock_hp", 150.0}, {"redteam_dmg", 0.1}}}});
  HexCombatSim a, b;
  a.setup_battle(L.data, 4, h1, army({{"U_A", 1}}), hero(), army({{"U_A", 1}}));
  b.setup_battle(L.data, 4, h2, army({{"U_A", 1}}), hero(), army({{"U_A", 1}}));
  EXPECT_EQ(a.arena_state_digest(), b.arena_state_digest());
  EXPECT_NE(dump_json(a.arena_state_json()).find("\"redteam_dmg\":0.1"), std::string::npos);
}

TEST_F(BattleCommands, ObstacleKeysInTheDigest) {
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}}), hero(), army({{"U_A", 1}}), {{4, 1}, {6, 5}});
  ojson obs = sim.arena_state_json()[13];
  ASSERT_TRUE(obs.contains("(4, 1)"));
  EXPECT_EQ(obs.begin().key(), "(4, 1)");
  // Compares the exact text, so the order of the fields is part of the format too.
  EXPECT_EQ(dump_json(obs["(6, 5)"]), "{\"hp\":9999,\"turns_left\":999,\"destructible\":false}");
}

}  // namespace
}  // namespace qdr
