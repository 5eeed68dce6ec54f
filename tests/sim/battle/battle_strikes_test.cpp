/*
 * Tests how a strike is worked out and what it sets off: damage factors, luck, retaliation,
 * shields, deaths, on-hit tags, concentration and the end of the battle. Most tests set up one
 * stack per side with duel, move them by writing pos, and then call either act_attack for a
 * complete turn or _resolve_single_strike for one blow without the turn logic. Results are read
 * from the stacks and from last_combat_events. The order and number of random draws matter as
 * well, so several tests copy the generator beforehand to predict a draw or count the steps.
 */
#include <functional>

#include <gtest/gtest.h>

#include "battle_test_util.h"

namespace qdr {
namespace {

using test::army;
using test::hero;

// Number of generator steps between two states (each draw is one step).
int draws_between(Rng before, const Rng& after) {
  // The states are compared before stepping, so equal ones give 0. The caller's generator is
  // untouched because before is a copy. A state not met within the limit gives -1, which matches
  // no expected count.
  for (int n = 0; n < 200; ++n) {
    if (before.state() == after.state()) return n;
    before.next_u32();
  }
  return -1;
}

int count_events(const HexCombatSim& sim, const std::string& type) {
  int n = 0;
  // Adds up whatever the list still holds: direct calls such as _apply_damage append to it, and
  // setup_battle empties it.
  for (const auto& e : sim.last_combat_events) n += e.type == type;
  return n;
}

class BattleStrikes : public ::testing::Test {
 protected:
  void SetUp() override {
    L.unit("U_A", {});
    L.unit("U_THREE", {.hp = 10, .atk = 8, .def = 5, .dmg_min = 3, .dmg_max = 3});
    L.unit("U_DEF5", {.hp = 1000, .atk = 1, .def = 5, .dmg_min = 1, .dmg_max = 1});
    L.unit("U_ARCH", {.hp = 10, .atk = 8, .def = 5, .dmg_min = 3, .dmg_max = 3, .ranged = true});
  }
  // Side 0 = `a` (count na), side 1 = `b` (count nb); no rocks, heroes without stats.
  void duel(const std::string& a, int64_t na, const std::string& b, int64_t nb, int64_t seed = 1,
            ojson ha = hero(), ojson hb = hero()) {
    // The stacks get indices 0 and 1 and start at (0,0) and (10,0), too far apart for melee.
    // Calling this again in a test starts afresh on the same simulator.
    sim.setup_battle(L.data, seed, ha, army({{a, na}}), hb, army({{b, nb}}));
  }
  test::Loader L;
  HexCombatSim sim;
};

TEST_F(BattleStrikes, AttackDefenceFactorClamps) {
  duel("U_A", 1, "U_A", 1);
  struct Case {
    int64_t atk, def;
    double factor;
  };
  // Attack above defence adds 5 percent per point up to 4.0; defence above attack takes 2.5
  // percent per point down to 0.3. So 8 against 5 gives 1.15, 65 against 5 just reaches the cap,
  // and 0 against 28 just reaches the floor.
  for (Case c : {Case{8, 5, 1.15}, Case{65, 5, 4.0}, Case{105, 5, 4.0}, Case{0, 28, 0.3}, Case{0, 40, 0.3},
                 Case{0, 20, 0.5}, Case{5, 5, 1.0}}) {
    sim.stacks[0].atk = c.atk;
    sim.stacks[1].def = c.def;
    EXPECT_DOUBLE_EQ(sim._strike_multiplier(sim.stacks[0], sim.stacks[1], false, 0).ad, c.factor) << c.atk;
  }
}

TEST_F(BattleStrikes, StrikeExampleWithAndWithoutLuck) {
  int lucky_seen = 0, plain_seen = 0;
  for (int64_t seed = 1; seed <= 60; ++seed) {
    duel("U_THREE", 10, "U_DEF5", 1, seed);
    // Luck is the first draw of a strike, so a copy of the generator foretells it without
    // disturbing the real one.
    Rng probe = sim.rng;
    bool lucky = probe.randf() < 0.0833;
    StrikeResult r = sim._resolve_single_strike(0, 1, false, 0);
    EXPECT_EQ(r.luck, lucky);
    // 10 units x 3 x 1.15 = 34.5, cut to 34. Luck doubles before the cut, which gives 69 rather
    // than 68.
    EXPECT_EQ(r.dmg, lucky ? 69 : 34) << seed;
    (lucky ? lucky_seen : plain_seen)++;
  }
  // Both outcomes have to occur among the 60 seeds, or one branch of the expectation would go
  // untested.
  EXPECT_GT(lucky_seen, 0);
  EXPECT_GT(plain_seen, 0);
}

TEST_F(BattleStrikes, ShotRangePenaltyAndArchery) {
  duel("U_ARCH", 10, "U_DEF5", 1, 1, hero({{"skills", {{"SK_ARCHERY", 2}}}}));
  sim.stacks[0].pos = Cell{0, 3};
  sim.stacks[1].pos = Cell{9, 3};
  StrikeFactors f = sim._strike_multiplier(sim.stacks[0], sim.stacks[1], true, 0);
  // The distance is 9, one hex beyond full range, so the shot keeps three quarters of its damage
  // on top of the 1.2 from archery. At distance 8 the penalty is gone.
  EXPECT_DOUBLE_EQ(f.special, 1.2 * 0.75);
  auto range = sim.preview_first_strike(sim.stacks[0], sim.stacks[1], 0);
  // The damage roll is fixed at 3, so both ends of the preview agree: 30 x 1.15 x 0.9 = 31.05, cut
  // to 31.
  EXPECT_EQ(range.first, 31);
  EXPECT_EQ(range.second, 31);
  sim.stacks[1].pos = Cell{8, 3};
  EXPECT_DOUBLE_EQ(sim._strike_multiplier(sim.stacks[0], sim.stacks[1], true, 0).special, 1.2);
  sim.stacks[0].tags = {"NO_RANGE_PENALTY"};
  // The tags were replaced by hand, so the bits derived from them have to be renewed before the
  // factor is asked for again.
  sim.stacks[0].refresh_tag_bits();
  sim.stacks[1].pos = Cell{10, 3};
  EXPECT_DOUBLE_EQ(sim._strike_multiplier(sim.stacks[0], sim.stacks[1], true, 0).special, 1.2);
}

TEST_F(BattleStrikes, MinimumDamageIsOne) {
  L.unit("U_WEAK", {.atk = 0, .dmg_min = 1, .dmg_max = 1});
  L.unit("U_WALL", {.hp = 100, .def = 90});
  duel("U_WEAK", 1, "U_WALL", 1);
  sim.stacks[0].statuses.set("CURSE", 1);
  // A lucky strike would not change this: twice 0.3 is still below 1.
  EXPECT_EQ(sim._resolve_single_strike(0, 1, false, 0).dmg, 1);  // 1 x 1 x 0.3 -> 1
}

TEST_F(BattleStrikes, ShooterInMeleeHalfDamageAndRetaliated) {
  duel("U_ARCH", 10, "U_DEF5", 1);
  // An enemy in the next hex takes away the shot. The archer then fights in melee at half damage
  // and suffers a retaliation.
  sim.stacks[1].pos = Cell{1, 0};
  EXPECT_FALSE(sim.uses_ranged_attack(sim.stacks[0]));
  EXPECT_DOUBLE_EQ(sim._strike_multiplier(sim.stacks[0], sim.stacks[1], false, 0).special, 0.5);
  ASSERT_EQ(sim.active_stack_idx, 0);
  ASSERT_TRUE(sim.act_attack(1));
  EXPECT_EQ(count_events(sim, "COUNTER"), 1);
  EXPECT_EQ(sim.stacks[1].retaliations_left, 0);
  // Not engaged but forgetful: melee, walks up.
  duel("U_ARCH", 10, "U_DEF5", 1);
  sim.stacks[0].statuses.set("FORGETFULNESS", 2);
  EXPECT_FALSE(sim.uses_ranged_attack(sim.stacks[0]));
  // With this sub-skill the archer may shoot even at a neighbour.
  ojson sub = hero({{"sub_skills", {"SUB_ARC_NO_PENALTY"}}});
  duel("U_ARCH", 10, "U_DEF5", 1, 1, sub);
  sim.stacks[1].pos = Cell{1, 0};
  EXPECT_TRUE(sim.uses_ranged_attack(sim.stacks[0]));
}

TEST_F(BattleStrikes, MeleeApproachRules) {
  duel("U_THREE", 10, "U_DEF5", 1);
  sim.stacks[1].pos = Cell{4, 0};
  std::string d0 = sim.arena_state_digest();
  // Each refusal must leave the stack where it was: a distant target needs an approach cell that
  // is next to it, and a stack of the same side is no target at all.
  EXPECT_FALSE(sim.act_attack(1));                // no approach cell
  EXPECT_FALSE(sim.act_attack(1, Cell{2, 0}));    // reachable, not next to the target
  EXPECT_FALSE(sim.act_attack(0, Cell{3, 0}));    // own side
  EXPECT_EQ(sim.stacks[0].pos, (Cell{0, 0}));
  ASSERT_TRUE(sim.act_attack(1, Cell{3, 0}));
  EXPECT_EQ(sim.stacks[0].pos, (Cell{3, 0}));
  // The walk shows up as an event only, while the log gets a single line for the whole attack.
  EXPECT_EQ(sim.last_combat_events.front().type, "MOVE");
  EXPECT_EQ(sim.last_combat_events.back().type, "ATTACK");
  EXPECT_EQ(sim.action_log.size(), 1u);  // no MOVE line for the walk
  EXPECT_EQ(sim.action_log.back().substr(0, 11), "R1:ATK:0->1");
  EXPECT_NE(sim.arena_state_digest(), d0);
}

TEST_F(BattleStrikes, AdjacentTargetIgnoresApproach) {
  duel("U_THREE", 10, "U_DEF5", 1);
  sim.stacks[1].pos = Cell{1, 0};
  // The approach cell is far away and would be refused for a distant target. Next to the enemy it
  // is ignored and the stack stays put.
  ASSERT_TRUE(sim.act_attack(1, Cell{6, 6}));
  EXPECT_EQ(sim.stacks[0].pos, (Cell{0, 0}));
}

TEST_F(BattleStrikes, DoubleStrikeStopsOnKillAndRetaliatesOnceAfter) {
  L.unit("U_DBL", {.hp = 10, .atk = 5, .def = 5, .dmg_min = 10, .dmg_max = 10, .tags = {"DOUBLE_MELEE"}});
  L.unit("U_FRAIL", {.hp = 5, .def = 5});
  // The first hit of 10 kills the single unit of 5 hit points, so the second hit and the
  // retaliation both fall away.
  duel("U_DBL", 1, "U_FRAIL", 1);
  sim.stacks[1].pos = Cell{1, 0};
  ASSERT_TRUE(sim.act_attack(1));
  EXPECT_EQ(count_events(sim, "HIT"), 1);
  EXPECT_EQ(count_events(sim, "COUNTER"), 0);

  L.unit("U_TOUGH", {.hp = 100, .def = 5, .dmg_min = 1, .dmg_max = 1});
  duel("U_DBL", 1, "U_TOUGH", 1);
  sim.stacks[1].pos = Cell{1, 0};
  ASSERT_TRUE(sim.act_attack(1));
  ASSERT_EQ(sim.last_combat_events.size(), 5u);
  EXPECT_EQ(sim.last_combat_events[0].type, "HIT");
  EXPECT_EQ(sim.last_combat_events[1].type, "HIT");
  // Retaliation waits until both hits have landed. It appears as a COUNTER followed by the HIT on
  // the attacker, and the closing ATTACK sums the damage of the two strikes only.
  EXPECT_EQ(sim.last_combat_events[2].type, "COUNTER");
  EXPECT_EQ(sim.last_combat_events[3].type, "HIT");
  EXPECT_EQ(sim.last_combat_events[4].type, "ATTACK");
  EXPECT_EQ(sim.last_combat_events[4].dmg, sim.last_combat_events[0].dmg + sim.last_combat_events[1].dmg);
}

TEST_F(BattleStrikes, FailoverSavesOnceAndStrikesBack) {
  L.unit("U_FO", {.hp = 10, .def = 5, .dmg_min = 1, .dmg_max = 1, .tags = {"FIRST_DEATH_KEEP_15PCT_COUNTER"}});
  L.unit("U_HUGE", {.hp = 1000, .atk = 5, .def = 5, .dmg_min = 50, .dmg_max = 50});
  duel("U_HUGE", 10, "U_FO", 10);
  sim.stacks[1].pos = Cell{1, 0};
  Rng before = sim.rng;
  sim._resolve_single_strike(0, 1, false, 0);
  const BattleStack& fo = sim.stacks[1];
  EXPECT_TRUE(fo.alive);
  EXPECT_TRUE(fo.failover_used);
  // 500 damage would wipe out 100 hit points. Instead 15 percent of the 10 units is kept, 1.5
  // rounded up to 2, and they stand at full health.
  EXPECT_EQ(fo.count, 2);
  EXPECT_EQ(fo.top_hp, 10);
  EXPECT_FALSE(fo.pending_failover_counter);
  EXPECT_EQ(count_events(sim, "COUNTER"), 1);
  // A damage roll uses up a draw even when minimum and maximum are equal. The counter draws no
  // luck, so the total is 3.
  EXPECT_EQ(draws_between(before, sim.rng), 3);  // luck + roll, then the counter's roll
  sim._resolve_single_strike(0, 1, false, 0);
  EXPECT_FALSE(sim.stacks[1].alive);
  ASSERT_EQ(sim.dead_units_log[1].size(), 1u);
  // The death record holds the stack's starting count of 10, not the 2 units that fell last.
  EXPECT_EQ(sim.dead_units_log[1][0].count, 10);

  // A lethal counter-strike does not draw the failover's counter.
  duel("U_HUGE", 10, "U_FO", 10);
  // The last argument marks this blow as a counter-strike. The failover still saves the stack, but
  // answering a counter with another counter is ruled out.
  sim._resolve_single_strike(0, 1, false, 0, true);
  EXPECT_TRUE(sim.stacks[1].alive);
  EXPECT_EQ(count_events(sim, "COUNTER"), 1);  // only the strike's own event
  EXPECT_FALSE(sim.stacks[1].pending_failover_counter);
}

TEST_F(BattleStrikes, FullShieldStillClearsBlind) {
  duel("U_THREE", 10, "U_DEF5", 1);
  BattleStack& t = sim.stacks[1];
  t.shield_hp = 100;
  t.statuses.set("BLIND", 3);
  t.wait_overclock_ready = true;
  int64_t hp = HexCombatSim::_stack_total_hp(t);
  // The shield takes the whole hit, yet the blow still wakes a blinded stack and cancels the
  // prepared wait bonus. The event reports the full 40, and dmg_conc_this_round stays false
  // because no hit points were lost.
  sim._apply_damage(1, 40);
  EXPECT_EQ(t.shield_hp, 60);
  EXPECT_FALSE(t.has_status("BLIND"));
  EXPECT_FALSE(t.wait_overclock_ready);
  EXPECT_FALSE(t.dmg_conc_this_round);
  EXPECT_EQ(HexCombatSim::_stack_total_hp(t), hp);
  ASSERT_EQ(sim.last_combat_events.size(), 1u);
  EXPECT_EQ(sim.last_combat_events[0].dmg, 40);
  sim._apply_damage(1, 70);
  EXPECT_EQ(t.shield_hp, 0);
  EXPECT_EQ(count_events(sim, "SHIELD_BREAK"), 1);
  // The remaining 60 of the shield absorb most of the 70, and 10 get through.
  EXPECT_EQ(HexCombatSim::_stack_total_hp(t), hp - 10);
  EXPECT_TRUE(t.dmg_conc_this_round);
}

TEST_F(BattleStrikes, DeathHealsNeighboursAtLeastTen) {
  L.unit("U_HEALER", {.hp = 5, .tags = {"ON_DEATH_HEAL_ADJ_15"}});
  L.unit("U_SMALL", {.hp = 20});
  sim.setup_battle(L.data, 1, hero(), army({{"U_HEALER", 1}, {"U_SMALL", 3}, {"U_SMALL", 3}}), hero(),
                   army({{"U_A", 1}}));
  sim.stacks[1].count = 2;   // 40 of 60: gains max(10, floor(0.15 * 60)) = 10
  // The second neighbour is at full health, so it gains nothing and causes no HEAL event.
  sim.stacks[2].pos = Cell{1, 0};
  sim._apply_damage(0, 99);
  EXPECT_FALSE(sim.stacks[0].alive);
  EXPECT_EQ(HexCombatSim::_stack_total_hp(sim.stacks[1]), 50);
  // 50 hit points need three units of 20, so healing also brings back a fallen unit.
  EXPECT_EQ(sim.stacks[1].count, 3);
  EXPECT_EQ(HexCombatSim::_stack_total_hp(sim.stacks[2]), 60);
  EXPECT_EQ(count_events(sim, "HEAL"), 1);
  EXPECT_EQ(count_events(sim, "DEFEAT"), 1);
}

TEST_F(BattleStrikes, AttackStealReplacesAndEnds) {
  L.unit("U_T6", {.hp = 100, .atk = 5, .dmg_min = 1, .dmg_max = 1, .tier = 6, .tags = {"STEAL_ATK_20_HIGH_TIER"}});
  L.unit("U_T5", {.hp = 1000, .atk = 20, .tier = 5});
  duel("U_T6", 1, "U_T5", 1, 1, hero({{"arena_perk", "GUARANTEED_T6_HUMANOID_ATK_DEF_2"}}));
  EXPECT_EQ(sim.stacks[0].atk_buff, 3);
  sim._resolve_single_strike(0, 1, false, 0);
  // The steal takes 20 percent of the target's attack of 20. The 4 replaces the 3 from the perk
  // instead of adding to it, which would give 7.
  EXPECT_EQ(sim.stacks[0].atk_buff, 4);
  EXPECT_EQ(*sim.stacks[0].statuses.find("ATK_STEAL"), 2);
  sim.stacks[0].atk_buff = 9;  // no second steal while one runs
  sim._resolve_single_strike(0, 1, false, 0);
  EXPECT_EQ(sim.stacks[0].atk_buff, 9);
  sim._tick_statuses(0);
  sim._tick_statuses(0);
  // When the status runs out after two ticks the buff goes to 0. The perk's earlier value does not
  // come back.
  EXPECT_EQ(sim.stacks[0].atk_buff, 0);
}

TEST_F(BattleStrikes, ConcentrationBars) {
  duel("U_A", 1, "U_A", 1);
  sim.conc_bars = {2, 0};
  sim.conc_points = {4, 0};
  // Five points make a bar: 4 + 3 = 7 fills the third bar, and the 2 left over are lost because
  // three is the limit. A full side gains nothing more.
  sim._add_concentration(0, 3);
  EXPECT_EQ(sim.conc_bars[0], 3);
  EXPECT_EQ(sim.conc_points[0], 0);
  sim._add_concentration(0, 4);
  EXPECT_EQ(sim.conc_points[0], 0);
  sim.conc_bars[0] = 2;
  sim._add_concentration(0, 2);
  EXPECT_EQ(sim.conc_bars[0], 2);
  EXPECT_EQ(sim.conc_points[0], 2);
  // 12 points turn into two bars with 2 left over, so one call can fill more than one bar.
  sim._add_concentration(1, 12);
  EXPECT_EQ(sim.conc_bars[1], 2);
  EXPECT_EQ(sim.conc_points[1], 2);
  sim._add_concentration(2, 5);  // no such side
}

TEST_F(BattleStrikes, ChargingNeedsTierOrWeight) {
  L.unit("U_CHEAP", {.cost = 10});
  L.unit("U_T6C", {.tier = 6, .cost = 1});
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 10}, {"U_CHEAP", 5}, {"U_T6C", 1}}), hero(), army({{"U_A", 1}}));
  // Side power 1000 + 50 + 1: the 8 % line is 84.08.
  EXPECT_TRUE(sim._stack_can_charge_concentration(sim.stacks[0]));
  // 5 units at a cost of 10 make 50, below the line.
  EXPECT_FALSE(sim._stack_can_charge_concentration(sim.stacks[1]));
  // Its power is only 1, but tier 6 qualifies without regard to weight.
  EXPECT_TRUE(sim._stack_can_charge_concentration(sim.stacks[2]));
}

