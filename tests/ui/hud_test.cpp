// The battle HUD, the arena result overlay and the root keyboard shortcuts.

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QPointingDevice>
#include <QScrollBar>
#include <QToolTip>
#include <QtTest/QTest>

#include "ui/kit/ui_text.h"
#include "ui/battle/battle_hud.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_mgr.h"
#include "ui/cards/unit_details.h"
#include "ui/hero/skill_book_modal.h"
#include "ui/kit/picture_box.h"
#include "platform/clock.h"
#include "platform/fake_clock.h"
#include "platform/text_format.h"
#include "ui/hero/hero_inspector_modal.h"
#include "ui/menus/settings_modal.h"
#include "player_input.h"
#include "shell_test_util.h"
#include "ui/kit/box_label.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/battle/battle_column_widgets.h"
#include "ui/arena/arena_session.h"
#include "ui/kit/box_panel.h"
#include "ui/shell/home_screen.h"
#include "ui_oracles.h"

namespace qdr::test {

namespace {

class Hud : public ShellFixture {
 protected:
  // A still clock, so battle seeds, durations and pictures repeat run after run.
  void SetUp() override {
    record_event_stream = true;
    ShellFixture::SetUp();
    use_clock = std::make_unique<ScopedSeam<Clock>>(clock);
  }
  void TearDown() override {
    ShellFixture::TearDown();
    use_clock.reset();
  }
  MainApp& battle_app(int w = 1280, int h = 720) {
    MainApp& a = make_app(w, h);
    EXPECT_TRUE(a._start_screenshot_battle());
    a._refresh_battle_hud();
    return a;
  }
  // A battle of seven stacks a side, so a round has more to act than the strip shows.
  void big_battle(MainApp& a) {
    const auto ha = a.loader.get_faction_heroes("FRONTIER_SCALE");
    const auto hb = a.loader.get_faction_heroes("OPEN_DIFFUSION");
    ojson army_a = ojson::array(), army_b = ojson::array();
    for (const ojson& u : a.loader.get_faction_units("FRONTIER_SCALE"))
      if (army_a.size() < 7) army_a.push_back(ojson{{"unit_id", read_str(u, "id")}, {"count", 4}});
    for (const ojson& u : a.loader.get_faction_units("OPEN_DIFFUSION"))
      if (army_b.size() < 7) army_b.push_back(ojson{{"unit_id", read_str(u, "id")}, {"count", 4}});
    auto s = std::make_shared<HexCombatSim>();
    s->setup_battle(a.loader, 77, ha.front(), army_a, hb.front(), army_b, {}, false, false, false);
    a.sim = s;
    a.battle_view->bind_sim(s);
    a._show_mode("BATTLE");
    a._refresh_battle_hud();
  }
  // Shows the window, so keys go through its QWindow and the input router.
  void show_window(MainApp& a) {
    a.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
    frames(2);
  }
  std::vector<QWidget*> strip(MainApp& a) {
    std::vector<QWidget*> out;
    QLayout* row = a.hud->battle_queue_entries()->layout();
    for (int i = 0; i < row->count(); ++i)
      if (QWidget* w = row->itemAt(i)->widget(); w && !w->isHidden()) out.push_back(w);
    return out;
  }
  static bool is_divider(QWidget* w) { return qobject_cast<QueueEntry*>(w) == nullptr; }
  QString tf(const char* key, const std::vector<TextArg>& args) const { return format_text(t(key), args); }

