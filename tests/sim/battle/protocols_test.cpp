/*
 * Checks protocols from their price and damage numbers up to full casts in a running battle. The
 * price cases work on bare hero and protocol records; the other tests start a battle through
 * setup, choose the acting stack with make_active, and then cast or call a rule directly. A cast
 * is either refused, which must leave the state digest and tokens alone, or paid, even when it
 * then has no effect, and the tests keep these two outcomes apart. A side has one cast per round,
 * so a test that needs a second one from the same side clears hero_cast_used_round by hand.
 */
#include <gtest/gtest.h>

#include "sim/battle/hex_combat_sim.h"
#include "protocols_fixture.h"

namespace qdr {
namespace {

using namespace testing_protocols;

// The id and effect are dummies, because these records are only priced and never cast.
ojson proto(const char* school, int64_t cost, int64_t level, bool mass = false, bool hard_cc = false) {
  return {{"id", "P"}, {"scope", "COMBAT"}, {"effect", "X"}, {"school", school}, {"token_cost", cost},
          {"level", level}, {"expert_mass", mass}, {"hard_cc", hard_cc}};
}

TEST(ProtocolCost, DiscountsAndMassSurcharge) {
  struct Case {
    const char* name;
    ojson hero;
    ojson protocol;
    int64_t cost;
  };
  const ojson red = {{"arena_perk", "REDTEAM_TOKEN_COST_MINUS_30"}};
  ojson red_wis = red;
  red_wis["sub_skills"] = {"SUB_WIS_COST_MINUS_15"};
  // Mastery 3 turns a DISRUPT protocol marked expert_mass into a mass cast, which adds a flat 4
  // tokens at level 1 but nothing at level 3.
  const ojson infra3 = {{"skills", {{"SK_INFRA_M", 3}}}};
  ojson infra3_red = infra3;
  infra3_red["arena_perk"] = "REDTEAM_TOKEN_COST_MINUS_30";
  const ojson cheap_cc = {{"sub_skills", {"SUB_RED_CHEAP_CC"}}};
  const ojson wis = {{"sub_skills", {"SUB_WIS_COST_MINUS_15"}}};
  // The surcharge goes on before the discount, and the fraction is dropped: (10 + 4) x 0.7 = 9.8
  // costs 9. In the same way 15 percent off a cost of 1 is 0.85 and costs 0, so there is no
  // minimum price of 1.
  const Case cases[] = {
      {"plain", ojson::object(), proto("DISRUPT", 10, 1), 10},
      {"red team on disrupt", red, proto("DISRUPT", 10, 1), 7},
      {"red team on support", red, proto("SUPPORT", 10, 1), 10},
      {"red team and wisdom", red_wis, proto("DISRUPT", 10, 1), 5},
      {"expert mass level 1", infra3, proto("DISRUPT", 10, 1, true), 14},
      {"expert mass with red team", infra3_red, proto("DISRUPT", 10, 1, true), 9},
      {"expert mass level 3 pays no surcharge", infra3, proto("DISRUPT", 10, 3, true), 10},
      {"mass by sub-skill", {{"sub_skills", {"SUB_INF_MASS_SLOW"}}}, proto("DISRUPT", 10, 2, true), 14},
      {"mastery of another school", infra3, proto("SUPPORT", 10, 1, true), 10},
      {"cheap control on hard control", cheap_cc, proto("DISRUPT", 10, 1, false, true), 7},
      {"cheap control on soft protocol", cheap_cc, proto("DISRUPT", 10, 1), 10},
      {"cost 1 falls to 0", wis, proto("SUPPORT", 1, 1), 0},
      {"negative data cost counts as 0", ojson::object(), proto("SUPPORT", -7, 1), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HexCombatSim::protocol_token_cost(c.hero, c.protocol), c.cost) << c.name;
    // The price can be asked with the raw hero record or with the built battle state. Running both
    // over the same cases keeps the two overloads in step; bars is only there because the builder
    // needs it.
    int64_t bars = 0;
    BattleHeroState st = HexCombatSim::_build_hero_state(c.hero, bars);
    EXPECT_EQ(HexCombatSim::protocol_token_cost(st, c.protocol), c.cost) << c.name << " (hero state)";
  }
}

// Side 0 has four stacks and side 1 has six. Both heroes know every protocol in the fixture data
// and start with 60 tokens, so a refusal here is not due to a missing protocol.
class ProtocolBattle : public ::testing::Test {
 protected:
  void SetUp() override {
    setup(b, hero("FRONTIER_SCALE", 2, 6, all_protocols()),
          army({{"FR_T1", 20}, {"FR_T2", 10}, {"FR_T3", 6}, {"FR_T4", 4}}),
          hero("SAFETY_GOVERNANCE", 2, 6, all_protocols()),
          army({{"SG_T1", 20}, {"SG_T2", 10}, {"SG_T3", 6}, {"SG_T4", 4}, {"SG_T5", 3}, {"SG_T6", 2}}));
  }
  static ojson all_protocols() {
    ojson ids = ojson::array();
    for (const auto& id : fixture_data().protocols.ids()) ids.push_back(id);
    return ids;
  }
  // First stack of a side.
  int first_of(int side) const {
    // Tests reach the other stacks by adding to this index, as in first_of(1) + 3 for the fourth
    // enemy, which relies on a side's stacks standing next to each other in the list.
    for (const auto& s : b.stacks)
      if (s.side == side) return s.idx;
    return -1;
  }
  BattleStack& st(int i) { return b.stacks[static_cast<size_t>(i)]; }
  HexCombatSim b;
};

TEST_F(ProtocolBattle, OneCastPerSidePerRound) {
  const int a0 = first_of(0), a1 = first_of(0) + 1, e0 = first_of(1);
  make_active(b, a0);
  const int64_t tokens = b.heroes[0].tokens;
  ASSERT_TRUE(b.act_cast_protocol("P_ALG_BLESS", a0));
  EXPECT_EQ(b.heroes[0].tokens, tokens - 5);
  EXPECT_EQ(b.protocol_tokens_spent[0], 5);
  EXPECT_EQ(b.telemetry_casts[0], 1);
  EXPECT_EQ(b.active_stack_idx, a0) << "a cast keeps the turn";
  EXPECT_EQ(b.action_log.back(), "R1:CAST:0:P_ALG_BLESS->" + std::to_string(a0));

  std::string digest = b.arena_state_digest();
  // The stack is still active and has tokens; what is used up is its side's cast for this round.
  EXPECT_FALSE(b.act_cast_protocol("P_ALG_BLESS", a1));
  EXPECT_EQ(b.arena_state_digest(), digest);
  make_active(b, a1);
  // Taken again because make_active has itself changed the state since the last digest.
  digest = b.arena_state_digest();
  EXPECT_FALSE(b.act_cast_protocol("P_DIF_LIGHTNING", e0)) << "another stack of the same side";
  EXPECT_EQ(b.arena_state_digest(), digest);

  make_active(b, e0);
  EXPECT_TRUE(b.act_cast_protocol("P_ALG_BLESS", e0)) << "the other side still may cast";
}

TEST_F(ProtocolBattle, RefusedCastsChangeNothing) {
  const int a0 = first_of(0), e0 = first_of(1);
  make_active(b, a0);
  st(e0 + 1).statuses.set("LAW_VEIL", 2);
  st(e0 + 2).alive = false;
  // The empty purse of the other side must not matter: the cast at the end still succeeds for side
  // 0.
  b.heroes[1].tokens = 0;
  struct Case {
    const char* pid;
    int target;
    Cell cell;
  };
  const Case cases[] = {
      {"P_NOT_THERE", e0, {-1, -1}},          // unknown id
      {"P_T_WORLD", e0, {-1, -1}},            // not a combat protocol
      {"P_DIF_LIGHTNING", 99, {-1, -1}},      // index out of range
      {"P_DIF_LIGHTNING", -1, {-1, -1}},      // no target
      {"P_DIF_LIGHTNING", e0 + 2, {-1, -1}},  // dead target
      {"P_RED_BERSERK", e0 + 1, {-1, -1}},    // level 4 against the veil
      {"P_T_BARRIER", -1, st(e0).pos},        // barrier on a stack
  };
  for (const auto& c : cases) {
    const std::string digest = b.arena_state_digest();
    // Compared on its own as well: a refused cast that drew a random number would shift every
    // later roll of the battle.
    const uint64_t rng_state = b.rng.state();
    EXPECT_FALSE(b.act_cast_protocol(c.pid, c.target, c.cell)) << c.pid << " " << c.target;
    EXPECT_EQ(b.arena_state_digest(), digest) << c.pid;
    EXPECT_EQ(b.rng.state(), rng_state) << c.pid;
  }
  // One token short of the price of 5.
  b.heroes[0].tokens = 4;
  EXPECT_FALSE(b.act_cast_protocol("P_ALG_BLESS", a0)) << "tokens below the cost";
  b.heroes[0].tokens = 10;
  // This also shows that none of the refusals above used up the side's cast for the round.
  EXPECT_TRUE(b.act_cast_protocol("P_T_BIG_BOLT", e0 + 1)) << "level 5 passes the veil";
}

TEST(ProtocolDamage, DirectHitWithSorceryAndResistance) {
  HexCombatSim b;
  ojson caster = hero("FRONTIER_SCALE", 3, 5);
  caster["skills"] = {{"SK_SORCERY", 2}};
  ojson defender = hero("SAFETY_GOVERNANCE");
  defender["skills"] = {{"SK_RESISTANCE", 3}};  // magic resistance 0.25
  setup(b, caster, army({{"FR_T1", 5}}), defender, army({{"SG_T7", 3}}));
  auto hits = b.protocol_damage_hits(*fixture_data().protocols.find("P_DIF_LIGHTNING"), 0, 1);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].idx, 1);
  // The fraction is dropped once, at the end: 161 x 1.18 = 189.98, and x 0.75 gives 142.485.
  // Cutting to 189 after the first step would end at 141.
  EXPECT_EQ(hits[0].damage, 142);  // floor(161 x 1.18 x 0.75)
}