TEST_F(BattleStrikes, MoraleDrawOnlyAboveZero) {
  duel("U_THREE", 10, "U_DEF5", 1, 1, hero(), hero());
  sim.stacks[1].pos = Cell{1, 0};
  // At 0 the morale draw is skipped altogether. The second half keeps the default morale of 1 and
  // needs exactly one draw more.
  sim.heroes[0].morale = 0;
  Rng before = sim.rng;
  ASSERT_TRUE(sim.act_attack(1));
  // luck + roll of the strike, roll of the retaliation, no morale draw.
  EXPECT_EQ(draws_between(before, sim.rng), 3);

  duel("U_THREE", 10, "U_DEF5", 1, 1);
  sim.stacks[1].pos = Cell{1, 0};
  before = sim.rng;
  ASSERT_TRUE(sim.act_attack(1));
  EXPECT_EQ(draws_between(before, sim.rng), 4);
}

TEST_F(BattleStrikes, OnHitChanceDrawsAgainstImmuneTarget) {
  L.unit("U_SLOWER", {.hp = 10, .dmg_min = 1, .dmg_max = 1, .tags = {"SLOW_ON_HIT_35", "BLIND_ON_HIT_30"}});
  L.unit("U_IMMUNE", {.hp = 1000, .tags = {"IMMUNE_SOFT_DEBUFF", "IMMUNE_MIND"}});
  duel("U_SLOWER", 1, "U_IMMUNE", 1);
  Rng before = sim.rng;
  sim._resolve_single_strike(0, 1, false, 0);
  // Luck, damage roll and one draw for each of the two tags. The chances are drawn before immunity
  // counts, so an immune target uses up the generator just as another would.
  EXPECT_EQ(draws_between(before, sim.rng), 4);
  EXPECT_FALSE(sim.stacks[1].has_status("SLOW"));
  EXPECT_FALSE(sim.stacks[1].has_status("BLIND"));
  // Locked striker: no on-hit draws.
  sim.stacks[0].statuses.set("TECH_LOCKED", 1);
  before = sim.rng;
  sim._resolve_single_strike(0, 1, false, 0);
  EXPECT_EQ(draws_between(before, sim.rng), 2);
}

