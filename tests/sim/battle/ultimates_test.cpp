/*
 * Fires concentration skills through act_use_concentration_skill on a fixed eight-stack battle and
 * checks what they cost, whom they reach and what they report. A case puts a stack on turn with
 * make_active, sets its side's conc_bars, targets a stack index or a cell, then reads stacks, bars
 * and last_combat_events. Because a successful skill ends the turn, make_active and the bars are
 * set again before a further use.
 */
#include <gtest/gtest.h>

#include "sim/battle/hex_combat_sim.h"
#include "protocols_fixture.h"

namespace qdr {
namespace {

using namespace testing_protocols;

// googletest builds a new fixture object and runs SetUp for each test, so a test may overwrite
// stacks, bars and queues in b without touching the others.
class UltBattle : public ::testing::Test {
 protected:
  void SetUp() override {
    setup(b, hero("FRONTIER_SCALE"), army({{"FR_T3", 6}, {"FR_T5", 4}, {"FR_T6", 3}, {"FR_T7", 2}}),
          hero("SAFETY_GOVERNANCE"), army({{"SG_T1", 20}, {"SG_T3", 10}, {"SG_T4", 5}, {"SG_T7", 2}}));
  }
  BattleStack& st(int i) { return b.stacks[static_cast<size_t>(i)]; }
  // Searches from the newest event backwards and gives null when no ULT is listed. The pointer
  // aims into last_combat_events, so it must not be used after that list is cleared or grows.
  const CombatEvent* last_ult() const {
    for (auto it = b.last_combat_events.rbegin(); it != b.last_combat_events.rend(); ++it)
      if (it->type == "ULT") return &*it;
    return nullptr;
  }
  HexCombatSim b;  // side 0: stacks 0-3, side 1: stacks 4-7
};

TEST_F(UltBattle, CostsBarsAndUses) {
  make_active(b, 7);  // SG_T7, SANCTION_SIPHON, 3 bars
  // One bar short of the price: the call must be refused, and comparing digests shows that nothing
  // the digest covers has changed.
  b.conc_bars[1] = 2;
  const std::string digest = b.arena_state_digest();
  EXPECT_FALSE(b.act_use_concentration_skill(3));
  EXPECT_EQ(b.arena_state_digest(), digest);

  b.conc_bars[1] = 3;
  b.conc_points[1] = 0;
  b.heroes[0].tokens = 10;
  ASSERT_TRUE(b.act_use_concentration_skill(3));
  EXPECT_EQ(b.conc_bars[1], 0);
  EXPECT_EQ(b.conc_points[1], 0);
  EXPECT_EQ(st(7).skill_uses_left, 0);
  EXPECT_EQ(b.telemetry_ults[1], 1);
  EXPECT_EQ(b.heroes[0].tokens, 0) << "the enemy hero loses 15 tokens, not below 0";
  EXPECT_NE(std::find(b.action_log.begin(), b.action_log.end(), "R1:ULT:7:SANCTION_SIPHON"), b.action_log.end());
  EXPECT_NE(b.active_stack_idx, 7) << "the ultimate ends the turn";
  const CombatEvent* ult = last_ult();
  ASSERT_NE(ult, nullptr);
  EXPECT_EQ(ult->sid, "SANCTION_SIPHON");
  EXPECT_EQ(ult->to, st(3).pos);
  EXPECT_EQ(ult->faction, "SAFETY_GOVERNANCE");
  EXPECT_GT(ult->preceding_count, 0);

  make_active(b, 7);
  b.conc_bars[1] = 3;
  EXPECT_FALSE(b.act_use_concentration_skill(3)) << "no uses left";
  make_active(b, 4);  // SG_T1 has no skill record
  EXPECT_FALSE(b.act_use_concentration_skill(3));
}

TEST_F(UltBattle, KillswitchDamageAndStun) {
  make_active(b, 5);  // SG_T3, FORCED_KILLSWITCH
  b.conc_bars[1] = 1;
  BattleStack& t = st(0);
  // Ten units of 12 hit points make 120, and an average damage of 5 gives 50. The two limits are
  // then 30 and 42, so the damage term decides and 90 hit points remain.
  t.count = 10;
  t.dmg_min = 4;
  t.dmg_max = 6;
  t.max_hp = 12;
  t.top_hp = 12;
  const uint64_t rng_state = b.rng.state();
  ASSERT_TRUE(b.act_use_concentration_skill(0));
  EXPECT_EQ(HexCombatSim::_stack_total_hp(st(0)), 120 - 30);  // min(floor(0.6 x 50), floor(0.35 x 120))
  EXPECT_TRUE(st(0).has_status("KILLSWITCH_STUN"));
  EXPECT_EQ(b.rng.state(), rng_state) << "the stun and its damage draw nothing";

  // Meanwhile it does not strike back...
  st(4).pos = {1, 0};
  st(4).count = 5;
  make_active(b, 4);
  // With only stack 6 queued, the turn after the attack does not go to stack 0, so its stun is
  // still there for the lost-turn check below.
  b.normal_queue = {6};
  b.wait_queue.clear();
  b.extra_queue.clear();
  b.last_combat_events.clear();
  ASSERT_TRUE(b.act_attack(0));
  EXPECT_EQ(count_events(b, "COUNTER"), 0);
  // ... and it loses its next turn.
  b.normal_queue = {0, 6};
  b.extra_queue.clear();
  b.active_stack_idx = -1;
  // Stack 0 heads the queue, yet the advance must pass over it to 6 and use up the stun on the
  // way.
  b._advance();
  EXPECT_EQ(b.active_stack_idx, 6);
  EXPECT_FALSE(st(0).has_status("KILLSWITCH_STUN"));
}

TEST_F(UltBattle, TerrainRewriteNeedsAFreeCellThatKeepsTheBoardWhole) {
  st(1).concentration_skill = {{"id", "TERRAIN_REWRITE"}, {"bars", 1}, {"uses_per_battle", 1}};
  st(1).skill_uses_left = 1;
  make_active(b, 1);
  b.conc_bars[0] = 1;
  // Rocks fill column 5 except row 4, leaving one gap between the two halves. A rock there would
  // close it, while one at {3, 3} leaves it open.
  for (int r = 0; r < 7; ++r)
    if (r != 4) b.obstacles.set(Cell{5, r}, fixed_rock());
  EXPECT_FALSE(b.act_use_concentration_skill(-1, Cell{5, 4})) << "would split the board";
  EXPECT_FALSE(b.act_use_concentration_skill(-1, st(4).pos)) << "a stack stands there";
  EXPECT_EQ(b.conc_bars[0], 1);
  EXPECT_EQ(st(1).skill_uses_left, 1);
  ASSERT_TRUE(b.act_use_concentration_skill(-1, Cell{3, 3}));
  const BattleObstacle* rock = b.obstacles.find(Cell{3, 3});
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->hp, 150);
  EXPECT_EQ(rock->turns_left, 3);
  EXPECT_TRUE(rock->destructible);
}

TEST_F(UltBattle, ReviveHealOrLock) {
  // SG_T4 (stack 6) holds TECH_LOCKOUT_OR_REVIVE.
  st(6).skill_uses_left = 5;
  BattleStack& fallen = st(5);
  fallen.initial_count = 7;
  fallen.alive = false;
  fallen.count = 0;
  fallen.top_hp = 0;
  fallen.shield_hp = 4;

  // Its cell taken: refused, nothing paid.
  st(0).pos = fallen.pos;
  make_active(b, 6);
  b.conc_bars[1] = 3;
  EXPECT_FALSE(b.act_use_concentration_skill(5));
  EXPECT_EQ(b.conc_bars[1], 3);
  // Moves the blocker off; the same call with the same three bars now succeeds, so the occupied
  // cell was what stopped it.
  st(0).pos = {0, 0};

  ASSERT_TRUE(b.act_use_concentration_skill(5));
  EXPECT_TRUE(st(5).alive);
  EXPECT_EQ(st(5).count, 3);  // ceil(0.3 x 7)
  EXPECT_EQ(st(5).top_hp, st(5).max_hp);
  EXPECT_EQ(st(5).shield_hp, 4);

  // A living ally: 35 % of its starting hit points, never past the starting count.
  make_active(b, 6);
  b.conc_bars[1] = 2;
  BattleStack& ally = st(4);  // 20 x 9 hp
  // 15 of 20 units hold 135 hit points; a heal of 63 would give 198, so the cap at 180 cuts it.
  // With 5 units the second heal fits whole and gives 108.
  ally.count = 15;
  ASSERT_TRUE(b.act_use_concentration_skill(4));
  EXPECT_EQ(HexCombatSim::_stack_total_hp(st(4)), 20 * 9);
  make_active(b, 6);
  b.conc_bars[1] = 2;
  ally.count = 5;
  ally.top_hp = ally.max_hp;
  ASSERT_TRUE(b.act_use_concentration_skill(4));
  EXPECT_EQ(HexCombatSim::_stack_total_hp(st(4)), 45 + 63);  // floor(0.35 x 20 x 9)

  // An enemy is locked.
  make_active(b, 6);
  b.conc_bars[1] = 2;
  ASSERT_TRUE(b.act_use_concentration_skill(2));
  EXPECT_TRUE(st(2).has_status("TECH_LOCKED"));
}

TEST_F(UltBattle, RamChargeRestoresDefenceBuff) {
  make_active(b, 2);  // FR_T6, HBM_RAM_CHARGE
  b.conc_bars[0] = 2;
  // A nonzero start matters: had the skill left the buff lowered or reset it to 0, the comparison
  // with 3 after the strike would fail.
  st(7).def_buff = 3;
  ASSERT_TRUE(b.act_use_concentration_skill(7));
  EXPECT_EQ(st(7).def_buff, 3);
}

TEST_F(UltBattle, SparseBurstAndRecipientsByTier) {
  // One enemy left: a single strike; the tier-5 user lists only the landing cell.
  for (int i = 5; i < 8; ++i) st(i).alive = false;
  make_active(b, 1);  // FR_T5, SPARSE_BURST
  b.conc_bars[0] = 3;
  b.last_combat_events.clear();
  ASSERT_TRUE(b.act_use_concentration_skill(4));
  EXPECT_EQ(count_events(b, "HIT"), 1);
  ASSERT_NE(last_ult(), nullptr);
  EXPECT_EQ(last_ult()->recipients, std::vector<Cell>{st(4).pos});

  // A tier-7 user lists every cell its strikes hit, each once, the landing cell first.
  for (int i = 5; i < 8; ++i) {
    st(i).alive = true;
    st(i).count = st(i).initial_count;
    st(i).top_hp = st(i).max_hp;
  }
  st(4).pos = {5, 3};
  st(5).pos = {6, 3};
  st(6).pos = {5, 5};
  st(7).pos = {9, 0};  // out of reach of the shock
  make_active(b, 3);   // FR_T7, SEISMIC_WAFER_SHOCK
  b.conc_bars[0] = 3;
  b.last_combat_events.clear();
  ASSERT_TRUE(b.act_use_concentration_skill(4));
  ASSERT_NE(last_ult(), nullptr);
  // Vector equality also checks order and length, so a cell listed twice or a landing cell that is
  // not first fails here.
  EXPECT_EQ(last_ult()->recipients, (std::vector<Cell>{{5, 3}, {6, 3}, {5, 5}}));
  EXPECT_EQ(last_ult()->preceding_count, static_cast<int64_t>(b.last_combat_events.size()) - 1);
}

TEST_F(UltBattle, OtherIdsStrikeAndNegativeBarsCostNothing) {
  st(0).concentration_skill = {{"id", "SOMETHING_NEW"}, {"bars", 1}};
  st(0).skill_uses_left = 1;
  make_active(b, 0);
  b.conc_bars[0] = 1;
  EXPECT_FALSE(b.act_use_concentration_skill(1)) << "needs a living enemy";
  const int64_t hp = HexCombatSim::_stack_total_hp(st(4));
  ASSERT_TRUE(b.act_use_concentration_skill(4));
  EXPECT_LT(HexCombatSim::_stack_total_hp(st(4)), hp);

  // If the price were simply subtracted, 0 - (-2) would leave 2 bars; ending at 0 shows that a
  // negative price neither blocks the skill nor pays out.
  st(1).concentration_skill = {{"id", "NODE_FAILOVER"}, {"bars", -2}};
  st(1).skill_uses_left = 1;
  st(1).statuses.set("SLOW", 3);
  make_active(b, 1);
  b.conc_bars[0] = 0;
  const int64_t total = HexCombatSim::_stack_total_hp(st(1));
  ASSERT_TRUE(b.act_use_concentration_skill(1));
  EXPECT_EQ(b.conc_bars[0], 0);
  EXPECT_EQ(st(1).shield_hp, total / 4);
  EXPECT_TRUE(st(1).statuses.empty());
}

}  // namespace
}  // namespace qdr
