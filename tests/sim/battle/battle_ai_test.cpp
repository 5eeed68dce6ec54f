/*
 * Puts the battle AI into hand-built positions and checks what it did, mostly by the line its
 * action left in the action log. A test sets up two heroes and armies, overwrites positions,
 * queues or hit points, makes one stack active, then calls take_turn or asks a targeting or
 * scoring helper directly. Stack indices run through side 0's army first and then side 1's, so
 * what an index means depends on the size of the first army. The last test plays whole battles to
 * check turn accounting and repeatability.
 */
#include <gtest/gtest.h>

#include "sim/battle/battle_ai.h"
#include "sim/battle/hex_combat_sim.h"
#include "protocols_fixture.h"

namespace qdr {
namespace {

using namespace testing_protocols;

// An explicitly empty protocol list: a hero given it has nothing to cast, so the turn shows only
// what the stack itself does.
const ojson NONE = ojson::array();

// Matches a whole line, so it suits entries with nothing after the index, such as "R1:WAIT:0".
bool log_has(const HexCombatSim& b, const std::string& line) {
  return std::find(b.action_log.begin(), b.action_log.end(), line) != b.action_log.end();
}

// rfind with position 0 can only match at the start of the line. End a prefix with the separator
// where the index matters: "R1:ATK:0->1:" does not match an attack on stack 10, while
// "R1:ATK:0->1" would.
bool log_has_prefix(const HexCombatSim& b, const std::string& prefix) {
  for (const auto& l : b.action_log)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(BattleAITurn, ShooterAlwaysShoots) {
  HexCombatSim b;
  setup(b, hero("FRONTIER_SCALE", 2, 5, NONE), army({{"FR_T2", 10}, {"FR_T1", 5}}), hero("SAFETY_GOVERNANCE", 2, 5, NONE),
        army({{"SG_T1", 10}, {"SG_T5", 3}}));
  b.stacks[1].pos = {0, 2};
  b.stacks[2].pos = {2, 1};  // a melee target within reach of the shooter
  make_active(b, 0);
  // Asked before the turn, because the attack may change the very stacks this choice is judged
  // from.
  const int best = BattleAI::_pick_best_ranged_target(b, b.stacks[0], 1);
  BattleAI::take_turn(b);
  ASSERT_FALSE(b.last_combat_events.empty());
  bool shot = false;
  for (const auto& e : b.last_combat_events)
    if (e.type == "ATTACK") shot = e.ranged;
  EXPECT_TRUE(shot);
  EXPECT_TRUE(log_has_prefix(b, "R1:ATK:0->" + std::to_string(best) + ":"));
}

// Two identical enemies stand one hex to either side of the attacker, so nothing but the index can
// separate them and stack 1 must be chosen over stack 2.
TEST(BattleAITurn, LowerIndexWinsTies) {
  HexCombatSim b;
  setup(b, hero("FRONTIER_SCALE", 2, 5, NONE), army({{"FR_T3", 6}}), hero("SAFETY_GOVERNANCE", 2, 5, NONE),
        army({{"SG_T1", 5}, {"SG_T1", 5}}));
  b.stacks[0].pos = {5, 3};
  b.stacks[1].pos = {6, 3};
  b.stacks[2].pos = {4, 3};
  make_active(b, 0);
  BattleAI::take_turn(b);
  EXPECT_TRUE(log_has_prefix(b, "R1:ATK:0->1:"));
}

TEST(BattleAITurn, WaitingBoostWaitsFirst) {
  HexCombatSim b;
  setup(b, hero("SAFETY_GOVERNANCE", 2, 5, NONE), army({{"SG_T4", 5}}), hero("FRONTIER_SCALE", 2, 5, NONE),
        army({{"FR_T1", 10}}));
  make_active(b, 0);
  BattleAI::take_turn(b);
  EXPECT_TRUE(log_has(b, "R1:WAIT:0"));
}

// The two sides start ten columns apart. The first turn must end in a wait, and the second, with
// that wait already spent, must end in a move. Without the once-per-round limit the stack would
// wait again and the MOVE line would be missing.
TEST(BattleAITurn, WaitsOnceRatherThanStepIntoThreat) {
  HexCombatSim b;
  setup(b, hero("FRONTIER_SCALE", 2, 5, NONE), army({{"FR_T1", 10}, {"FR_T1", 10}}),
        hero("SAFETY_GOVERNANCE", 2, 5, NONE), army({{"SG_T3", 10}}));
  b.stacks[0].pos = {0, 3};
  b.stacks[2].pos = {10, 3};
  make_active(b, 0);
  b.normal_queue = {2, 1};  // the enemy still has its turn this round
  BattleAI::take_turn(b);
  EXPECT_TRUE(log_has(b, "R1:WAIT:0")) << "a safe cell is not left for a threatened one";
  make_active(b, 0);  // its turn from the wait queue
  BattleAI::take_turn(b);
  EXPECT_TRUE(log_has_prefix(b, "R1:MOVE:0:")) << "after the wait it walks on";
}

TEST(BattleAITurn, LosingTradeStepsBackOnlyAfterWaitingOrWhenAlone) {
  // Ten light creatures next to two heavy ones: the trade scores below 0, so no attack on the first turn.
  for (int mode = 0; mode < 3; ++mode) {  // 0: first turn, 1: after its wait, 2: last of its side
    HexCombatSim b;
    setup(b, hero("FRONTIER_SCALE", 2, 5, NONE), army({{"FR_T1", 10}, {"FR_T1", 10}}),
          hero("SAFETY_GOVERNANCE", 2, 5, NONE), army({{"SG_T6", 2}}));
    b.stacks[0].pos = {5, 3};
    b.stacks[2].pos = {6, 3};
    // Sets the flag directly instead of playing a wait, so all three modes start from the same
    // position.
    if (mode == 1) b.stacks[0].waited_this_round = true;
    // With stack 1 gone, stack 0 has no ally left on its side, which allows the step back without
    // a wait first.
    if (mode == 2) b.stacks[1].alive = false;
    make_active(b, 0);
    b.normal_queue.clear();  // the heavy stack has acted: no threat anywhere
    b.wait_queue.clear();
    BattleAI::take_turn(b);
    EXPECT_FALSE(log_has_prefix(b, "R1:ATK:0->")) << mode;
    const Cell at = b.stacks[0].pos;
    if (mode == 0) {
      // Mode 0 has neither reason to retreat, so the stack holds its cell even though it refuses
      // the attack.
      EXPECT_EQ(HexGrid::hex_distance(at, b.stacks[2].pos), 1) << "stays next to its enemy";
    } else {
      EXPECT_TRUE(log_has_prefix(b, "R1:MOVE:0:")) << mode;
      EXPECT_GT(HexGrid::hex_distance(at, b.stacks[2].pos), 1) << "stepped back, mode " << mode;
    }
  }
}

TEST(BattleAITurn, CleanupCastsNothingButStillAttacks) {
  HexCombatSim b;
  setup(b, hero("FRONTIER_SCALE", 4, 8, ojson::array({"P_DIF_LIGHTNING"})), army({{"FR_T7", 6}, {"FR_T1", 30}}),
        hero("SAFETY_GOVERNANCE", 4, 8, ojson::array({"P_DIF_LIGHTNING"})), army({{"SG_T1", 30}, {"SG_T2", 5}}));
  // Checks the precondition first: if the fixture units changed and side 0 were no longer clearly
  // winning, the missing casts below would prove nothing.
  ASSERT_TRUE(BattleAI::_winning_cleanup(b, b.stacks[0]));
  // Three bars are enough for the FR_T7 ultimate, as the reserve test below shows, so a missing
  // ULT line comes from the AI's choice and not from the cost.
  b.conc_bars[0] = 3;
  b.stacks[0].pos = {7, 2};
  b.stacks[2].pos = {8, 2};
  make_active(b, 0);
  BattleAI::take_turn(b);
  // CAST lines carry the side, while ATK and ULT lines carry the stack index. Here both happen to
  // be 0, but the cast expected further down reads CAST:1 although stack 3 is the one acting.
  EXPECT_FALSE(log_has_prefix(b, "R1:CAST:0")) << "won anyway: no cast";
  EXPECT_FALSE(log_has_prefix(b, "R1:ULT:")) << "won anyway: no ultimate";
  EXPECT_TRUE(log_has_prefix(b, "R1:ATK:0->"));
  // The weaker side still casts.
  make_active(b, 3);
  // Stack 3 acts for side 1 because stack 2 stood next to the attacker and may not have survived
  // the first turn.
  BattleAI::take_turn(b);
  EXPECT_TRUE(log_has_prefix(b, "R1:CAST:1:P_DIF_LIGHTNING"));
}

// Runs all four pairs of round and tier. Only CASUAL in round 2 must hold the cast back; CASUAL in
// round 1 and STANDARD in both rounds must cast.
TEST(BattleAITurn, CasualSideOneCastsOnlyInOddRounds) {
  for (int64_t round : {1, 2}) {
    for (const char* tier : {"CASUAL", "STANDARD"}) {
      HexCombatSim b;
      b.ai_tier = tier;
      setup(b, hero("FRONTIER_SCALE", 2, 5, NONE), army({{"FR_T1", 30}, {"FR_T7", 2}}),
            hero("SAFETY_GOVERNANCE", 4, 8, ojson::array({"P_DIF_LIGHTNING"})), army({{"SG_T1", 20}}));
      // Set after setup and before the turn, since the AI's decision and the "R2:" prefix of the
      // log line both depend on it.
      b.round_num = round;
      make_active(b, 2);
      BattleAI::take_turn(b);
      bool cast = log_has_prefix(b, "R" + std::to_string(round) + ":CAST:1:");
      bool expect = std::string(tier) != "CASUAL" || round % 2 == 1;
      EXPECT_EQ(cast, expect) << tier << " round " << round;
    }
  }
}

TEST(BattleAITurn, ConcentrationReserveForTheStrongestUltimate) {
  HexCombatSim b;
  setup(b, hero("FRONTIER_SCALE", 2, 5, NONE), army({{"FR_T5", 4}, {"FR_T7", 2}}), hero("SAFETY_GOVERNANCE", 2, 5, NONE),
        army({{"SG_T1", 20}, {"SG_T7", 3}}));
  // Stack 0 must leave three bars for the stronger ultimate of stack 1. Stack 1 holds that
  // ultimate itself, so it has nothing to save for. With three bars in hand, stack 0 has 3 - 3 = 0
  // to spend and stack 1 has all 3.
  EXPECT_EQ(BattleAI::_concentration_reserve(b, b.stacks[0]), 3);
  EXPECT_EQ(BattleAI::_concentration_reserve(b, b.stacks[1]), 0);
  b.conc_bars[0] = 3;
  make_active(b, 0);
  BattleAI::take_turn(b);
  EXPECT_FALSE(log_has_prefix(b, "R1:ULT:0")) << "the tier-5 stack keeps the bars";
  make_active(b, 1);
  BattleAI::take_turn(b);
  EXPECT_TRUE(log_has(b, "R1:ULT:1:SEISMIC_WAFER_SHOCK"));
}

TEST(BattleAISiege, DroneTarget) {
  HexCombatSim b;
  setup(b, hero("FRONTIER_SCALE"), army({{"FR_T1", 10}}), hero("SAFETY_GOVERNANCE"), army({{"SG_T1", 10}}));
  b.add_castle_defenses(2);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(BattleAI::_pick_siege_drone_target(b), (Cell{7, 3})) << "the gate is the weakest";
  // Brings a wall level with the gate, which is what turns the next check into a tie.
  b.obstacles.find(Cell{7, 1})->hp = 150;
  EXPECT_EQ(BattleAI::_pick_siege_drone_target(b), (Cell{7, 3})) << "a gate wins a tie";
  b.obstacles.find(Cell{7, 5})->hp = 100;
  EXPECT_EQ(BattleAI::_pick_siege_drone_target(b), (Cell{7, 5}));
  // The last check needs a standing tower; without one there would be no tower cell to fall back
  // on.
  ASSERT_TRUE(b.is_siege_tower_active());
  b._damage_obstacle(Cell{7, 5}, 1000);
  EXPECT_EQ(BattleAI::_pick_siege_drone_target(b), b.siege_tower_cell) << "after a breach, the tower";
}

TEST(BattleAISiege, WalledOffAttackerBreaksOrWalksToWeakestSection) {
  HexCombatSim b;
  setup(b, hero("FRONTIER_SCALE", 2, 5, NONE), army({{"FR_T1", 10}, {"FR_T3", 5}}),
        hero("SAFETY_GOVERNANCE", 2, 5, NONE), army({{"SG_T1", 10}}));
  b.add_castle_defenses(1);
  // Keeps the siege drone out of this turn, so the wall attack in the log is the stack's own.
  b.siege_drone_ready = false;
  b.stacks[0].pos = {6, 1};  // next to walls (7, 0), (7, 1)
  // Both neighbouring walls can be hit from here. Lowering this one makes it the weaker, so the
  // expected target follows from hit points and not from the order of the cells.
  b.obstacles.find(Cell{7, 0})->hp = 90;
  make_active(b, 0);
  BattleAI::take_turn(b);
  EXPECT_TRUE(log_has_prefix(b, "R1:OBS_ATK:0->7,0:"));
}

TEST(BattleAIProtocols, ThresholdIsStrict) {
  // The score has to exceed 22, not just reach it. With 12 creatures, 3 x sqrt(12 x 44) = 68.9,
  // and 68.9 / 3 = 22.98, which passes.
  for (int64_t count : {11, 12}) {  // 3 x sqrt(11 x 44) = 66 -> 66 / 3 = 22.0; 12 creatures pass
    HexCombatSim b;
    setup(b, hero("FRONTIER_SCALE", 2, 5, ojson::array({"P_T_BLESS9"})), army({{"T_U44", count}}),
          hero("SAFETY_GOVERNANCE", 2, 5, NONE), army({{"SG_T1", 10}}));
    make_active(b, 0);
    BattleAI::_try_cast_best_protocol(b, 0, 1);
    EXPECT_EQ(b.hero_cast_used_round[0], count == 12) << count;
  }
}

TEST(BattleAIProtocols, CheaperThenEarlierOnTies) {
  struct Case {
    ojson list;
    const char* cast;
  };
  // In the first case the cheaper protocol is listed last and must still win. In the second both
  // cost the same, so the one listed first wins; the expected name would change if the list were
  // reordered.
  const Case cases[] = {{ojson::array({"P_T_BLESS9", "P_T_BLESS4"}), "P_T_BLESS4"},
                        {ojson::array({"P_T_BLESS4B", "P_T_BLESS4"}), "P_T_BLESS4B"}};
  for (const auto& c : cases) {
    HexCombatSim b;
    setup(b, hero("FRONTIER_SCALE", 2, 5, c.list), army({{"T_U44", 12}}), hero("SAFETY_GOVERNANCE", 2, 5, NONE),
          army({{"SG_T1", 10}}));
    make_active(b, 0);
    BattleAI::_try_cast_best_protocol(b, 0, 1);
    EXPECT_TRUE(log_has(b, std::string("R1:CAST:0:") + c.cast + "->0")) << c.cast;
  }
}

// Distances decide the value. First the ally is 1 hex from stack 1 and the enemy 3, so the forced
// attack would hit the ally and is worth something. Then the enemy is 1 away and the ally 3, so it
// is worth exactly 0.
TEST(BattleAIProtocols, BerserkOnlyWhenNearestIsItsAlly) {
  HexCombatSim b;
  setup(b, hero("FRONTIER_SCALE"), army({{"FR_T1", 10}}), hero("SAFETY_GOVERNANCE"), army({{"SG_T1", 10}, {"SG_T3", 5}}));
  b.stacks[1].pos = {5, 3};
  b.stacks[2].pos = {6, 3};
  b.stacks[0].pos = {2, 3};
  EXPECT_GT(BattleAI::_support_protocol_value(b, "ATTACK_NEAREST_UNIT", b.stacks[1], true), 0.0);
  b.stacks[0].pos = {4, 3};
  b.stacks[2].pos = {8, 3};
  EXPECT_EQ(BattleAI::_support_protocol_value(b, "ATTACK_NEAREST_UNIT", b.stacks[1], true), 0.0);
  // Immune, already controlled, or under the jailbreak aura: no control is chosen.
  b.stacks[2].pos = {6, 3};
  b.stacks[1].statuses.set("BLIND", 1);
  EXPECT_EQ(BattleAI::_support_protocol_value(b, "STUN_UNTIL_HIT", b.stacks[1], true), 0.0);
  // Removes BLIND so that the tag alone has to bring the value down to 0.
  b.stacks[1].statuses.clear();
  set_tags(b.stacks[1], {"IMMUNE_MIND"});
  EXPECT_EQ(BattleAI::_support_protocol_value(b, "STUN_UNTIL_HIT", b.stacks[1], true), 0.0);
}

TEST(BattleAIProtocols, BarrierOnlyToShieldAShooter) {
  HexCombatSim b;
  setup(b, hero("FRONTIER_SCALE", 2, 5, ojson::array({"P_T_BARRIER"})), army({{"FR_T2", 10}}),
        hero("SAFETY_GOVERNANCE", 2, 5, NONE), army({{"SG_T1", 10}, {"SG_T1", 10}}));
  b.stacks[0].pos = {0, 3};
  b.stacks[1].pos = {3, 3};
  // At speed 2 the enemy gets from {3, 3} to {1, 3}, right beside the shooter, so that is the cell
  // worth blocking.
  b.stacks[1].speed = 2;
  b.stacks[2].pos = {10, 6};
  BattleAI::CastCandidate c = BattleAI::_force_field_target(b, 0);
  ASSERT_TRUE(c.valid);
  EXPECT_EQ(c.cell, (Cell{1, 3}));
  // The candidate aims at a cell, so its stack index stays at -1.
  EXPECT_EQ(c.idx, -1);
  make_active(b, 0);
  BattleAI::_try_cast_best_protocol(b, 0, 1);
  EXPECT_NE(b.obstacles.find(Cell{1, 3}), nullptr);

  // A cell whose rock would cut the board is never chosen.
  HexCombatSim d;
  setup(d, hero("FRONTIER_SCALE"), army({{"FR_T2", 10}}), hero("SAFETY_GOVERNANCE"), army({{"SG_T1", 10}}));
  d.stacks[0].pos = {0, 3};
  d.stacks[1].pos = {3, 3};
  d.stacks[1].speed = 2;
  // With rocks on these four cells, {1, 3} is the shooter's only way out, so the cell chosen in
  // the first half is now ruled out.
  for (Cell r : {Cell{0, 2}, Cell{1, 2}, Cell{1, 4}, Cell{0, 4}}) d.obstacles.set(r, fixed_rock());
  EXPECT_FALSE(BattleAI::_force_field_target(d, 0).valid);
  // No shooter, no barrier.
  d.stacks[0].ranged = false;
  EXPECT_FALSE(BattleAI::_force_field_target(d, 0).valid);
}

TEST(BattleAISiege, AfterABreachWalksTheShortestField) {
  HexCombatSim b;
  setup(b, hero("FRONTIER_SCALE", 2, 5, NONE), army({{"FR_T1", 10}, {"FR_T3", 5}}),
        hero("SAFETY_GOVERNANCE", 2, 5, NONE), army({{"SG_T1", 10}}));
  b.add_castle_defenses(1);
  b.siege_drone_ready = false;
  b._damage_obstacle(Cell{7, 3}, 1000);  // the gate is down
  b.stacks[0].pos = {1, 3};
  b.stacks[2].pos = {10, 0};  // out of reach this turn
  make_active(b, 0);
  BattleAI::take_turn(b);
  EXPECT_TRUE(log_has_prefix(b, "R1:MOVE:0:"));
  // The breach is six columns from {1, 3}, so a single move is enough to stand in it.
  EXPECT_EQ(b.stacks[0].pos, (Cell{7, 3})) << "into the breach, the only way to the defenders";
}

TEST(BattleAIProtocols, TeleportTargets) {
  // An engaged own shooter goes to a free cell within 4 hexes away from the enemy.
  HexCombatSim b;
  setup(b, hero("FRONTIER_SCALE"), army({{"FR_T2", 10}}), hero("SAFETY_GOVERNANCE"), army({{"SG_T1", 10}}));
  b.stacks[0].pos = {5, 3};
  b.stacks[1].pos = {6, 3};
  b.normal_queue.clear();
  b.wait_queue.clear();
  BattleAI::CastCandidate t = BattleAI::_teleport_target(b, b.stacks[0], 1);
  ASSERT_TRUE(t.valid);
  EXPECT_LE(HexGrid::hex_distance(t.cell, Cell{5, 3}), 4);
  // The start cell is 1 hex from the enemy; the new one has to be at least 3 away, so a sidestep
  // does not count.
  EXPECT_GT(HexGrid::hex_distance(t.cell, Cell{6, 3}), 2);

  // A melee stack far from the enemy goes next to an unguarded enemy shooter it would beat.
  HexCombatSim c;
  setup(c, hero("FRONTIER_SCALE", 2, 5, ojson::array({"P_T_TELEPORT"})), army({{"FR_T1", 40}}),
        hero("SAFETY_GOVERNANCE", 2, 5, NONE), army({{"SG_T2", 4}, {"SG_T1", 30}}));
  c.stacks[0].pos = {0, 3};
  c.stacks[1].pos = {9, 0};   // the shooter, alone
  c.stacks[2].pos = {10, 6};  // far from it
  t = BattleAI::_teleport_target(c, c.stacks[0], 1);
  ASSERT_TRUE(t.valid);
  EXPECT_EQ(HexGrid::hex_distance(t.cell, Cell{9, 0}), 1);
  make_active(c, 0);
  // The position has not changed since t was computed, so the cast has to pick the same cell and
  // the stack must land exactly there.
  BattleAI::_try_cast_best_protocol(c, 0, 1);
  EXPECT_EQ(c.stacks[0].pos, t.cell);
}

// Whole battles: every call ends exactly one stack turn, the same seed gives the same battle.
TEST(BattleAIBattles, OneTurnPerCallAndRepeatable) {
  const char* const factions[] = {"FRONTIER_SCALE", "SAFETY_GOVERNANCE", "OPEN_DIFFUSION"};
  auto full_army = [](const std::string& f) {
    const char* prefix = f == "FRONTIER_SCALE" ? "FR" : f == "SAFETY_GOVERNANCE" ? "SG" : "OD";
    const int64_t counts[] = {40, 30, 22, 14, 9, 5, 2};
    ojson a = ojson::array();
    for (int t = 1; t <= 7; ++t)
      a.push_back({{"unit_id", std::string(prefix) + "_T" + std::to_string(t)}, {"count", counts[t - 1]}});
    return a;
  };
  int finished = 0;
  for (int seed = 1; seed <= 18; ++seed) {
    // The 18 seeds run through all nine ordered faction pairs twice, because the pair depends only
    // on the seed modulo 9. Seed 5, for example, gives factions[2] against factions[1].
    const std::string fa = factions[seed % 3], fb = factions[(seed / 3) % 3];
    auto play = [&](HexCombatSim& b) {
      b.setup_battle(fixture_data(), seed, hero(fa, 2, 6), full_army(fa), hero(fb, 2, 6), full_army(fb),
                     HexCombatSim::generate_field_obstacles(seed));
      // Seeds 4, 8, 12 and 16 become sieges, at levels 2, 3, 1 and 2.
      if (seed % 4 == 0) b.add_castle_defenses(1 + seed % 3);
      b.finish_tactics_phase();
      for (int turn = 0; turn < 180 && !b.finished && b.get_active_stack(); ++turn) {
        // Both values are taken before the call, since take_turn moves on to another stack and
        // appends to the log.
        const int actor = b.active_stack_idx;
        const size_t before = b.action_log.size();
        BattleAI::take_turn(b);
        int turn_lines = 0;
        for (size_t i = before; i < b.action_log.size(); ++i) {
          const std::string& l = b.action_log[i];
          // The leading colon matters: ":ATK:" does not occur inside ":OBS_ATK:", so an attack on
          // an obstacle counts once.
          for (const char* k : {":MOVE:", ":WAIT:", ":SKIP:", ":ATK:", ":OBS_ATK:", ":ULT:"})
            if (l.find(k) != std::string::npos) ++turn_lines;
        }
        // A hero's cast writes none of the counted lines. If it kills the acting stack or ends the
        // battle before the stack acts, zero lines are right; otherwise there must be exactly one.
        const bool lost_by_cast = !b.stacks[static_cast<size_t>(actor)].alive && turn_lines == 0;
        if (!lost_by_cast && !(b.finished && turn_lines == 0)) {
          EXPECT_EQ(turn_lines, 1) << "seed " << seed << " turn " << turn << " actor " << actor;
        }
      }
    };
    HexCombatSim x, y;
    play(x);
    play(y);
    EXPECT_EQ(x.action_log, y.action_log) << seed;
    EXPECT_EQ(x.arena_state_digest(), y.arena_state_digest()) << seed;
    finished += x.finished ? 1 : 0;
  }
  // At least 10 of the 18 must finish. Only x is counted, since y is the same battle again.
  EXPECT_GT(finished, 9) << "most AI battles end within 180 turns";
}

}  // namespace
}  // namespace qdr