TEST_F(BattleStrikes, LeviathanGuardCut) {
  L.unit("NEU_T7_LEVIATHAN", {.hp = 1000, .tier = 7});
  ojson boss = hero({{"id", "H_BLACKBOX_VOID"}, {"level", 12}});
  sim.setup_battle(L.data, 1, hero(), army({{"NEU_T7_LEVIATHAN", 1}}), boss, army({{"NEU_T7_LEVIATHAN", 1}}));
  // The cut applies only to the boss's side: 15 becomes 14, and a hit of 1 is not reduced to
  // nothing. The same unit on side 0 takes the full 15.
  EXPECT_EQ(sim._guard_damage(sim.stacks[1], 15), 14);
  EXPECT_EQ(sim._guard_damage(sim.stacks[1], 1), 1);
  EXPECT_EQ(sim._guard_damage(sim.stacks[0], 15), 15);
  sim._apply_damage(1, 15);
  EXPECT_EQ(HexCombatSim::_stack_total_hp(sim.stacks[1]), 986);
}

TEST_F(BattleStrikes, BossAwakensBelowTwoFifths) {
  L.unit("U_BOSSLING", {.hp = 100});
  ojson boss = hero({{"id", "H_BLACKBOX_VOID"}, {"level", 20}});
  sim.setup_battle(L.data, 1, hero(), army({{"U_A", 1}}), boss, army({{"U_BOSSLING", 1}}));
  sim._apply_damage(1, 60);
  // Round 0 means not awakened yet. The limit is 40 percent of the starting hit points and must be
  // undercut, so 39 triggers it.
  EXPECT_EQ(sim.awakened_round, 0);  // 40 of 100 is not below
  sim._apply_damage(1, 1);
  EXPECT_EQ(sim.awakened_round, 1);
  EXPECT_EQ(sim.action_log.back(), "R1:AWAKEN");
  // Awakening strengthens the blows of the boss's own stacks and leaves those of the enemy alone.
  EXPECT_DOUBLE_EQ(sim._strike_multiplier(sim.stacks[1], sim.stacks[0], false, 0).special, 1.2);
  EXPECT_DOUBLE_EQ(sim._strike_multiplier(sim.stacks[0], sim.stacks[1], false, 0).special, 1.0);
  sim._apply_damage(1, 1);
  EXPECT_EQ(std::count(sim.action_log.begin(), sim.action_log.end(), "R1:AWAKEN"), 1);
}