  FakeClock clock;
  std::unique_ptr<ScopedSeam<Clock>> use_clock;
};

ConfirmOverlay* open_confirm(MainApp& a) {
  return a.window()->findChild<ConfirmOverlay*>(ConfirmOverlay::NODE_NAME, Qt::FindDirectChildrenOnly);
}

}  // namespace

TEST_F(Hud, LayoutClassesByWidth) {
  MainApp& a = battle_app();
  a.favorite_protocols.clear();
  struct Row {
    int w;
    bool narrow;
    int card, strip_w, entries;
  };
  for (const Row& r : {Row{999, true, 156, 520, 8}, Row{1000, false, 220, 370, 9}, Row{1199, false, 220, 370, 9},
                       Row{1200, false, 240, 420, 9}}) {
    SCOPED_TRACE(r.w);
    a.resize(r.w, 720);
    a.battle_view->targeting_mode = "NONE";
    a._refresh_battle_hud();
    EXPECT_EQ(static_cast<int>(strip(a).size()), r.entries);
    EXPECT_EQ(a.hud->btn_hero_atk_card()->minimumWidth(), r.card);
    EXPECT_EQ(a.hud->btn_hero_def_card()->minimumWidth(), r.card);
    EXPECT_EQ(a.hud->battle_queue_scroll()->minimumWidth(), r.strip_w);
    EXPECT_EQ(a.hud->fav_proto_bar->isHidden(), r.narrow);
    EXPECT_GT(a.hud->fav_proto_bar->layout()->count(), 0);  // filled on desktops, shown only when wide
    EXPECT_EQ(a.hud->btn_retry->isHidden(), r.narrow);
    // Hero numbers on the cards only when wide.
    const QString stats = tf("UI_BTL_HSTAT_FMT", {a.sim->heroes[0].atk, a.sim->heroes[0].def, a.sim->heroes[0].sp});
    const QString name_line = a.hud->btn_hero_atk_card()->full_name();
    EXPECT_EQ(name_line.contains(stats.left(3)), !r.narrow) << name_line.toStdString();
    EXPECT_EQ(a.hud->btn_auto->isHidden(), false);
    // Targeting hides the book, wait, skip and ultimate only when narrow.
    a.battle_view->targeting_mode = "PROTOCOL";
    a._refresh_battle_hud();
    for (QWidget* b : {static_cast<QWidget*>(a.hud->btn_proto_drawer), static_cast<QWidget*>(a.hud->btn_wait),
                       static_cast<QWidget*>(a.hud->btn_skip), static_cast<QWidget*>(a.hud->btn_ult)})
      EXPECT_EQ(b->isHidden(), r.narrow) << b->objectName().toStdString();
    EXPECT_FALSE(a.hud->btn_cancel->isHidden());
    EXPECT_TRUE(a.hud->btn_auto->isHidden());
  }
  a.battle_view->targeting_mode = "NONE";
  for (const auto& [w, shown] : std::vector<std::pair<int, bool>>{{759, false}, {760, true}}) {
    a.resize(w, 600);
    a._refresh_battle_hud();
    EXPECT_EQ(!a.hud->btn_auto->isHidden(), shown) << w;
  }
}

TEST_F(Hud, StripShowsNineOrTheNextRoundAfterADivider) {
  MainApp& a = make_app(1280, 720);
  big_battle(a);
  auto s = strip(a);
  ASSERT_EQ(s.size(), 9u);
  for (QWidget* w : s) EXPECT_FALSE(is_divider(w));
  // Entries are reused, not rebuilt.
  const size_t pool = a.hud->_queue_pool().size();
  for (int i = 0; i < 20; ++i) a._refresh_battle_hud();
  EXPECT_EQ(a.hud->_queue_pool().size(), pool);
  // Nine turns later five are left in the round: those, the next round's divider and three more.
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(a.sim->act_skip());
  a._refresh_battle_hud();
  s = strip(a);
  ASSERT_EQ(s.size(), 9u);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(is_divider(s[static_cast<size_t>(i)])) << i;
  ASSERT_TRUE(is_divider(s[5]));
  EXPECT_EQ(static_cast<QLabel*>(s[5])->text(), "R2");
  for (int i = 6; i < 9; ++i) EXPECT_FALSE(is_divider(s[static_cast<size_t>(i)])) << i;
}

TEST_F(Hud, OnlineOpponentActingLocksTheBarAndShowsTheTimer) {
  MainApp& a = battle_app();
  put_in_online_room({.room = "ROOM1", .turn_deadline_ms = 1 /* long past */, .input_locked = true});
  a.battle_view->online_action = [](const std::string&, const ojson&) { return true; };
  a._refresh_battle_hud();
  for (QPushButton* b : {a.hud->btn_wait, a.hud->btn_skip, a.hud->btn_proto_drawer, a.hud->btn_ult})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(a.hud->btn_auto->isHidden());
  EXPECT_TRUE(a.hud->btn_retry->isHidden());
  const QString status = a.hud->hud_status_label()->text();
  EXPECT_TRUE(status.endsWith(QString::fromUtf8("  \xC2\xB7  ") + tf("UI_ONLINE_TURN_TIMER_FMT", {0})))
      << status.toStdString();
  if (a.sim->get_active_stack()->side != 0) {
    EXPECT_EQ(a.hud->hud_status_label()->text_color(), QColor("#FECACA"));
  }
  a.battle_view->online_input_locked = false;
  a.sim->tactics_phase = true;
  a.sim->tactics_side = 1;
  a._refresh_battle_hud();
  EXPECT_FALSE(a.hud->btn_tactics_done->isHidden());
  EXPECT_EQ(a.hud->btn_tactics_done->isEnabled(), a.sim->arena_next_side() == 0);
  a.sim->tactics_phase = false;
  // The menu of an online battle: no auto combat, retry or draft exit.
  a._populate_battle_menu();
  QList<int> ids;
  for (QAction* act : a.hud->battle_menu_popup()->actions())
    if (!act->isSeparator()) ids << act->data().toInt();
  EXPECT_EQ(ids, (QList<int>{0, 4, 2}));
}

TEST_F(Hud, ForceCardAndPinnedFavourites) {
  MainApp& a = battle_app();
  BattleHeroState& foe = a.sim->heroes[1];
  foe.force_name_key = ojson("UI_NEUTRAL_GUARD");
  foe.faction_id = "NO_SUCH_FACTION";
  a._refresh_battle_hud();
  EXPECT_FALSE(a.hud->btn_hero_def_card()->isEnabled());
  EXPECT_EQ(a.hud->btn_hero_def_card()->full_meta(), t("UI_NEUTRAL_GUARD"));
  a._open_battle_hero_intel(1);
  EXPECT_TRUE(a.hero_modal->isHidden());
  foe.faction_id = "OPEN_DIFFUSION";
  a._refresh_battle_hud();
  EXPECT_EQ(a.hud->btn_hero_def_card()->full_meta(), t("FAC_OPEN_DIFFUSION"));

  // Pins: the known favourites, else the hero's first two protocols.
  const ojson& protos = a.sim->heroes[0].protocols;
  ASSERT_GE(protos.size(), 3u);
  const QString third = QString::fromStdString(protos[2].get<std::string>());
  auto pins = [&] {
    QStringList ids;
    QLayout* row = a.hud->fav_proto_bar->layout();
    for (int i = 0; i < row->count(); ++i)
      if (QWidget* b = row->itemAt(i)->widget()) ids << b->property("protocol_id").toString();
    return ids;
  };
  a.favorite_protocols = {"NOPE_1", "NOPE_2", third.toStdString()};
  a._rebuild_protocol_bar();
  EXPECT_EQ(pins(), QStringList{third});
  a.favorite_protocols = {"NOPE_1"};
  a._rebuild_protocol_bar();
  EXPECT_EQ(pins(), (QStringList{QString::fromStdString(protos[0].get<std::string>()),
                                 QString::fromStdString(protos[1].get<std::string>())}));
}

TEST_F(Hud, ObstacleDialogOnlyActsOnTheSameMoment) {
  MainApp& a = battle_app();
  show_window(a);
  const BattleStack* act = a.sim->get_active_stack();
  ASSERT_NE(act, nullptr);
  // Out of reach: only a close button.
  Cell far{-1, -1};
  for (int c = 0; c < HexGrid::COLS && !HexGrid::is_valid(far); ++c)
    for (int r = 0; r < HexGrid::ROWS; ++r)
      if (!a.sim->get_occupied_map().has(Cell{c, r}) && HexGrid::hex_distance(act->pos, Cell{c, r}) > 8) {
        far = Cell{c, r};
        break;
      }
  ASSERT_TRUE(HexGrid::is_valid(far));
  a.sim->obstacles.set(far, BattleObstacle{40, 999, true, 40, std::nullopt, false});
  a._show_obstacle_preview(QPoint(far.c, far.r), QVariantMap{{"hp", 40}, {"max_hp", 40}});
  ConfirmOverlay* dlg = open_confirm(a);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->cancel_button() == nullptr || dlg->cancel_button()->isHidden());
  EXPECT_EQ(dlg->confirm_button()->text(), t("UI_CLOSE"));
  ASSERT_TRUE(ui_test::pressed(dlg->confirm_button()));
  frames(3);
  // In reach: confirming after a turn was taken does nothing.
  Cell near{-1, -1};
  for (const Cell& n : HexGrid::get_neighbors(act->pos))
    if (HexGrid::is_valid(n) && !a.sim->get_occupied_map().has(n)) {
      near = n;
      break;
    }
  ASSERT_TRUE(HexGrid::is_valid(near));
  a.sim->obstacles.set(near, BattleObstacle{40, 999, true, 40, std::nullopt, false});
  const int64_t dmg = a.sim->preview_obstacle_damage(near);
  if (dmg <= 0) GTEST_SKIP() << "the active stack cannot hit cover";
  a._show_obstacle_preview(QPoint(near.c, near.r), QVariantMap{{"hp", 40}, {"max_hp", 40}});
  dlg = open_confirm(a);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->confirm_button()->text(), t("UI_OBSTACLE_ATTACK"));
  ASSERT_TRUE(a.sim->act_wait());
  // The computer may be next after the wait: it answers first, so the log shows only the dialog.
  a.battle_view->resume_ai_if_needed();
  frames(3);
  const size_t log_len = a.sim->action_log.size();
  ASSERT_TRUE(ui_test::pressed(dlg->confirm_button()));
  frames(3);
  EXPECT_EQ(a.sim->action_log.size(), log_len);
  EXPECT_EQ(a.sim->obstacles.find(near)->hp, 40);
}