TEST_F(ProtocolBattle, ChainBouncesByIndexAndHalves) {
  const ojson& chain = *fixture_data().protocols.find("P_DIF_CHAIN_DIST");
  const int e0 = first_of(1);
  // Target the fourth enemy: bounces go to the lowest other indices, not the nearest.
  auto hits = b.protocol_damage_hits(chain, 0, e0 + 3);
  ASSERT_EQ(hits.size(), 4u);
  const int want_idx[] = {e0 + 3, e0, e0 + 1, e0 + 2};
  // Each bounce does half of the hit before it without the fraction, so 65 leads to 32 and then
  // 16.
  const int64_t want_dmg[] = {130, 65, 32, 16};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(hits[i].idx, want_idx[i]);
    EXPECT_EQ(hits[i].damage, want_dmg[i]);
  }
  // The sub-skill adds a fourth bounce, which does half of 16.
  b.heroes[0].sub_skills = {"SUB_DIF_CHAIN_5"};
  hits = b.protocol_damage_hits(chain, 0, e0);
  ASSERT_EQ(hits.size(), 5u);
  EXPECT_EQ(hits[4].damage, 8);
  // Side 0 still has four living stacks after this, so the single hit below also shows that the
  // chain does not jump to the caster's side.
  for (int i = e0 + 1; i < static_cast<int>(b.stacks.size()); ++i) st(i).alive = false;
  hits = b.protocol_damage_hits(chain, 0, e0);
  EXPECT_EQ(hits.size(), 1u) << "no other living stack, no bounce";
  st(e0 + 4).alive = true;
  // With one enemy back, the chain has one place to go, although it is the last stack but one.
  EXPECT_EQ(b.protocol_damage_hits(chain, 0, e0).size(), 2u);
}