TEST_F(BattleStrikes, SpecialFactorEntries) {
  L.unit("U_CHARGER", {.tier = 4, .tags = {"CHARGE_5PCT_PER_HEX", "BONUS_30_VS_HIGH_OR_MARKED"}});
  L.unit("U_T6X", {.tier = 6});
  duel("U_CHARGER", 1, "U_T6X", 1, 1, hero({{"arena_perk", "GUARANTEED_T4_REASONER_WAIT_BOOST"}}),
       hero({{"arena_perk", "ARMY_DAMAGE_TAKEN_MINUS_10"}}));
  const BattleStack& a = sim.stacks[0];
  const BattleStack& d = sim.stacks[1];
  // In order: the perk for the tier 4 striker, three hexes of charge at 5 percent each, the bonus
  // against a high tier, and the defender's reduction.
  EXPECT_DOUBLE_EQ(sim._strike_multiplier(a, d, false, 3).special, 1.2 * 1.15 * 1.3 * 0.965);
  // The charge stops growing at 35 percent, the value for seven hexes, so nine hexes give no more.
  EXPECT_DOUBLE_EQ(sim._strike_multiplier(a, d, false, 9).special, 1.2 * 1.35 * 1.3 * 0.965);
  sim.stacks[0].statuses.set("TECH_LOCKED", 1);
  // A locked striker loses its perk, charge and tag bonuses. The defender's reduction is not
  // affected.
  EXPECT_DOUBLE_EQ(sim._strike_multiplier(a, d, false, 3).special, 0.965);
  sim.stacks[0].statuses.erase("TECH_LOCKED");
  sim.arena_sudden_death_round = 1;
  // The last argument multiplies into the product as given, and from the sudden death round on
  // another 1.25 is added. With distance 0 there is no charge.
  EXPECT_DOUBLE_EQ(sim._strike_multiplier(a, d, false, 0, 2.0).special, 2.0 * 1.2 * 1.3 * 0.965 * 1.25);
}