TEST_F(Hud, TelemetryKeysInOrderDrawsAndDuration) {
  MainApp& a = battle_app();
  ui_test::EventLog reported;
  a.event_spy = [&, recorded = a.event_spy](const std::string& n, const ojson& p) {
    recorded(n, p);
    reported.emplace_back(n, p);
  };
  const std::vector<std::string> keys = {"mode", "ai_tier", "difficulty", "map_id", "day", "seed", "fa", "fb", "ha",
                                         "hb", "won", "retreated", "used_auto", "reason", "rounds", "duration_sec",
                                         "casts_p0", "casts_p1", "ults_p0", "ults_p1", "waits_p0", "p0_survive_pct",
                                         "p1_survive_pct", "p0_power", "p1_power", "draft_skill", "draft_relic",
                                         "draft_packs"};
  for (int winner : {2, -1}) {
    const ojson t = a._battle_telemetry(winner, false, "");
    std::vector<std::string> got;
    for (auto it = t.begin(); it != t.end(); ++it) got.push_back(it.key());
    EXPECT_EQ(got, keys);
    EXPECT_EQ(read_str(t, "reason"), "DRAW");
    EXPECT_EQ(read_int(t, "won", -1), 0);
    EXPECT_EQ(read_str(t, "mode"), "ARENA_OFFLINE");
  }
  EXPECT_EQ(read_str(a._battle_telemetry(0, true, ""), "reason"), "NORMAL");
  EXPECT_EQ(read_str(a._battle_telemetry(0, true, "TIMEOUT"), "reason"), "TIMEOUT");
  a.hud->record.started_unix = 0;
  EXPECT_EQ(read_int(a._battle_telemetry(0, true, ""), "duration_sec", -1), 0);
  a.hud->record.started_unix = Clock::current().unix_seconds() - 200000;
  EXPECT_EQ(read_int(a._battle_telemetry(0, true, ""), "duration_sec", -1), 86400);
  a._on_battle_finished(2);
  int finishes = 0;
  for (const auto& [n, p] : reported) finishes += n == "battle_finish";
  EXPECT_EQ(finishes, 1);
}