TEST_F(ProtocolBattle, AreaHurtsOwnStacksAndSparesOverheatImmune) {
  const int a0 = first_of(0), a1 = a0 + 1, e0 = first_of(1);
  st(e0).pos = {5, 3};
  st(a1).pos = {4, 3};                                // own stack next to the target
  st(e0 + 1).pos = {6, 4};                            // enemy within 2
  set_tags(st(e0 + 1), {"IMMUNE_OVERHEAT"});          // ... but immune
  st(e0 + 2).pos = {7, 1};                            // enemy 2 away? (7,1) to (5,3) is 3
  make_active(b, a0);
  auto hits = b.protocol_damage_hits(*fixture_data().protocols.find("P_RED_INFERNO"), 0, e0);
  std::vector<int> hit_idx;
  for (const auto& h : hits) hit_idx.push_back(h.idx);
  // An area lists its hits by stack index, so the caster's own stack comes before the target,
  // unlike a chain, which starts with the target.
  EXPECT_EQ(hit_idx, (std::vector<int>{a1, e0}));
  const int64_t own_hp = HexCombatSim::_stack_total_hp(st(a1));
  ASSERT_TRUE(b.act_cast_protocol("P_RED_INFERNO", e0));
  // Total hit points are compared because damage may show in the count, in the top creature, or in
  // both.
  EXPECT_LT(HexCombatSim::_stack_total_hp(st(a1)), own_hp);

  // The all-units protocol reaches every living stack, own ones included.
  HexCombatSim c;
  setup(c, hero("FRONTIER_SCALE"), army({{"FR_T7", 2}, {"FR_T6", 2}}), hero("SAFETY_GOVERNANCE"),
        army({{"SG_T7", 2}}));
  // Two own stacks and one enemy, although only the enemy, index 2, was named as the target.
  EXPECT_EQ(c.protocol_damage_hits(*fixture_data().protocols.find("P_T_ARMAGEDDON"), 0, 2).size(), 3u);
}