TEST_F(BattleStrikes, DefenceCutsSkipNegativeDefence) {
  L.unit("U_PIERCER", {.atk = 10, .tags = {"IGNORE_DEF_50"}});
  duel("U_PIERCER", 1, "U_A", 1);
  // Halving a negative defence would raise it to -5 and weaken the strike to 1.75, so the cut is
  // left out below zero.
  sim.stacks[1].def = -10;
  // A = 10, D = -10 stays -10: delta 20.
  EXPECT_DOUBLE_EQ(sim._strike_multiplier(sim.stacks[0], sim.stacks[1], false, 0).ad, 2.0);
  sim.stacks[1].def = 10;
  // A defence of 10 is halved to 5, and the five points of advantage give 1.25.
  EXPECT_DOUBLE_EQ(sim._strike_multiplier(sim.stacks[0], sim.stacks[1], false, 0).ad, 1.25);
}

TEST_F(BattleStrikes, ReflectionAndSideDamage) {
  L.unit("U_MIRROR", {.hp = 1000, .tags = {"REFLECT_MELEE_15"}});
  L.unit("U_HITTER", {.hp = 100, .atk = 5, .dmg_min = 10, .dmg_max = 10, .tags = {"CLEAVE_ADJ_6HEX"}});
  sim.setup_battle(L.data, 1, hero(), army({{"U_HITTER", 10}}), hero(), army({{"U_MIRROR", 1}, {"U_A", 5}, {"U_A", 5}}));
  sim.stacks[1].pos = Cell{1, 0};
  sim.stacks[2].pos = Cell{0, 1};  // next to the attacker
  sim.stacks[3].pos = Cell{2, 2};  // not next to it
  StrikeResult r = sim._resolve_single_strike(0, 1, false, 0);
  // Reflection is 15 percent in whole numbers and at least 1, so a blow of 100 sends back 15.
  int64_t expected_reflect = std::max<int64_t>(1, r.dmg * 15 / 100);
  EXPECT_EQ(HexCombatSim::_stack_total_hp(sim.stacks[0]), 1000 - expected_reflect);
  // The side damage is 35 percent of the blow and hits enemies next to the attacker. A blow of 100
  // leaves 15 of 50; a lucky one of 200 would kill, hence the lower bound of 0.
  EXPECT_EQ(HexCombatSim::_stack_total_hp(sim.stacks[2]), std::max<int64_t>(0, 50 - r.dmg * 35 / 100));
  EXPECT_EQ(HexCombatSim::_stack_total_hp(sim.stacks[3]), 50);
}