TEST_F(Hud, OverlayDrawTimeoutSidesAndStreak) {
  {
    MainApp& a = battle_app();
    a._on_battle_finished(2);
    EXPECT_FALSE(a.hud->result().modal()->isHidden());
    EXPECT_EQ(a.hud->result().title_label()->text(), t("UI_RES_DRAW"));
    EXPECT_EQ(a.hud->result().emblem_id(), "draw");
    EXPECT_EQ(a.hud->result().accent(), QColor("#38BDF8"));
    for (QLabel* l : a.hud->result().matchup_row()->findChildren<QLabel*>())
      EXPECT_FALSE(l->text().startsWith(QString::fromUtf8("\xE2\x98\x85"))) << l->text().toStdString();
    EXPECT_TRUE(a.hud->bot_bar_ref->isHidden());
  }
  {
    MainApp& a = battle_app();
    put_in_online_room({.room = "ROOM2", .player_side = 1, .finish_reason = "TIMEOUT"});
    a._on_battle_finished(-1);
    EXPECT_EQ(a.hud->result().title_label()->text(), t("UI_RES_DRAW"));
    EXPECT_TRUE(a.hud->result().body_label()->text().contains(t("UI_ONLINE_TIMEOUT_LOSS")));
    EXPECT_EQ(a.hud->result().primary_button()->text(), t("UI_ONLINE_RETURN_LOBBY"));
    EXPECT_TRUE(a.hud->result().secondary_button()->isHidden());
    // Side 1 is the player's: the right-hand card is headed as the allies'.
    const QList<BoxPanel*> grid_left = a.hud->result().visual_box()->findChildren<BoxPanel*>();
    ASSERT_GE(grid_left.size(), 2);
    QLabel* left_head = grid_left[0]->findChild<QLabel*>();
    QLabel* right_head = grid_left[1]->findChild<QLabel*>();
    EXPECT_EQ(left_head->text(), t("UI_RESULT_ENEMIES"));
    EXPECT_EQ(right_head->text(), t("UI_RESULT_ALLIES"));
  }
  {
    // The draw above was the first arena battle of this player.
    MainApp& a = battle_app();
    a._on_battle_finished(0);
    EXPECT_TRUE(a.hud->result().body_label()->text().contains(ui::tr_count_fmt("UI_ARENA_RECORD_NOSTREAK_FMT", 1, {1, 2})));
    a._close_result_overlay();
    a._retry_manual_battle();
    a._on_battle_finished(0);
    EXPECT_TRUE(a.hud->result().body_label()->text().contains(tf("UI_ARENA_RECORD_FMT", {2, 3, 2})))
        << a.hud->result().body_label()->text().toStdString();
    EXPECT_FALSE(a.hud->result().secondary_button()->isHidden());
    EXPECT_EQ(a.hud->result().primary_button()->text(), t("UI_BACK_TO_DRAFT"));
  }
}

TEST_F(Hud, SecondaryButtonReplaysTheSameSeed) {
  MainApp& a = battle_app();
  show_window(a);
  auto play = [&] {
    for (int i = 0; i < 4 && !a.sim->finished; ++i) a.sim->act_wait() || a.sim->act_skip();
    return a.sim->arena_state_digest();
  };
  const std::string first = play();
  const auto old = a.sim;
  a._on_battle_finished(1);
  ASSERT_TRUE(ui_test::pressed(a.hud->result().secondary_button()));
  EXPECT_NE(a.sim, old);
  EXPECT_TRUE(a.hud->result().modal()->isHidden());
  EXPECT_FALSE(a.hud->bot_bar_ref->isHidden());
  EXPECT_EQ(play(), first);
}

TEST_F(Hud, KeysThroughTheWindow) {
  MainApp& a = battle_app();
  show_window(a);
  QWindow* win = a.windowHandle();
  ASSERT_NE(win, nullptr);
  auto wait_count = [&] { return a.sim->telemetry_waits[0] + a.sim->telemetry_waits[1]; };
  // Put the player to act.
  for (int i = 0; i < 30 && a.sim->get_active_stack()->side != 0; ++i) a.sim->act_skip();
  a._refresh_battle_hud();
  ASSERT_EQ(a.sim->get_active_stack()->side, 0);
  // A held key repeats nothing.
  const int64_t waits = wait_count();
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, "w", true);
  QApplication::sendEvent(win, &repeat);
  EXPECT_EQ(wait_count(), waits);
  // Esc without targeting does nothing; with targeting it cancels.
  QTest::keyClick(win, Qt::Key_Escape);
  EXPECT_EQ(a.mode(), ShellMode::BATTLE);
  if (a.battle_view->start_ult_targeting() || (a.battle_view->set_selected_protocol(
                                                   a.sim->heroes[0].protocols[0].get<std::string>()),
                                               a.battle_view->targeting_mode != "NONE")) {
    ASSERT_NE(a.battle_view->targeting_mode, "NONE");
    QTest::keyClick(win, Qt::Key_Escape);
    EXPECT_EQ(a.battle_view->targeting_mode, "NONE");
  }
  // With the settings dialog open, Space does not skip.
  const QString before = QString::fromStdString(a.sim->arena_state_digest());
  a._open_game_settings();
  frames(2);
  QTest::keyClick(win, Qt::Key_Space);
  EXPECT_EQ(QString::fromStdString(a.sim->arena_state_digest()), before);
  if (a.settings_dialog) a.settings_dialog->close();
  if (a.settings_dialog) delete a.settings_dialog.data();
  frames(2);
  // W waits.
  a._refresh_battle_hud();
  QTest::keyClick(win, Qt::Key_W);
  EXPECT_EQ(wait_count(), waits + 1);
  // On the overlay the hotkeys do nothing and Space presses the focused button.
  a._on_battle_finished(1);
  frames(2);
  a.hud->result().primary_button()->setFocus();
  const auto held = a.sim;
  QTest::keyClick(win, Qt::Key_W);
  EXPECT_EQ(a.sim, held);
  EXPECT_FALSE(a.hud->result().modal()->isHidden());
  QTest::keyClick(win, Qt::Key_Tab);  // to the secondary (wrapping) ...
  EXPECT_TRUE(a.hud->result().secondary_button()->hasFocus());
  QTest::keyClick(win, Qt::Key_Right);  // ... and back on to the primary
  EXPECT_TRUE(a.hud->result().primary_button()->hasFocus());
  QTest::keyClick(win, Qt::Key_Space);
  EXPECT_TRUE(a.hud->result().modal()->isHidden());
  EXPECT_EQ(a.mode(), ShellMode::DRAFT);
  // Esc in a lobby text field stays; elsewhere in the lobby it goes home.
  QTest::keyClick(win, Qt::Key_Escape);
  ASSERT_EQ(a.mode(), ShellMode::HOME);
  ASSERT_TRUE(press(a.home->btn_home_lobby));
  ASSERT_EQ(a.mode(), ShellMode::LOBBY);
  auto* field = new QLineEdit(a.lobby_view);
  field->show();
  field->setFocus();
  QApplication::processEvents();
  QTest::keyClick(win, Qt::Key_Escape);
  EXPECT_EQ(a.mode(), ShellMode::LOBBY);
  field->clearFocus();
  a.setFocus();
  QTest::keyClick(win, Qt::Key_Escape);
  EXPECT_EQ(a.mode(), ShellMode::HOME);
}