TEST_F(ProtocolBattle, HardControlWindow) {
  const int e0 = first_of(1);
  struct Step {
    int64_t round;
    int64_t base;
    int64_t turns;  // 0: refused
  };
  // The first use holds for the full 5 turns and the second, two rounds later, for half: 5 / 2 =
  // 2. The next two are refused. By round 11 the uses of rounds 3 and 5 no longer count, and the
  // refused tries were never counted, so the full 5 returns. In round 12 half of 1 would be 0, but
  // at least one turn is kept.
  const Step steps[] = {{3, 5, 5}, {5, 5, 2}, {7, 5, 0}, {8, 5, 0}, {11, 5, 5}, {12, 1, 1}};
  for (const auto& s : steps) {
    b.round_num = s.round;
    // Only the statuses are cleared. cc_history has to stay, since it carries the earlier uses
    // from step to step, and a leftover BLIND would hide a refusal.
    st(e0).statuses.clear();
    b.last_combat_events.clear();
    b._apply_hard_cc(e0, "BLIND", s.base);
    const int64_t* turns = st(e0).statuses.find("BLIND");
    // A missing status gives a null pointer, which is read as 0 turns and so matches a refused
    // step.
    EXPECT_EQ(turns ? *turns : 0, s.turns) << "round " << s.round;
    EXPECT_EQ(count_events(b, "CONTROL"), s.turns ? 1 : 0) << "round " << s.round;
  }
  // The window is per control id.
  b._apply_hard_cc(e0, "BERSERK", 1);
  EXPECT_TRUE(st(e0).has_status("BERSERK"));
  // Immunity: tag, and the hero's sub-skill, keep no history.
  set_tags(st(e0 + 1), {"IMMUNE_MIND"});
  b._apply_hard_cc(e0 + 1, "BLIND", 3);
  EXPECT_FALSE(st(e0 + 1).has_status("BLIND"));
  EXPECT_TRUE(st(e0 + 1).cc_history.empty());
  b.heroes[1].sub_skills = {"SUB_RES_CC_IMMUNE"};
  // The sub-skill belongs to the hero, so it covers a stack that has no immunity tag of its own.
  b._apply_hard_cc(e0 + 2, "BLIND", 3);
  EXPECT_FALSE(st(e0 + 2).has_status("BLIND"));
}