TEST_F(BattleStrikes, KnockbackPushesOneHexAway) {
  L.unit("U_PUSHER", {.hp = 100, .dmg_min = 1, .dmg_max = 1, .tags = {"KNOCKBACK_LINE_2HEX"}});
  L.unit("U_BAG", {.hp = 1000});
  duel("U_PUSHER", 1, "U_BAG", 1);
  sim.stacks[0].pos = Cell{4, 3};
  sim.stacks[1].pos = Cell{5, 3};
  sim._resolve_single_strike(0, 1, false, 0);
  // The push goes straight on from the attacker and covers one hex.
  EXPECT_EQ(sim.stacks[1].pos, (Cell{6, 3}));
  EXPECT_EQ(count_events(sim, "PUSH"), 1);
}

TEST_F(BattleStrikes, HealingCapsAtStartingCount) {
  duel("U_A", 5, "U_A", 1);
  sim.stacks[0].count = 2;
  sim.stacks[0].top_hp = 3;
  // Before healing the stack has one full unit and one with 3 hit points, 13 in total. 13 + 25 =
  // 38 makes three full units and one with 8.
  sim._heal_stack(0, 25);
  EXPECT_EQ(sim.stacks[0].count, 4);
  EXPECT_EQ(sim.stacks[0].top_hp, 8);
  sim._heal_stack(0, 1000);
  EXPECT_EQ(HexCombatSim::_stack_total_hp(sim.stacks[0]), 50);
  // The event reports what was really gained, 50 - 38 = 12, not the 1000 that were offered.
  EXPECT_EQ(sim.last_combat_events.back().amount, 12);
  size_t events = sim.last_combat_events.size();
  // Healing a full stack, a negative amount and a shield of 0 must all pass without leaving an
  // event.
  sim._heal_stack(0, 10);
  sim._heal_stack(0, -3);
  sim._grant_shield(0, 0);
  EXPECT_EQ(sim.last_combat_events.size(), events);
}