TEST_F(Hud, HomeToArenaBattleAndBackByClicksAndKeys) {
  MainApp& a = make_app(1280, 720);
  show_window(a);
  QWindow* win = a.windowHandle();
  auto click = [&](QWidget* w) {
    ASSERT_FALSE(w->isHidden()) << w->objectName().toStdString();
    QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, w->mapTo(&a, w->rect().center()));
    QApplication::processEvents();
  };
  click(a.home->btn_home_arena);
  ASSERT_EQ(a.mode(), ShellMode::DRAFT);
  auto* start = a.draft_view->findChild<QPushButton*>("BtnDraftStart");
  ASSERT_NE(start, nullptr);
  click(start);
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  ASSERT_TRUE(a.sim);
  frames(2);
  // A few turns by keys, then auto combat skipped to the end.
  for (int i = 0; i < 3 && !a.sim->finished; ++i) {
    QTest::keyClick(win, i % 2 ? Qt::Key_Space : Qt::Key_W);
    frames(30);
  }
  a._refresh_battle_hud();
  ASSERT_FALSE(a.hud->btn_auto->isHidden());
  click(a.hud->btn_auto);
  a._refresh_battle_hud();
  ASSERT_FALSE(a.hud->btn_auto_skip->isHidden());
  click(a.hud->btn_auto_skip);
  for (int i = 0; i < 240 && a.hud->result().modal()->isHidden(); ++i) frames(1);
  ASSERT_TRUE(a.sim->finished);
  ASSERT_FALSE(a.hud->result().modal()->isHidden());
  const QString title = a.hud->result().title_label()->text();
  EXPECT_TRUE(title == t("UI_RES_VICTORY") || title == t("UI_RES_DEFEAT") || title == t("UI_RES_DRAW"));
  frames(3);
  QTest::keyClick(win, Qt::Key_Escape);
  EXPECT_EQ(a.mode(), ShellMode::DRAFT);
  QTest::keyClick(win, Qt::Key_Escape);
  EXPECT_EQ(a.mode(), ShellMode::HOME);
}

TEST_F(Hud, BattleMenuAndAutoSpeed) {
  MainApp& a = battle_app();
  show_window(a);
  a._populate_battle_menu();
  QList<int> ids;
  for (QAction* act : a.hud->battle_menu_popup()->actions())
    if (!act->isSeparator()) ids << act->data().toInt();
  EXPECT_EQ(ids, (QList<int>{0, 1, 3, 5}));
  // The speed button shows while the computer plays.
  ASSERT_TRUE(ui_test::pressed(a.hud->btn_auto));
  for (const auto& [from, to] : std::vector<std::pair<double, double>>{{1.0, 2.0}, {2.0, 4.0}, {4.0, 1.0}, {1.5, 4.0}, {0.5, 2.0}}) {
    a.battle_view->auto_speed = from;
    ASSERT_TRUE(ui_test::pressed(a.hud->btn_auto_speed));
    EXPECT_EQ(a.battle_view->auto_speed, to) << from;
  }
  a.sim->finished = true;
  a._populate_battle_menu();
  EXPECT_EQ(a.hud->battle_menu_popup()->actions().size(), 1);
}

}  // namespace qdr::test

namespace qdr::test {

// The result overlay as a player sees it, to look at.
TEST_F(Hud, ResultOverlayPicture) {
  for (const auto& [w, h, name] : std::vector<std::tuple<int, int, const char*>>{{1280, 720, "hud_result_1280"},
                                                                                {1920, 1080, "hud_result_1920"}}) {
    MainApp& a = battle_app(w, h);
    show_window(a);
    a._on_battle_finished(0);
    frames(4);
    const QImage img = a.grab().toImage();
    EXPECT_EQ(img.size(), QSize(w, h));
    EXPECT_TRUE(ui_test::save_checked_png(img, ui_test::shots_dir() + "/" + name + ".png"));
    // The card stays inside the window.
    EXPECT_TRUE(a.rect().contains(a.hud->result().card()->geometry()));
  }
}

// The gold badge on the inspector's picture opens the card of the inspected stack, by mouse and by touch.
TEST_F(Hud, InspectorBadgeOpensTheCardByClickAndTouch) {
  MainApp& a = battle_app();
  show_window(a);
  QWindow* win = a.windowHandle();
  int idx = -1;
  for (size_t i = 0; i < a.sim->stacks.size(); ++i)
    if (a.sim->stacks[i].side == 1 && a.sim->stacks[i].alive) idx = static_cast<int>(i);
  ASSERT_GE(idx, 0);
  a.battle_view->inspect_stack_by_index(idx);
  frames(2);
  ASSERT_FALSE(a.hud->battle_inspector_panel->isHidden());
  const std::string uid = a.sim->stacks[static_cast<size_t>(idx)].unit_id;
  QWidget* badge = a.hud->inspector_hotspot;
  const QPoint at = badge->mapTo(&a, badge->rect().center());
  auto open_unit = [&]() -> std::string {
    UnitDetails* card = UnitDetails::find_open(&a);
    if (!card || card->ids().empty()) return {};
    return card->ids()[static_cast<size_t>(card->index())];
  };
  QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, at);
  frames(2);
  EXPECT_EQ(open_unit(), uid);
  delete UnitDetails::find_open(&a);
  frames(2);
  ASSERT_EQ(UnitDetails::find_open(&a), nullptr);
  static QPointingDevice* touch = QTest::createTouchDevice();
  QTest::touchEvent(win, touch).press(0, at, win);
  QTest::touchEvent(win, touch).release(0, at, win);
  frames(2);
  EXPECT_EQ(open_unit(), uid);
  delete UnitDetails::find_open(&a);
}

