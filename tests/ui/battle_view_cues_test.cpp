/*
 * Feeds hand-written combat events to a battle view on a live simulation and checks when sounds,
 * popups, shown counts and screen shake arrive. The cue tests fill last_combat_events, let the
 * view consume them, then advance the rig's clock frame by frame and read back the recorded sounds
 * and the view's own state. The events' results already stand in the stacks, so the view has to
 * hold the visible change back until the blow lands. Later tests drive whole turns and cover the
 * computer's pace, the display switch and the finish signal.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "battle_view_fixture.h"
#include "platform/thermal_guard.h"
#include "ui_test_env.h"

namespace qdr {
namespace {

using namespace battle_test;

constexpr double DT = 0.002;  // fine frames so start times read to 2 ms

class BattleViewCues : public ::testing::Test {
 protected:
  void SetUp() override {
    rig = std::make_unique<ViewRig>();
    // Stacks are numbered through the first army and then the second, so 0 and 1 fight for side 0
    // and 2 and 3 for side 1. The tests use these indices directly.
    sim = make_battle(army({{"FR_T5_BASE", 5}, {"FR_T2_BASE", 6}}), army({{"OP_T4_BASE", 5}, {"IN_T3_BASE", 4}}));
    place(*sim, {{0, {4, 3}}, {1, {1, 1}}, {2, {5, 3}}, {3, {8, 2}}});
    make_active(*sim, 0);
    v().bind_sim(sim);
  }
  HexBattleView& v() { return *rig->view; }
  // The popup showing `text`, or nullptr.
  const HexBattleView::Popup* popup(const QString& text) const {
    for (const auto& p : rig->view->_popups)
      if (p.text == text) return &p;
    return nullptr;
  }
  // Combat seconds until the popup starts rising.
  static double popup_start(const HexBattleView::Popup& p) { return p.life - p.duration; }
  std::unique_ptr<ViewRig> rig;
  std::shared_ptr<HexCombatSim> sim;
};

TEST_F(BattleViewCues, WalkMeleeAndCounterOnTheClock) {
  const int64_t old_count = sim->stacks[2].count;
  sim->stacks[2].count = old_count - 2;  // what the blow did, already applied by the rules
  // The HIT ahead of COUNTER belongs to the ATTACK that closes the list; the HIT behind COUNTER is
  // the counter's own blow.
  sim->last_combat_events = {ev("MOVE", {1, 3}, {4, 3}, 0), ev("HIT", {}, {5, 3}, 2, 30), ev("COUNTER", {5, 3}, {4, 3}, 2),
                             ev("HIT", {}, {4, 3}, 0, 12), ev("ATTACK", {4, 3}, {5, 3}, 0, 30)};
  v()._consume_combat_events();
  EXPECT_TRUE(sim->last_combat_events.empty());
  const auto* hit_popup = popup(QString::fromUtf8("\u2212") + "30");
  ASSERT_NE(hit_popup, nullptr);
  // A popup's life begins as delay plus duration, so before the first frame the difference is the
  // delay: 0.14 s of walking plus 0.104 s of swing gives 0.244.
  EXPECT_NEAR(popup_start(*hit_popup), 0.244, 1e-9);
  auto shown_count = [&] {
    for (const BattleStack* s : v()._visible_stacks())
      if (s->idx == 2) return s->count;
    return int64_t(-1);
  };
  EXPECT_EQ(shown_count(), old_count);
  EXPECT_TRUE(rig->heard("sfx_battle_stride"));  // the walk sounds at once
  while (rig->clock < 0.6) {
    rig->step(DT);
    // Nothing is checked between 0.243 and 0.245, because rounding in the summed clock can put the
    // contact on either side of the frame at 0.244.
    if (rig->clock < 0.243) {
      EXPECT_EQ(shown_count(), old_count) << rig->clock;
    } else if (rig->clock > 0.245) {
      EXPECT_EQ(shown_count(), old_count - 2) << rig->clock;
    }
  }
  EXPECT_NEAR(rig->heard_at("sfx_battle_rush"), 0.14, DT);
  std::vector<double> contacts;
  // Contact sounds vary with the material and a numbered variant, so they are matched by prefix.
  for (size_t i = 0; i < rig->sounds.size(); ++i)
    if (rig->sounds[i].startsWith("sfx_battle_shell") || rig->sounds[i].startsWith("sfx_battle_metal"))
      contacts.push_back(rig->sound_times[i]);
  ASSERT_EQ(contacts.size(), 2u);
  EXPECT_NEAR(contacts[0], 0.244, DT);
  // The counter sets off at 0.284, 0.04 s after the first contact, and needs the same 0.104 s to
  // land.
  EXPECT_NEAR(contacts[1], 0.388, DT);
  std::vector<double> launches;
  for (size_t i = 0; i < rig->sounds.size(); ++i)
    if (rig->sounds[i] == "sfx_battle_rush") launches.push_back(rig->sound_times[i]);
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_NEAR(launches[1], 0.284, DT);
}

TEST_F(BattleViewCues, LuckyShotAndOnePopupPerMoment) {
  CombatEvent shot = ev("ATTACK", {1, 1}, {5, 3}, 1, 40);
  shot.ranged = true;
  shot.luck = true;
  sim->last_combat_events = {ev("HIT", {}, {5, 3}, 2, 25), ev("HIT", {}, {5, 3}, 2, 15), shot};
  v()._consume_combat_events();
  ASSERT_EQ(v()._popups.size(), 1u);
  // The hits of 25 and 15 fall on one cell at one moment and share a single popup of 40. The sign
  // is U+2212, not a hyphen, so a plain minus would fail the comparison.
  EXPECT_EQ(v()._popups[0].text, QString::fromUtf8("\u2605 \u2212") + "40!");
  EXPECT_TRUE(v()._popups[0].crit);
  while (rig->clock < 0.2) rig->step(DT);
  // 0.1508 s is 58 % of the 0.26 s shot, with no walk in front of it.
  EXPECT_NEAR(rig->heard_at("sfx_battle_critical"), 0.1508, DT);
  EXPECT_EQ(std::count(rig->sounds.begin(), rig->sounds.end(), QString("sfx_battle_critical")), 1);
  EXPECT_DOUBLE_EQ(v()._shake_mag, 4.2);
}

TEST_F(BattleViewCues, FractureBeatsCritical) {
  CombatEvent a = ev("ATTACK", {4, 3}, {5, 3}, 0, 20);
  a.luck = true;
  // Both stacks are struck in the same moment: one hit is lucky, the other breaks a shield. Only
  // one contact sound may play, and the break outranks the luck even though it falls on another
  // cell.
  sim->last_combat_events = {ev("HIT", {}, {5, 3}, 2, 10), ev("HIT", {}, {8, 2}, 3, 10),
                             ev("SHIELD_BREAK", {}, {8, 2}, 3), a};
  v()._consume_combat_events();
  while (rig->clock < 0.3) rig->step(DT);
  EXPECT_TRUE(rig->heard("sfx_battle_fracture"));
  EXPECT_FALSE(rig->heard("sfx_battle_critical"));
}

TEST_F(BattleViewCues, ApexReleaseLandsWithItsBlows) {
  CombatEvent ult = ev("ULT", {4, 3}, {5, 3}, 0);
  ult.tier = 7;
  ult.faction = "FRONTIER_SCALE";
  // One event ahead of the ULT belongs to it, so the hit waits for the release at 0.24 s instead
  // of landing at once.
  ult.preceding_count = 1;
  sim->last_combat_events = {ev("HIT", {}, {5, 3}, 2, 50), ult};
  v()._consume_combat_events();
  EXPECT_TRUE(rig->heard("ult_cast"));
  EXPECT_DOUBLE_EQ(v()._shake_life, 0.0);  // a tier-7 cast waits for its release to shake
  while (rig->clock < 0.3) rig->step(DT);
  EXPECT_NEAR(rig->heard_at("sfx_battle_frontier"), 0.24, DT);
  // The shell sound alternates between two variants. heard_at gives -1 for a sound that never
  // played, which picks the other one.
  EXPECT_NEAR(rig->heard_at("sfx_battle_shell_1") >= 0 ? rig->heard_at("sfx_battle_shell_1")
                                                        : rig->heard_at("sfx_battle_shell_2"),
              0.24, DT);
  EXPECT_DOUBLE_EQ(v()._shake_mag, 5.5);
}

TEST_F(BattleViewCues, AutoPlayAtEightTimesStepsEvery27Ms) {
  DisplayOverride display(true);
  ui_test::ScopedNode<ThermalGuard> guard;
  // The guard's speed of 2 multiplies the view's auto_speed of 4, which makes the eight times of
  // the test's name.
  guard->set_battle_speed(2.0);
  QSignalSpy updated(&v(), &HexBattleView::battle_updated);
  v().auto_speed = 4.0;
  v().start_auto_play();
  ASSERT_TRUE(v().auto_play);
  int steps = 0;
  size_t log = sim->action_log.size();
  double first = -1, second = -1;
  // Growth of the action log marks a step. Frames of 0.5 ms keep the reading well inside the 1 ms
  // tolerance, and 400 of them cap the wait at 0.2 s.
  for (int i = 0; i < 400 && !sim->finished && second < 0; ++i) {
    rig->step(0.0005);
    if (sim->action_log.size() != log) {
      log = sim->action_log.size();
      ++steps;
      if (steps == 1) first = rig->clock;
      if (steps == 2) second = rig->clock;
    }
  }
  ASSERT_GT(second, 0) << "the computer never stepped twice";
  // The first step may take 0.05 / 8 = 0.00625 s plus the one frame in which it is noticed.
  EXPECT_LE(first, 0.05 / 8 + 0.0005);
  EXPECT_NEAR(second - first, 0.0275, 0.001);
  guard->set_battle_speed(1.0);
}

TEST_F(BattleViewCues, UnitCardFreezesOfflineOnly) {
  QWidget root;
  v().setParent(&root);
  sim->last_combat_events = {ev("HEAL", {}, {5, 3}, 2)};
  // A heal is shown from amount, which ev() does not fill; its last argument sets dmg.
  sim->last_combat_events[0].amount = 12;
  v()._consume_combat_events();
  ASSERT_EQ(v()._popups.size(), 1u);
  EXPECT_EQ(v()._popups[0].text, "+12");
  auto* card = new QWidget(&root);
  // The view finds the open card by this object name under its parent, which is why it was given a
  // root first.
  card->setObjectName("UnitDetails");
  const double life = v()._popups[0].life;
  rig->step(0.1);
  EXPECT_DOUBLE_EQ(v()._popups[0].life, life);
  // Having an online handler is enough to make the battle count as online. Its clock then runs on
  // although the card is still open.
  v().online_action = [](const std::string&, const ojson&) { return false; };
  rig->step(0.1);
  EXPECT_LT(v()._popups[0].life, life);
  // The rig owns the view, so it has to leave root before root is destroyed at the end of the
  // test; otherwise both would delete it.
  v().setParent(nullptr);
}

TEST_F(BattleViewCues, HeadlessReplyAndOneFinishSignal) {
  DisplayOverride display(false);
  QSignalSpy finished(&v(), &HexBattleView::battle_finished);
  // The player waits; the computer's reply runs at once.
  ASSERT_TRUE(v().perform_action("wait"));
  // With the display rule off the computer's turns run to their end inside this call, so no frames
  // are stepped before the checks.
  v()._post_action();
  const BattleStack* a = sim->get_active_stack();
  EXPECT_TRUE(sim->finished || (a && a->side == 0));
  EXPECT_FALSE(v()._ai_running);
  v().finish_auto_play_instantly();
  ASSERT_TRUE(sim->finished);
  EXPECT_TRUE(v()._feedback.empty());
  EXPECT_TRUE(v()._popups.empty());
  // Neither another pass after the action nor further frames may announce the same result again.
  v()._post_action();
  rig->step(0.1, 5);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.last().at(0).toInt(), sim->winner_side);
  // A new battle may finish again.
  v().bind_sim(make_battle(army({{"FR_T5_BASE", 50}}), army({{"OP_T1_BASE", 1}})));
  v().finish_auto_play_instantly();
  EXPECT_EQ(finished.count(), 2);
}

TEST_F(BattleViewCues, ComputerReachIsItsOwnAtEveryStep) {
  DisplayOverride display(true);
  // SetUp bound the battle with stack 0 active, so the computer only starts when asked to resume
  // with its own stack in turn.
  make_active(*sim, 2);
  v().resume_ai_if_needed();
  ASSERT_TRUE(v()._ai_running);
  EXPECT_FALSE(v().reachable_cells.empty());
  for (int i = 0; i < 200 && v()._ai_running; ++i) {
    const BattleStack* a = sim->get_active_stack();
    if (a && !v().reachable_cells.empty()) {
      // Every cell shown is within the acting stack's own reach.
      const auto fresh = HexGrid::get_reachable_cells(a->pos, int(sim->_eff_speed(*a)),
                                                      a->flying || a->has_tag(Tag::LEAP_OBSTACLES_2HEX),
                                                      a->has_tag(Tag::UNBLOCKABLE_MOVE), sim->get_occupied_map().set,
                                                      sim->obstacle_cells());
      // Equal sizes together with every fresh cell being present make the two sets identical, so a
      // reach left over from the previous stack would show up here.
      EXPECT_EQ(v().reachable_cells.size(), fresh.size());
      for (const auto& [cell, steps] : fresh) EXPECT_EQ(v().reachable_cells.count(cell), 1u);
    }
    rig->step(0.05);
  }
}

TEST_F(BattleViewCues, ShakeRules) {
  v()._trigger_shake(5.0, 0.2);
  v()._trigger_shake(2.0, 0.5);  // weaker: never cuts the stronger short
  EXPECT_DOUBLE_EQ(v()._shake_mag, 5.0);
  EXPECT_DOUBLE_EQ(v()._shake_life, 0.2);
  rig->step(0.25);
  EXPECT_DOUBLE_EQ(v()._shake_life, 0.0);
  v()._trigger_shake(1.0);
  EXPECT_DOUBLE_EQ(v()._shake_duration, 0.14);
  ui_test::ScopedNode<ThermalGuard> guard;
  guard->set_screen_shake_enabled(false);
  // Lets the 0.14 s shake run out first, so the zero below can only mean that the new one was
  // refused.
  rig->step(0.2);
  v()._trigger_shake(9.0);
  EXPECT_DOUBLE_EQ(v()._shake_life, 0.0);
  guard->set_screen_shake_enabled(true);
}

}  // namespace
}  // namespace qdr