TEST_F(BattleStrikes, EffectiveSpeedAndMagicResist) {
  L.unit("U_AURA", {.speed = 4, .tier = 5, .tags = {"AURA_T1_T5_SPEED_PLUS_2", "PLUGGABLE_MODE"}});
  ojson h = hero({{"sub_skills", {"SUB_TAC_R1_SPEED_1"}}, {"skills", {{"SK_RESISTANCE", 2}}}});
  sim.setup_battle(L.data, 1, h, army({{"U_AURA", 1}, {"U_A", 1}}), hero(), army({{"U_A", 1}}));
  EXPECT_EQ(sim._eff_speed(sim.stacks[1]), 5 + 1 + 2);
  sim.stacks[1].statuses.set("SLOW", 1);
  sim.stacks[1].statuses.set("HASTE", 1);
  // SLOW works on the speed with HASTE included, but the aura is added afterwards and is not
  // reduced.
  EXPECT_EQ(sim._eff_speed(sim.stacks[1]), 5 + 2);  // floor(0.65 * 9) = 5, then the aura
  EXPECT_EQ(sim._eff_speed(sim.stacks[2]), 5);
  EXPECT_DOUBLE_EQ(sim._magic_resist(sim.stacks[0]), 0.2);
  EXPECT_DOUBLE_EQ(sim._magic_resist(sim.stacks[1]), 0.18);
  EXPECT_DOUBLE_EQ(sim._magic_resist(sim.stacks[2]), 0.0);
  sim.stacks[0].statuses.set("TECH_LOCKED", 1);
  // Locking strips only the part that comes from the stack's own tag; the 0.18 from the hero's
  // skill remains.
  EXPECT_DOUBLE_EQ(sim._magic_resist(sim.stacks[0]), 0.18);
  EXPECT_DOUBLE_EQ(sim._protocol_resist_factor(1, sim.stacks[1]), 0.82);
}

TEST_F(BattleStrikes, ExtraActionOnKill) {
  L.unit("U_KILLER", {.hp = 100, .dmg_min = 50, .dmg_max = 50, .initiative = 9, .tags = {"EXTRA_ACTION_ON_KILL_ONCE"}});
  // The second defender keeps the battle going after the kill. Without it there would be no extra
  // action to see.
  sim.setup_battle(L.data, 1, hero(), army({{"U_KILLER", 1}}), hero(), army({{"U_A", 1}, {"U_A", 1}}));
  sim.stacks[1].pos = Cell{1, 0};
  ASSERT_EQ(sim.active_stack_idx, 0);
  ASSERT_TRUE(sim.act_attack(1));
  EXPECT_EQ(sim.active_stack_idx, 0);
  EXPECT_TRUE(sim.active_from_extra_or_wait);
  EXPECT_TRUE(sim.stacks[0].extra_used_this_round);
}

}  // namespace
}  // namespace qdr