// A Data Thief's tag spares its own attacks; attacked, it still strikes back. The card and the
// inspector say both, and the rules' previews agree with them.
TEST_F(Hud, DataThiefCountersWhileItsOwnAttacksDrawNone) {
  MainApp& a = battle_app();
  const auto ha = a.loader.get_faction_heroes("FRONTIER_SCALE");
  const auto hb = a.loader.get_faction_heroes("OPEN_DIFFUSION");
  auto s = std::make_shared<HexCombatSim>();
  s->setup_battle(a.loader, 77, ha.front(), ojson::array({ojson{{"unit_id", "NEU_T2_THIEF"}, {"count", 6}}}),
                  hb.front(), ojson::array({ojson{{"unit_id", "FR_T1_BASE"}, {"count", 6}}}), {}, false, false, false);
  s->stacks[1].pos = Cell{s->stacks[0].pos.c + 1, s->stacks[0].pos.r};
  a.sim = s;
  a.battle_view->bind_sim(s);
  a._show_mode("BATTLE");
  a._refresh_battle_hud();
  a.battle_view->inspect_stack_by_index(0);
  EXPECT_TRUE(a.hud->inspector_label->text().contains(t("UI_BTL_RETAL_READY")))
      << a.hud->inspector_label->text().toStdString();
  EXPECT_TRUE(s->preview_attack_outcome(s->stacks[1], s->stacks[0], 0).will_retaliate);
  EXPECT_FALSE(s->preview_attack_outcome(s->stacks[0], s->stacks[1], 0).will_retaliate);
  UnitDetails* card = UnitDetails::show_unit(&a, &a.loader, "NEU_T2_THIEF");
  ASSERT_NE(card, nullptr);
  bool trait = false;
  for (QLabel* l : card->findChildren<QLabel*>()) trait = trait || l->text().contains(t("TRAIT_NO_RETALIATION"));
  EXPECT_TRUE(trait);
  EXPECT_TRUE(t("TRAIT_NO_RETALIATION").contains("attacks")) << "the card names whose strikes go unanswered";
  delete card;
}

// The inspector line shows its stack's numbers after every action and closes when the stack dies.
TEST_F(Hud, InspectorFollowsItsStackAndClearsWhenItDies) {
  MainApp& a = battle_app();
  int idx = -1;
  for (size_t i = 0; i < a.sim->stacks.size(); ++i)
    if (a.sim->stacks[i].side == 1 && a.sim->stacks[i].alive && a.sim->stacks[i].count > 3) idx = static_cast<int>(i);
  ASSERT_GE(idx, 0);
  a.battle_view->inspect_stack_by_index(idx);
  BattleStack& s = a.sim->stacks[static_cast<size_t>(idx)];
  const QString shown = a.hud->inspector_label->text();
  EXPECT_TRUE(shown.contains(QString::fromUtf8("\xC3\x97%1 ").arg(s.count))) << shown.toStdString();
  // A hit takes three of the stack; the next action refreshes the HUD.
  s.count -= 3;
  s.top_hp = std::max<int64_t>(1, s.top_hp / 2);
  a.sim->act_skip();
  a._refresh_battle_hud();
  const QString after = a.hud->inspector_label->text();
  EXPECT_TRUE(after.contains(QString::fromUtf8("\xC3\x97%1 ").arg(s.count))) << after.toStdString();
  EXPECT_TRUE(after.contains(QStringLiteral("%1/%2").arg(s.top_hp).arg(s.max_hp))) << after.toStdString();
  EXPECT_FALSE(a.hud->battle_inspector_panel->isHidden());
  // Dead: the line closes and the card has nothing to open.
  s.count = 0;
  s.alive = false;
  a._refresh_battle_hud();
  EXPECT_TRUE(a.hud->battle_inspector_panel->isHidden());
  EXPECT_TRUE(a.hud->inspected_unit_id.isEmpty());
  EXPECT_EQ(a.hud->inspected_stack_idx, -1);
}

// Defending a town the player is side 1: the battle's score mix reads that side.
TEST_F(Hud, ScoreMixReadsThePlayersSide) {
  AudioMgr audio(std::make_unique<RecordingAudioBackend>());
  audio.start();
  MainApp& a = battle_app();
  // Side 0 loses most of its army, so the two sides' mixes differ.
  bool first = true;
  for (BattleStack& s : a.sim->stacks)
    if (s.side == 0 && !std::exchange(first, false)) {
      s.count = 0;
      s.alive = false;
    }
  const MixLevels side0 = ScoreMix::combat(a.sim.get(), 0), side1 = ScoreMix::combat(a.sim.get(), 1);
  ASSERT_NE(side0, side1);
  for (const auto& [side, want] : {std::pair{0, side0}, std::pair{1, side1}}) {
    a.battle_view->player_side = side;
    // Half a second of frames: the score is mixed at least once.
    driver->step(0.25);
    driver->step(0.25);
    const MixLevels got = audio.deck_mix(audio.active_deck()).target;
    EXPECT_NEAR(got[0], std::clamp(want[0], 0.0, 1.0), 1e-9) << side;
    EXPECT_NEAR(got[1], std::clamp(want[1], 0.0, 1.0), 1e-9) << side;
  }
}

