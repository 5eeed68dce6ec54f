/*
 * Checks the timing and effect data made from combat events, mostly without a view.
 * BattleMotion::prepare turns the simulation's event list into one cue per event, in the same
 * order, with delay, duration, path and source cell. BattleEffects::annotate then works on those
 * cues and adds sound, material, weight, pitch and priority, so it has to run after prepare. The
 * remaining tests cover the ground position of a moving unit and the cached meshes that bend
 * jointed units.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "battle_view_fixture.h"
#include "ui/battle/battle_effects.h"
#include "ui/battle/battle_motion.h"

namespace qdr {
namespace {

using namespace battle_test;

// A melee attack after a walk, with a retaliation: the event order the rules emit.
std::vector<CombatEvent> walk_attack_events() {
  // Each army has one stack here, so the defender is index 1. The attack is recorded last although
  // it starts before the counter, so prepare cannot simply time the events in list order.
  return {ev("MOVE", {1, 3}, {4, 3}, 0), ev("HIT", {-1, -1}, {5, 3}, 1, 30), ev("COUNTER", {5, 3}, {4, 3}, 1),
          ev("HIT", {-1, -1}, {4, 3}, 0, 12), ev("ATTACK", {4, 3}, {5, 3}, 0, 30)};
}

TEST(BattleViewMotion, WalkStrikeAndCounterTimes) {
  auto sim = make_battle(army({{"FR_T5_BASE", 5}}), army({{"OP_T4_BASE", 5}}));
  sim->last_combat_events = walk_attack_events();
  auto cues = BattleMotion::prepare(*sim, 0.24);
  ASSERT_EQ(cues.size(), 5u);
  EXPECT_DOUBLE_EQ(*cues[0].duration, 0.14);
  EXPECT_DOUBLE_EQ(cues[0].delay, 0.0);
  // The attack, last in the list, starts when the walk ends at 0.14 s. Its hit lands 0.104 s later
  // at 0.244, the counter starts at 0.284 and its hit lands at 0.388.
  EXPECT_NEAR(cues[4].delay, 0.14, 1e-9);
  EXPECT_DOUBLE_EQ(*cues[4].duration, 0.26);
  EXPECT_NEAR(cues[1].delay, 0.244, 1e-9);
  // The HIT was given no real source; prepare fills it in from the strike that caused it, here the
  // cell the attacker walked to.
  EXPECT_EQ(cues[1].source_cell, (Cell{4, 3}));
  EXPECT_NEAR(cues[2].delay, 0.284, 1e-9);
  EXPECT_NEAR(cues[3].delay, 0.388, 1e-9);
  EXPECT_EQ(cues[3].source_cell, (Cell{5, 3}));
  ASSERT_GE(cues[0].path.size(), 2u);
  EXPECT_EQ(cues[0].path.front(), (Cell{1, 3}));
  EXPECT_EQ(cues[0].path.back(), (Cell{4, 3}));
}

TEST(BattleViewMotion, RangedLuckAndApexDelay) {
  auto sim = make_battle(army({{"FR_T2_BASE", 5}}), army({{"OP_T4_BASE", 5}}));
  CombatEvent atk = ev("ATTACK", {0, 3}, {9, 3}, 0, 40);
  atk.ranged = true;
  atk.luck = true;
  CombatEvent ult = ev("ULT", {1, 1}, {2, 2}, 0);
  ult.tier = 7;
  // The two events just ahead of the ULT are its own and take the apex delay, the second argument
  // of prepare. The first HIT belongs to the ranged attack and keeps the shot's timing.
  ult.preceding_count = 2;
  ult.faction = "OPEN_DIFFUSION";
  sim->last_combat_events = {ev("HIT", {}, {9, 3}, 1, 40), atk, ev("HIT", {}, {3, 3}, 1, 5), ev("HEAL", {}, {4, 4}, 0),
                             ult};
  auto cues = BattleMotion::prepare(*sim, 0.24);
  EXPECT_NEAR(cues[0].delay, 0.26 * 0.58, 1e-12);  // 0.1508 s
  EXPECT_TRUE(cues[0].luck);
  EXPECT_DOUBLE_EQ(cues[2].delay, 0.24);
  EXPECT_DOUBLE_EQ(cues[3].delay, 0.24);
  // The ULT's duration is left unset by prepare, so whoever plays the cue has to supply it.
  EXPECT_FALSE(cues[4].duration.has_value());
}

TEST(BattleViewMotion, GroundPointAlongPathAndEasedPush) {
  CombatCue walk;
  walk.path = {{0, 0}, {1, 0}, {2, 0}};
  auto pt = [](Cell c) { return QPointF(c.c * 10.0, c.r * 10.0); };
  EXPECT_EQ(BattleMotion::ground_point(walk, 0.0, pt), QPointF(0, 0));
  // Three cells make two equal legs, so half way through the walk the unit stands on the middle
  // cell.
  EXPECT_EQ(BattleMotion::ground_point(walk, 0.5, pt), QPointF(10, 0));
  EXPECT_EQ(BattleMotion::ground_point(walk, 1.0, pt), QPointF(20, 0));
  CombatCue push;
  push.from = {0, 0};
  push.to = {0, 2};
  // Without a path the point slides straight from one cell to the other and slows down: half way
  // in time it has covered 1 - 0.5 * 0.5 = 0.75 of the 20 px.
  EXPECT_NEAR(BattleMotion::ground_point(push, 0.5, pt).y(), 15.0, 1e-9);  // 1 - 0.25
}

TEST(BattleViewMotion, JointMeshesOnlyForRigsAndCached) {
  JointMeshCache cache;
  EXPECT_EQ(BattleMotion::joint_mesh("FR_T1_BASE", 0.5, cache), nullptr);
  EXPECT_EQ(BattleMotion::joint_mesh("FR_T7_BASE", 0.05, cache), nullptr);  // step 0: drawn flat
  auto m = BattleMotion::joint_mesh("FR_T7_BASE", 0.5, cache);
  ASSERT_NE(m, nullptr);
  // 121 vertices are an 11 by 11 grid, whose 100 squares are split into two triangles each.
  EXPECT_EQ(m->vertices.size(), 121u);
  EXPECT_EQ(m->triangle_count(), 200u);
  EXPECT_EQ(BattleMotion::joint_mesh("FR_T7_UPG", 0.49, cache), m);  // same rig, same step
  // Some forty strengths are asked for, but they are rounded to steps and only twelve meshes are
  // kept, which bounds the cache however smoothly a unit moves.
  for (double s = -1.0; s <= 1.0; s += 0.05) BattleMotion::joint_mesh("OP_T7_BASE", s, cache);
  int op = 0;
  for (const auto& [k, v] : cache) op += k.startsWith("OP_T7_");
  EXPECT_EQ(op, 12);
  // Wings bend outward of the root and legs only below the hip.
  EXPECT_EQ(BattleMotion::joint_offset("EM_T4_BASE", QPointF(0.5, 0.2), 1.0), QPointF(0, 0));
  EXPECT_GT(std::abs(BattleMotion::joint_offset("OP_T7_BASE", QPointF(0.95, 0.3), 1.0).y()), 0.01);
  EXPECT_EQ(BattleMotion::joint_offset("OP_T7_BASE", QPointF(0.55, 0.3), 1.0), QPointF(0, 0));
}

TEST(BattleViewEffects, OneSoundPerMomentAndMaterials) {
  auto sim = make_battle(army({{"FR_T5_BASE", 5}, {"FR_T2_BASE", 5}}), army({{"OP_T4_BASE", 5}, {"IN_T3_BASE", 4}}));
  // Two hits on one cell at one moment; a shield break on another; a lucky hit.
  CombatEvent a1 = ev("ATTACK", {4, 3}, {5, 3}, 0, 30);
  a1.luck = true;
  sim->last_combat_events = {ev("HIT", {}, {5, 3}, 2, 10), ev("HIT", {}, {5, 3}, 2, 10), a1};
  auto cues = BattleMotion::prepare(*sim, 0.24);
  BattleEffects fx;
  fx.annotate(cues, *sim, {});
  EXPECT_EQ(cues[0].sound, "sfx_battle_critical");
  // The 20 is added to the tier of the struck stack, so a critical contact ranks by the unit it
  // hits.
  EXPECT_EQ(cues[0].priority, int(sim->stacks[2].tier) + 20);
  EXPECT_TRUE(cues[1].merged);
  // The second hit on the same cell is marked merged and stays silent; without that the sound
  // would play twice at once.
  EXPECT_TRUE(cues[1].sound.empty());
  EXPECT_EQ(cues[2].sound, "sfx_battle_rush");

  sim->last_combat_events = {ev("HIT", {}, {6, 2}, 3, 5), ev("HIT", {}, {5, 3}, 2, 7), ev("SHIELD_BREAK", {}, {5, 3}, 2),
                             ev("ATTACK", {4, 3}, {5, 3}, 0, 7)};
  sim->last_combat_events[0].type = "HIT";
  cues = BattleMotion::prepare(*sim, 0.24);
  fx.annotate(cues, *sim, {});
  // The break beats the plain hit of the same moment.
  EXPECT_EQ(cues[1].sound, "sfx_battle_fracture");
  EXPECT_EQ(cues[1].material, "shield");
  // The plain hit loses its sound to the break in the same moment, yet keeps its material and
  // weight.
  EXPECT_TRUE(cues[0].sound.empty());
  EXPECT_EQ(cues[0].material, "metal");  // the infra unit is mechanical
  EXPECT_NEAR(cues[0].weight, 0.84 + 0.04 * double(sim->stacks[3].tier), 1e-12);

  // Plain contacts alternate their variant over the annotator's life.
  std::vector<std::string> got;
  // The same fx is used throughout, because the variant counter lives in it; a fresh one for each
  // round would give the first variant every time.
  for (int i = 0; i < 3; ++i) {
    sim->last_combat_events = {ev("HIT", {}, {5, 3}, 2, 7)};
    cues = BattleMotion::prepare(*sim, 0.24);
    fx.annotate(cues, *sim, {});
    got.push_back(cues[0].sound);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"sfx_battle_shell_1", "sfx_battle_shell_2", "sfx_battle_shell_1"}));
  // A shield in the snapshot makes the hit a shield contact.
  sim->last_combat_events = {ev("HIT", {}, {5, 3}, 2, 7)};
  cues = BattleMotion::prepare(*sim, 0.24);
  // The snapshot is keyed by stack index and tells annotate that stack 2 has a shield, which the
  // events do not say.
  fx.annotate(cues, *sim, {{2, StackHealth{5, 10, 8}}});
  EXPECT_EQ(cues[0].sound, "sfx_battle_shield");
  // The pitch falls by 0.034 for each tier above 4 and rises for each below, so a tier 4 unit
  // sounds at exactly 1.0.
  EXPECT_NEAR(cues[0].pitch, 1.0 - 0.034 * double(sim->stacks[2].tier - 4), 1e-12);
}

}  // namespace
}  // namespace qdr