namespace qdr {
namespace {

// Runs a table of tags, with one fresh battle for each. The check receives the whole simulator
// because the effects land in different places: on the striker, the target, a hero or the bounty
// of a side.
TEST(BattleOnHit, TagEffectsOnSurvivorsAndKills) {
  test::Loader L;
  L.unit("U_BAG", {.hp = 1000, .atk = 20, .tier = 5});
  L.unit("U_FRAGILE", {.hp = 1, .tier = 5});
  struct Case {
    std::string tag;
    std::string target;
    std::function<void(const HexCombatSim&)> check;
  };
  std::vector<Case> cases = {
      {"MARK_VIOLATION_15", "U_BAG", [](const HexCombatSim& s) { EXPECT_EQ(*s.stacks[1].statuses.find("VIOLATION"), 3); }},
      {"DISPEL_1_BUFF_ON_HIT", "U_BAG",
       [](const HexCombatSim& s) {
         // One buff is removed per hit: HASTE, which was set first, goes and STONE_SKIN stays.
         EXPECT_FALSE(s.stacks[1].has_status("HASTE"));
         EXPECT_TRUE(s.stacks[1].has_status("STONE_SKIN"));
       }},
      {"LIFE_DRAIN_28_NON_MECH", "U_BAG",
       [](const HexCombatSim& s) { EXPECT_EQ(HexCombatSim::_stack_total_hp(s.stacks[0]), 30 + 1); }},
      {"DRAIN_HERO_TOKENS_10", "U_BAG", [](const HexCombatSim& s) { EXPECT_EQ(s.heroes[1].tokens, 10); }},
      {"SHIELD_20_FINE_SIPHON", "U_BAG", [](const HexCombatSim& s) { EXPECT_EQ(s.stacks[0].shield_hp, 1); }},
      {"API_BOUNTY_ON_HIGH_TIER", "U_FRAGILE", [](const HexCombatSim& s) { EXPECT_EQ(s.post_battle_bounty_cap[0], 350); }},
      {"POST_BATTLE_CAP_BONUS", "U_FRAGILE", [](const HexCombatSim& s) { EXPECT_EQ(s.post_battle_bounty_cap[0], 250); }},
      {"POST_BATTLE_CAP_BONUS", "U_BAG", [](const HexCombatSim& s) { EXPECT_EQ(s.post_battle_bounty_cap[0], 0); }},
  };
  for (const auto& c : cases) {
    // The same unit id is registered anew for each case, so it has to happen before setup_battle
    // reads the data.
    L.unit("U_STRIKER", {.hp = 10, .atk = 5, .def = 5, .dmg_min = 2, .dmg_max = 2, .tags = {c.tag}});
    HexCombatSim sim;
    sim.setup_battle(L.data, 1, test::hero(), test::army({{"U_STRIKER", 5}}), test::hero(),
                     test::army({{c.target, 1}}));
    sim._apply_damage(0, 20);  // 30 of 50 hit points: room to heal
    sim.last_combat_events.clear();
    if (c.tag == "DISPEL_1_BUFF_ON_HIT") {
      sim.stacks[1].statuses.set("HASTE", 2);
      sim.stacks[1].statuses.set("STONE_SKIN", 2);
    }
    // Equal attack and defence keep the factors at 1: 3 units x 2 = 6 damage unless lucky.
    Rng probe = sim.rng;
    ASSERT_GE(probe.randf(), 0.0833);  // a lucky strike would double the numbers
    sim._resolve_single_strike(0, 1, false, 0);
    SCOPED_TRACE(c.tag);
    c.check(sim);
  }
}

}  // namespace
}  // namespace qdr

namespace qdr {
namespace {

TEST(BattleEnd, ReflectedBlowKillingBothLastStacksIsADraw) {
  test::Loader L;
  L.unit("U_GLASS", {.hp = 1, .atk = 5, .dmg_min = 10, .dmg_max = 10});
  L.unit("U_MIRROR", {.hp = 5, .tags = {"REFLECT_MELEE_15"}});
  HexCombatSim sim;
  sim.setup_battle(L.data, 1, test::hero(), test::army({{"U_GLASS", 1}}), test::hero(), test::army({{"U_MIRROR", 1}}));
  sim.stacks[1].pos = Cell{1, 0};
  ASSERT_EQ(sim.active_stack_idx, 0);
  // The blow of 10 kills the mirror, and 15 percent of it, cut to 1, still comes back and kills
  // the glass unit. The winner must be settled only after both deaths, otherwise one side would
  // win instead of the draw, 2.
  ASSERT_TRUE(sim.act_attack(1));
  EXPECT_FALSE(sim.stacks[0].alive);
  EXPECT_FALSE(sim.stacks[1].alive);
  EXPECT_TRUE(sim.finished);
  EXPECT_EQ(sim.winner_side, 2);
  EXPECT_EQ(sim.active_stack_idx, -1);
}

}  // namespace
}  // namespace qdr