// One toggle of a favourite in the battle's skill book pins it once (a second handler would unpin it).
TEST_F(Hud, OneFavouriteTogglePinsOnce) {
  MainApp& a = battle_app();
  const std::string pid = a.sim->heroes[0].protocols[0].get<std::string>();
  a.favorite_protocols.clear();
  emit a.skill_modal->favorite_protocol_toggled(QString::fromStdString(pid));
  EXPECT_EQ(a.favorite_protocols, std::vector<std::string>{pid});
  emit a.skill_modal->favorite_protocol_toggled(QString::fromStdString(pid));
  EXPECT_TRUE(a.favorite_protocols.empty());
}

// A mode switch that hides the result overlay lets go of its town picture.
TEST_F(Hud, ModeSwitchReleasesTheResultTownPicture) {
  MainApp& a = battle_app();
  a._on_battle_finished(0);
  QImage town(64, 36, QImage::Format_ARGB32_Premultiplied);
  town.fill(Qt::darkCyan);
  a.hud->result().town_art()->set_image(town);
  a.hud->result().town_art()->show();
  a._show_mode("DRAFT");
  EXPECT_TRUE(a.hud->result().modal()->isHidden());
  EXPECT_FALSE(a.hud->result().town_art()->has_image());
}

// The turn strip drags sideways through the window.
TEST_F(Hud, TurnStripDragsSideways) {
  MainApp& a = battle_app(900, 600);
  big_battle(a);
  show_window(a);
  // A strip narrower than its entries, so there is something to drag.
  a.hud->battle_queue_scroll()->setFixedWidth(160);
  frames(2);
  QScrollBar* bar = a.hud->battle_queue_scroll()->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(0);
  QWindow* win = a.windowHandle();
  QWidget* vp = a.hud->battle_queue_scroll()->viewport();
  const QPoint from = vp->mapTo(&a, QPoint(vp->width() * 3 / 4, vp->height() / 2));
  QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, from);
  for (int dx = 10; dx <= 120; dx += 10) QTest::mouseMove(win, from - QPoint(dx, 0));
  QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, from - QPoint(120, 0));
  frames(2);
  EXPECT_GT(bar->value(), 0);
}