TEST_F(ProtocolBattle, VeilKeepsEnemiesOutOfMassListsButNotOwnBuffs) {
  const int a0 = first_of(0), e0 = first_of(1);
  // With this mastery the slow spreads from the target to the other enemies, and at level 1 it
  // pays the surcharge.
  b.heroes[0].skills = {{"SK_INFRA_M", 3}};
  st(e0 + 1).statuses.set("LAW_VEIL", 3);
  // Immunity and veil work at different points: the immune stack is still listed as a target and
  // only escapes the status, while the veiled one never gets on the list.
  set_tags(st(e0 + 2), {"IMMUNE_SOFT_DEBUFF"});
  make_active(b, a0);
  ASSERT_TRUE(b.act_cast_protocol("P_INF_SLOW", e0));  // mass slow, level 1
  EXPECT_EQ(b.heroes[0].tokens, 60 - 10);              // 6 + 4 mass surcharge
  EXPECT_EQ(*st(e0).statuses.find("SLOW"), 2);
  EXPECT_FALSE(st(e0 + 1).has_status("SLOW")) << "veiled";
  EXPECT_FALSE(st(e0 + 2).has_status("SLOW")) << "soft-debuff immune";
  EXPECT_TRUE(st(e0 + 3).has_status("SLOW"));
  // Target events: the immune stack is in the list (event written), the veiled one is not.
  int targets = count_events(b, "PROTOCOL_TARGET");
  EXPECT_EQ(targets, 4);  // six enemies minus the target and the veiled one

  // An own veiled stack can still be buffed.
  HexCombatSim c;
  setup(c, hero("FRONTIER_SCALE", 2, 5, ojson::array({"P_ALG_BLESS"})), army({{"FR_T1", 5}}),
        hero("SAFETY_GOVERNANCE"), army({{"SG_T1", 5}}));
  c.stacks[0].statuses.set("LAW_VEIL", 3);
  make_active(c, 0);
  EXPECT_TRUE(c.act_cast_protocol("P_ALG_BLESS", 0));
  EXPECT_TRUE(c.stacks[0].has_status("BLESS"));
}

TEST_F(ProtocolBattle, BarrierPlacement) {
  const int a0 = first_of(0);
  make_active(b, a0);
  ASSERT_TRUE(b.act_cast_protocol("P_T_BARRIER", -1, Cell{-1, -1}));
  const BattleObstacle* o = b.obstacles.find(Cell{5, 3});
  ASSERT_NE(o, nullptr) << "an off-board cell lands on (5, 3)";
  EXPECT_EQ(o->hp, 120 + 30 * 2);
  EXPECT_EQ(o->turns_left, 2);
  EXPECT_TRUE(o->destructible);
  EXPECT_EQ(b.action_log.back(), "R1:CAST:0:P_T_BARRIER@5,3");

  // A cell that would close off part of the board costs nothing.
  HexCombatSim c;
  setup(c, hero("FRONTIER_SCALE", 2, 5, ojson::array({"P_T_BARRIER"})), army({{"FR_T1", 5}}),
        hero("SAFETY_GOVERNANCE"), army({{"SG_T1", 5}}));
  // Column 5 is filled from row 0 to row 6 except for row 2. That cell is the last way through,
  // and a barrier on it would cut the board in two.
  for (int r = 0; r < 7; ++r)
    if (r != 2) c.obstacles.set(Cell{5, r}, fixed_rock());
  make_active(c, 0);
  const int64_t tokens = c.heroes[0].tokens;
  EXPECT_FALSE(c.act_cast_protocol("P_T_BARRIER", -1, Cell{5, 2}));
  EXPECT_FALSE(c.act_cast_protocol("P_T_BARRIER", -1, Cell{5, 1})) << "an obstacle is there";
  EXPECT_EQ(c.heroes[0].tokens, tokens);
  // The refusals leave the side's cast for the round unused as well.
  EXPECT_FALSE(c.hero_cast_used_round[0]);
}

TEST_F(ProtocolBattle, CloneActsThisRoundAndIsNoSurvivor) {
  const int a1 = first_of(0) + 1;  // 10 x FR_T2
  // Raised above the 10 it started with, to show that the clone copies the present count and not
  // the one from set-up.
  st(a1).count = 12;
  make_active(b, first_of(0));
  const size_t n = b.stacks.size();
  ASSERT_TRUE(b.act_cast_protocol("P_T_CLONE", a1));
  ASSERT_EQ(b.stacks.size(), n + 1);
  const BattleStack& clone = b.stacks.back();
  EXPECT_EQ(clone.idx, static_cast<int>(n));
  EXPECT_TRUE(clone.is_clone);
  EXPECT_EQ(clone.count, 12);
  EXPECT_EQ(clone.max_hp, 1);
  // The copies have 1 hit point each, so twelve of them make 12 in all, however tough the original
  // is.
  EXPECT_EQ(HexCombatSim::_stack_total_hp(clone), 12);
  EXPECT_EQ(HexGrid::hex_distance(clone.pos, st(a1).pos), 1);
  EXPECT_EQ(b.normal_queue.back(), clone.idx) << "acts later this round";
  // These are the four stacks side 0 began with.
  EXPECT_EQ(b.get_surviving_army(0).size(), 4u) << "the clone is no survivor";
  // A clone cast on an enemy is paid and does nothing.
  make_active(b, first_of(1));
  EXPECT_TRUE(b.act_cast_protocol("P_T_CLONE", first_of(0)));
  EXPECT_EQ(b.stacks.size(), n + 1);
}

TEST_F(ProtocolBattle, TeleportToCellOrFallback) {
  const int a0 = first_of(0), a2 = a0 + 2;
  make_active(b, a0);
  ASSERT_TRUE(b.act_cast_protocol("P_T_TELEPORT", a2, Cell{4, 4}));
  EXPECT_EQ(st(a2).pos, (Cell{4, 4}));
  // Aimed at a taken cell: the first free neighbour of (6, row) in neighbour order.
  b.round_num = 2;
  // Side 0 has already cast, so its mark is cleared to allow a second cast in the same test.
  b.hero_cast_used_round = {false, false};
  st(first_of(1)).pos = {7, 4};  // east neighbour of (6, 4) taken
  // A taken cell does not refuse the cast. The fallback uses row 4, where the first teleport left
  // the stack, and not the row of the cell aimed at.
  ASSERT_TRUE(b.act_cast_protocol("P_T_TELEPORT", a2, st(a0).pos));
  // East comes first in neighbour order and is blocked above, so the second neighbour is chosen.
  EXPECT_EQ(st(a2).pos, (Cell{6, 3})) << "north-east of (6, 4) in an even row";
  EXPECT_EQ(b.last_combat_events.back().to, (Cell{6, 3}));
}

TEST_F(ProtocolBattle, BerserkStrikesNearestEvenAnAlly) {
  const int a0 = first_of(0), e0 = first_of(1);
  st(e0).pos = {5, 3};
  st(e0 + 1).pos = {6, 3};  // its own ally next to it
  // Two steps from the target, against one step for its own ally, so the ally is the nearest
  // stack.
  st(a0).pos = {3, 3};
  make_active(b, a0);
  const int64_t ally_hp = HexCombatSim::_stack_total_hp(st(e0 + 1));
  ASSERT_TRUE(b.act_cast_protocol("P_RED_BERSERK", e0));
  EXPECT_TRUE(st(e0).has_status("BERSERK"));
  EXPECT_LT(HexCombatSim::_stack_total_hp(st(e0 + 1)), ally_hp);
  // The ally that was struck hits back once, as in a normal melee attack.
  EXPECT_EQ(count_events(b, "COUNTER"), 1);

  // The jailbreak aura on the target's side blocks it: paid, no strike.
  HexCombatSim c;
  setup(c, hero("FRONTIER_SCALE", 2, 5, ojson::array({"P_RED_BERSERK"})), army({{"FR_T1", 5}}),
        hero("SAFETY_GOVERNANCE"), army({{"SG_T1", 5}, {"SG_T7", 1}}));
  make_active(c, 0);
  const uint64_t rng_state = c.rng.state();
  ASSERT_TRUE(c.act_cast_protocol("P_RED_BERSERK", 1));
  EXPECT_FALSE(c.stacks[1].has_status("BERSERK"));
  // The generator has not moved, so no strike was even rolled.
  EXPECT_EQ(c.rng.state(), rng_state);
  EXPECT_EQ(count_events(c, "COUNTER"), 0);
}

TEST_F(ProtocolBattle, UnknownEffectIsPaidAndDoesNothing) {
  make_active(b, first_of(0));
  // The record exists in the data, so the cast goes through its checks and is paid; an id that is
  // not in the data is refused for free.
  ASSERT_TRUE(b.act_cast_protocol("P_T_UNKNOWN", first_of(1)));
  EXPECT_EQ(b.heroes[0].tokens, 60 - 3);
  EXPECT_TRUE(b.hero_cast_used_round[0]);
  // The cast event is the last one, so no effect wrote anything after it.
  EXPECT_EQ(b.last_combat_events.back().type, "CAST");
}