// A status line too long for the bar is cut, and its tooltip shows it whole.
TEST_F(Hud, CutStatusLineShowsItsWholeTextAsTooltip) {
  MainApp& a = battle_app(1280, 720);
  show_window(a);
  BoxLabel* status = a.hud->hud_status_label();
  auto tip_at = [&] {
    QToolTip::hideText();
    const QPoint local = status->rect().center();
    QHelpEvent help(QEvent::ToolTip, local, status->mapToGlobal(local));
    QApplication::sendEvent(status, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  // A text that fits has no tooltip ...
  a._show_battle_status("Wait");
  frames(2);
  EXPECT_FALSE(status->elided());
  EXPECT_TRUE(tip_at().isEmpty());
  // ... a cut one shows itself whole.
  const QString long_text = QString("Your turn: click a cell to move, an enemy to attack, ").repeated(4);
  a._show_battle_status(long_text);
  frames(2);
  ASSERT_TRUE(status->elided());
  EXPECT_EQ(tip_at(), long_text);
  QToolTip::hideText();
}

// Both hero cards, clicked as a player would, open that commander's sheet with its army.
TEST_F(Hud, AClickOnEitherHeroCardShowsThatSheet) {
  MainApp& a = battle_app();
  a.show();
  frames(2);
  struct Row {
    CommanderCard* card;
    const char* side_key;
  };
  for (const Row& r : {Row{a.hud->btn_hero_atk_card(), "UI_ALLY_COMMANDER"}, Row{a.hud->btn_hero_def_card(), "UI_ENEMY_COMMANDER"}}) {
    ASSERT_TRUE(r.card->isVisible() && r.card->isEnabled());
    QTest::mouseClick(a.windowHandle(), Qt::LeftButton, {}, r.card->mapTo(&a, r.card->rect().center()));
    frames(2);
    HeroInspectorModal& m = *a.hero_modal;
    ASSERT_TRUE(m.isVisible()) << r.side_key;
    EXPECT_TRUE(m.title_label()->text().contains(t(r.side_key))) << m.title_label()->text().toStdString();
    EXPECT_FALSE(m.army_row()->findChildren<QWidget*>("BattleStackCard").isEmpty());
    QTest::keyClick(a.windowHandle(), Qt::Key_Escape);
    frames(2);
    EXPECT_TRUE(m.isHidden());
  }
}

// The battle screen at the sizes a player meets, a phone among them: the menu reads whole, the turn
// strip lies clear of both cards, the hover tag keeps off every count plate, popups of one cell at
// one moment stand apart, and the board stays where it is when the inspector line opens.
class HudLayout : public ShellFixture {};

TEST_F(HudLayout, TopRowTagsAndBoardAtEverySize) {
  FakeClock clock;
  ScopedSeam<Clock> use_clock(clock);
  struct Size {
    int w, h;
    const char* name;
    bool phone;
  };
  for (const Size& s : {Size{900, 600, "hud_layout_900x600", false}, Size{1000, 700, "hud_layout_1000x700", false},
                        Size{1280, 720, "hud_layout_1280x720", false}, Size{1920, 1080, "hud_layout_1920x1080", false},
                        Size{1280, 720, "hud_layout_phone", true}, Size{844, 390, "hud_layout_phone_844x390", true}}) {
    SCOPED_TRACE(s.name);
    info.os = s.phone ? "Android" : "Linux";
    MainApp& a = make_app(s.w, s.h);
    a.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
    ASSERT_TRUE(a._start_screenshot_battle());
    a._finish_home_fade();
    frames(3);
    QCoreApplication::processEvents();
    BattleHud& hud = *a.hud;
    HexBattleView* view = a.battle_view;
    auto on_window = [&](const QWidget* w) { return QRect(w->mapTo(&a, QPoint(0, 0)), w->size()); };

    EXPECT_GE(hud.btn_battle_menu()->width(), hud.btn_battle_menu()->sizeHint().width());
    const QRect strip = on_window(hud.battle_queue_scroll()->viewport());
    for (const QWidget* card : {static_cast<QWidget*>(hud.btn_hero_atk_card()), static_cast<QWidget*>(hud.btn_hero_def_card())}) {
      EXPECT_FALSE(on_window(card).intersects(strip)) << card->objectName().toStdString();
      EXPECT_FALSE(on_window(card).intersects(on_window(hud.btn_battle_menu())));
    }
    EXPECT_TRUE(QRect(0, 0, s.w, s.h).contains(on_window(hud.btn_hero_def_card())));

    // Each of the player's stacks hovered in turn (no preview on an ally): the tag covers no plate.
    QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
    for (const BattleStack& st : a.sim->stacks) {
      if (st.side != view->player_side || !st.alive) continue;
      view->hovered_cell = st.pos;
      view->render_frame(frame);
      const QRectF tag = view->last_hover_tag_rect();
      if (view->_compact_board()) {
        EXPECT_TRUE(tag.isNull());
        continue;
      }
      ASSERT_FALSE(tag.isNull());
      for (const auto& [idx, plate] : view->last_plate_rects())
        if (idx != st.idx) {
          EXPECT_FALSE(plate.intersects(tag)) << "stack " << st.idx << " over plate " << idx;
        }
    }

    // Opening and closing the inspector line leaves the board in place.
    int enemy = -1;
    for (const BattleStack& st : a.sim->stacks)
      if (st.side != view->player_side && st.alive) enemy = st.idx;
    ASSERT_GE(enemy, 0);
    // Settled by a resize first: a phone's very first layout still carries the bar's build-time height.
    a.resize(s.w, s.h + 1);
    a.resize(s.w, s.h);
    QCoreApplication::processEvents();
    const Cell probe{5, 3};
    const QPointF before = view->hex_to_screen(probe);
    const QRect board_before = on_window(view);
    hud._on_stack_inspected(enemy);
    QCoreApplication::processEvents();
    view->render_frame(frame);
    EXPECT_EQ(on_window(view), board_before);
    EXPECT_EQ(view->hex_to_screen(probe), before);
    // Two popups rising from one cell at one moment do not cover each other.
    const Cell hit = a.sim->stacks[static_cast<size_t>(enemy)].pos;
    view->_popups.push_back(HexBattleView::Popup{hit, QString::fromUtf8("\u2212" "12"), QColor("#FCA5A5"), 0.8, 0.82, false});
    view->_popups.push_back(HexBattleView::Popup{hit, QString::fromUtf8("\u2726"), QColor("#38BDF8"), 0.78, 0.8, false});
    view->hovered_cell = a.sim->stacks[static_cast<size_t>(enemy)].pos;
    view->update();
    QCoreApplication::processEvents();
    ui_test::save_checked_png(a.grab().toImage(), ui_test::shots_dir() + QStringLiteral("/%1.png").arg(s.name));
    ASSERT_TRUE(ui_test::pressed(hud.btn_insp_close));
    QCoreApplication::processEvents();
    view->render_frame(frame);
    EXPECT_EQ(on_window(view), board_before);
    EXPECT_EQ(view->hex_to_screen(probe), before);
    app.reset();
  }
}

}  // namespace qdr::test

namespace qdr::test {
namespace {

TEST_F(Hud, ResultShowsRewardsOfAWholeArmyAndReturnTakesTheDefault) {
  MainApp& a = make_app(1280, 720);
  big_battle(a);
  show_window(a);
  // Every stack of both sides lost units: seven loss rows a side.
  for (BattleStack& s : a.sim->stacks) {
    if (s.side == 0) s.count = std::max<int64_t>(1, s.initial_count - 1);
    else s.alive = false;
  }
  a._on_battle_finished(0);
  frames(4);
  ASSERT_FALSE(a.hud->result().modal()->isHidden());
  const QList<BoxPanel*> cards = a.hud->result().visual_box()->findChildren<BoxPanel*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(cards.size(), 3);
  // The rewards card stands whole inside the scroll area's view, no scrolling needed.
  QWidget* view = a.hud->result().scroll()->viewport();
  EXPECT_EQ(a.hud->result().scroll()->verticalScrollBar()->maximum(), 0);
  const QRect rewards(cards[2]->mapTo(view, QPoint(0, 0)), cards[2]->size());
  EXPECT_TRUE(view->rect().contains(rewards)) << rewards.y() << "+" << rewards.height() << " in " << view->height();
  EXPECT_FALSE(a.hud->result().card()->geometry().bottom() > a.height());
  QDir().mkpath(QDir::current().absoluteFilePath("ui_shots"));
  a.grab().save(QDir::current().absoluteFilePath("ui_shots/result_whole_army.png"), "PNG");  // to look at
  // Return takes the primary button even when the focus went elsewhere.
  a.setFocus();
  QTest::keyClick(a.windowHandle(), Qt::Key_Return);
  EXPECT_TRUE(a.hud->result().modal()->isHidden());
  EXPECT_EQ(a.mode(), ShellMode::DRAFT);
}

}  // namespace
}  // namespace qdr::test