TEST_F(ProtocolBattle, DefenceDebuffStacksAndHealRevives) {
  const int a0 = first_of(0), e0 = first_of(1);
  make_active(b, a0);
  ASSERT_TRUE(b.act_cast_protocol("P_DIF_PRUNE", e0));
  b.hero_cast_used_round[0] = false;
  ASSERT_TRUE(b.act_cast_protocol("P_DIF_PRUNE", e0));
  // Each cast takes 4 and they add up; the second does not merely renew the first.
  EXPECT_EQ(st(e0).def_buff, -8);
  // Healing raises fallen creatures, never past the starting count.
  b.hero_cast_used_round[0] = false;
  st(a0).count = 5;
  ASSERT_TRUE(b.act_cast_protocol("P_INF_RESURRECT", a0));  // 80 + 100 hit points of 10-hp creatures
  // 180 hit points would raise 18 creatures and bring 5 to 23, but the stack started with 20 and
  // stops there.
  EXPECT_EQ(st(a0).count, 20);
}

TEST(ProtocolMends, CastKillingOwnActiveStackPassesTheTurn) {
  HexCombatSim b;
  setup(b, hero("FRONTIER_SCALE", 6, 8, ojson::array({"P_RED_INFERNO"})), army({{"FR_T1", 1}, {"FR_T7", 3}}),
        hero("SAFETY_GOVERNANCE"), army({{"SG_T7", 5}, {"SG_T6", 5}}));
  // The caster's single creature stands next to the target on (5, 3), inside the area of its own
  // hero's protocol.
  b.stacks[0].pos = {4, 3};
  b.stacks[2].pos = {5, 3};
  make_active(b, 0);
  ASSERT_TRUE(b.act_cast_protocol("P_RED_INFERNO", 2));
  ASSERT_FALSE(b.stacks[0].alive);
  // The other stack of side 0 is still standing, so the turn has to pass on instead of the battle
  // ending.
  ASSERT_FALSE(b.finished);
  // A cast normally keeps the turn, but a dead stack cannot act, so the next living one must take
  // over.
  EXPECT_NE(b.active_stack_idx, 0);
  ASSERT_NE(b.get_active_stack(), nullptr);
  EXPECT_TRUE(b.get_active_stack()->alive);
}

TEST(ProtocolMends, ArenaCastNeedsTheHerosOwnProtocol) {
  HexCombatSim b;
  setup(b, hero("FRONTIER_SCALE", 2, 5, ojson::array({"P_ALG_BLESS"})), army({{"FR_T1", 5}}),
        hero("SAFETY_GOVERNANCE"), army({{"SG_T1", 5}}));
  make_active(b, 0);
  const std::string digest = b.arena_state_digest();
  // The protocol is in the fixture data and stack 1 is a living enemy, so only the hero's own list
  // stands in the way. The empty array means that no cell is given.
  EXPECT_FALSE(b.apply_arena_command("cast", ojson::array({"P_DIF_LIGHTNING", 1, ojson::array()}), 0));
  EXPECT_EQ(b.arena_state_digest(), digest);
  EXPECT_TRUE(b.apply_arena_command("cast", ojson::array({"P_ALG_BLESS", 0, ojson::array()}), 0));
}

TEST(ProtocolEnd, DamageKillingLastEnemyEndsTheBattleAtOnce) {
  HexCombatSim b;
  setup(b, hero("FRONTIER_SCALE", 5, 5, ojson::array({"P_DIF_LIGHTNING"})), army({{"FR_T1", 5}}),
        hero("SAFETY_GOVERNANCE"), army({{"SG_T1", 2}}));
  make_active(b, 0);
  ASSERT_TRUE(b.act_cast_protocol("P_DIF_LIGHTNING", 1));
  EXPECT_TRUE(b.finished);
  EXPECT_EQ(b.winner_side, 0);
  // The battle is over within the cast itself, and the turn does not move on from the stack that
  // cast.
  EXPECT_EQ(b.active_stack_idx, 0);
}

}  // namespace
}  // namespace qdr
