// The campaign screen inside the root screen, played through the window: a day ended with taps,
// a walk into a guard, and a black-box campaign whose collapse ends it.

#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpSocket>

#include <cstdlib>
#include <fstream>

#include "fake_backend_node.h"
#include "platform/saves/save_service.h"
#include "shell_test_util.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/shell/home_screen.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"

namespace qdr::test {

namespace {

// `qdr campaign auto --seed 4242 --players 2 --size STANDARD --template STANDARD_RING
//  --difficulty NORMAL --mode BLACK_BOX --days 80 --save-at 21 FILE`: day 22, the eve of the day a
// rival takes the sanctum; the passive human's hero stands far outside every ring.
const std::string COLLAPSE_EVE = std::string(QDR_SOURCE_DIR) + "/tests/fixtures/campaign/black_box_collapse_eve.json";

class WorldScreenShell : public ShellFixture {
 protected:
  WorldMapView& view() { return *app->world_view; }
  WorldTurnSim& world() { return app->world_view->world_sim; }
  ConfirmOverlay* dialog() { return shown_dialog(); }
  QString dialog_title() { return shown_dialog_title(); }
  void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    frames(2);
  }
  void tap_cell(Cell c) {
    // Through the window, where the map's input router listens.
    WorldMapCanvas* canvas = view().map_canvas;
    const QPoint at = canvas->mapTo(app.get(), canvas->_cell_center(c).toPoint());
    QTest::mouseClick(app->windowHandle(), Qt::LeftButton, {}, at);
    frames(1);
  }
  // Frames until the walk is over (0.08 s a cell).
  void finish_walk() {
    for (int i = 0; i < 600 && view().map_canvas->is_hero_walking(); ++i) frames(1);
  }
  // Presses End Day and answers its reminders; the day then runs frame by frame.
  void end_day() {
    click(view().get_action_button("BtnEndDay"));
    if (ConfirmOverlay* d = dialog(); d && dialog_title() == tr_fmt_day()) click(d->confirm_button());
    for (int i = 0; i < 60 && !view().get_action_button("BtnEndDay")->isEnabled() &&
                    world().campaign_result == "ONGOING";
         ++i)
      frames(1);
    frames(2);
    wait_for_saves();
  }
  QString tr_fmt_day() {
    return locale->t("UI_END_DAY_Q_FMT").replace("%d", QString::number(world().game_day));
  }
  void start() {
    make_app();
    app->show();
    frames(3);
  }
  // The autosave's file, wherever the user folder keeps it.
  bool save_written() {
    QDirIterator it(dir.path(), {"quendrel_world_save.json"}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext();
  }
  void launch() {
    ojson c = ojson::object();
    c["faction"] = "OPEN_DIFFUSION";
    c["seed"] = 20261207;
    c["players"] = 2;
    app->_on_campaign_setup_launch(c);
    frames(3);
  }
  // The nearest guarded object the hero is not standing on.
  std::optional<Cell> nearest_guard() {
    const Cell hero = world().get_hero_cell(0);
    std::optional<Cell> best;
    int best_d = 1 << 30;
    for (const auto& e : world().map_objects) {
      const MapObject& o = e.obj;
      if (!o.pos || o.is_cleared() || !o.guard_army || o.guard_army->empty() || o.type == "SANCTUM") continue;
      const int d = std::abs(o.pos->c - hero.c) + std::abs(o.pos->r - hero.r);
      if (d > 0 && d < best_d) {
        best_d = d;
        best = o.pos;
      }
    }
    return best;
  }
};

// The same, with the game's backend client on the in-process fake backend.
class WorldScreenShellScore : public WorldScreenShell {
 protected:
  void SetUp() override {
    WorldScreenShell::SetUp();
    ASSERT_TRUE(start_fake_backend(host, server, api));
  }
  void TearDown() override {
    app.reset();
    api.reset();
    server.reset();
    WorldScreenShell::TearDown();
  }
  // A curated campaign won on this day: the result dialog opens.
  void win_curated() {
    start();
    launch();
    ASSERT_EQ(app->mode(), ShellMode::WORLD);
    world().curated_map_id = CURATED;
    world().campaign_result = "VICTORY_SANCTUM";
    view().refresh_ui();
    frames(2);
    ASSERT_EQ(dialog_title(), t("UI_WORLD_RESULT_VICTORY"));
  }
  bool dialog_says(const QString& text) {
    ConfirmOverlay* d = dialog();
    if (!d) return false;
    for (QLabel* l : d->findChildren<QLabel*>())
      if (l->text().contains(text)) return true;
    return false;
  }
  size_t submissions() const { return server->count_calls("submitCuratedMapScore"); }

  static constexpr const char* CURATED = "QC_TWIN_VALLEYS";
  TestHost host;
  std::unique_ptr<FakeBackendServer> server;
  ui_test::ScopedNode<QuendrelApi> api{ui_test::ScopedNode<QuendrelApi>::Deferred{}};
};

}  // namespace

TEST_F(WorldScreenShell, ADayEndedWithTapsIsSaved) {
  start();
  launch();
  ASSERT_EQ(app->mode(), ShellMode::WORLD);
  ASSERT_EQ(world().game_day, 1);
  // A first tap previews a route to a free cell beside the hero, the second walks it.
  const Cell hero = world().get_hero_cell(0);
  Cell goal{-1, -1};
  for (Cell c : {Cell{hero.c + 1, hero.r}, Cell{hero.c - 1, hero.r}, Cell{hero.c, hero.r + 1}, Cell{hero.c, hero.r - 1}})
    if (world().in_map(c) && !world().map_objects.at(c) && world().hero_route_plan(0, c).reachable) goal = c;
  ASSERT_GE(goal.c, 0);
  tap_cell(goal);
  tap_cell(goal);
  finish_walk();
  EXPECT_EQ(world().get_hero_cell(0), goal);
  end_day();
  EXPECT_EQ(world().game_day, 2);
  EXPECT_TRUE(view().get_action_button("BtnEndDay")->isEnabled());
  EXPECT_TRUE(save_written());
}

TEST_F(WorldScreenShell, EndDayDuringAWalkOnlyFinishesTheWalk) {
  start();
  launch();
  ASSERT_EQ(world().game_day, 1);
  (*world().player(0))["hero_mp"] = 400.0;
  // The nearest free cell three steps away over free cells, where a tap reaches the map, so
  // the walk is still on when End Day is pressed.
  const Cell hero = world().get_hero_cell(0);
  WorldMapCanvas* canvas = view().map_canvas;
  Cell goal{-1, -1};
  for (int d = 3; d <= 6 && goal.c < 0; ++d)
    for (int dc = -d; dc <= d && goal.c < 0; ++dc)
      for (int sign : {-1, 1}) {
        const Cell c{hero.c + dc, hero.r + sign * (d - std::abs(dc))};
        if (goal.c >= 0 || !world().in_map(c) || world().map_objects.at(c)) continue;
        const QPoint at = canvas->mapTo(app.get(), canvas->_cell_center(c).toPoint());
        if (app->childAt(at) != canvas) continue;
        const RoutePlan plan = world().hero_route_plan(0, c);
        if (!plan.reachable || plan.via_link || plan.path.size() < 3) continue;
        bool clear = true;
        for (const Cell& step : plan.path)
          if (world().map_objects.at(step)) clear = false;
        if (clear) goal = c;
      }
  ASSERT_GE(goal.c, 0);
  tap_cell(goal);
  tap_cell(goal);
  // The rules moved the hero; the map still shows the walk.
  ASSERT_TRUE(canvas->is_hero_walking());
  ASSERT_EQ(world().get_hero_cell(0), goal);
  ASSERT_LT(canvas->_walk_progress, static_cast<double>(canvas->_walk_points.size() - 1));
  QSignalSpy walked(canvas, &WorldMapCanvas::map_updated);
  click(view().get_action_button("BtnEndDay"));
  // The walk ends at once, its ending run; the day, its reminders and the rivals wait.
  EXPECT_FALSE(canvas->is_hero_walking());
  EXPECT_GE(walked.count(), 1);
  EXPECT_EQ(world().get_hero_cell(0), goal);
  EXPECT_EQ(dialog(), nullptr) << dialog_title().toStdString();
  frames(30);
  EXPECT_EQ(world().game_day, 1);
  EXPECT_TRUE(view().get_action_button("BtnEndDay")->isEnabled());
  // The next press ends the day.
  end_day();
  EXPECT_EQ(world().game_day, 2);
}

TEST_F(WorldScreenShell, AWalkIntoAGuardHandsTheBattleToTheRoot) {
  start();
  launch();
  const std::optional<Cell> guard = nearest_guard();
  ASSERT_TRUE(guard);
  // Enough points to reach it today.
  (*world().player(0))["hero_mp"] = 400.0;
  QSignalSpy asked(&view(), &WorldMapView::map_object_encounter_requested);
  tap_cell(*guard);
  tap_cell(*guard);
  finish_walk();
  frames(3);
  ASSERT_EQ(asked.count(), 1);
  // The root screen took it: a preview of the fight or the battle itself.
  EXPECT_TRUE(app->mode() == ShellMode::BATTLE || dialog() != nullptr) << app->current_mode().toStdString();
}

TEST_F(WorldScreenShell, ACollapseEndsTheCampaignAndHomeHasNoContinue) {
  // The fixture as the latest autosave.
  {
    std::ifstream in(COLLAPSE_EVE);
    ASSERT_TRUE(in.good()) << COLLAPSE_EVE;
    const ojson payload = ojson::parse(in);
    WorldTurnSim sim;
    ASSERT_TRUE(sim.load_save_json(payload));
    ASSERT_TRUE(SaveService::save_autosave(sim));
  }
  start();
  auto* cont = app->findChild<QPushButton*>("btn_continue_campaign");
  ASSERT_NE(cont, nullptr);
  ASSERT_TRUE(cont->isVisible());
  click(cont);
  ASSERT_EQ(app->mode(), ShellMode::WORLD);
  ASSERT_FALSE(world().collapse_active);
  const QString collapse_title = t("UI_WORLD_COLLAPSE_TITLE");
  const QString defeat = t("UI_WORLD_RESULT_DEFEAT");
  bool collapse_shown = false;
  bool outside_shown = false;
  // End Day alone, closing each announcement, until the campaign ends.
  for (int day = 0; day < 12 && world().campaign_result == "ONGOING"; ++day) {
    end_day();
    for (int i = 0; i < 6 && dialog() && dialog_title() != defeat; ++i) {
      if (dialog_title() == collapse_title) collapse_shown = true;
      click(dialog()->confirm_button());
      frames(2);
    }
    if (world().player_view(0).outside_zone_days() > 0 && world().campaign_result == "ONGOING") {
      EXPECT_TRUE(view().collapse_hint.contains(QString::number(world().player_view(0).outside_zone_days()) + "/" +
                                                QString::number(WorldTurnSim::OUTSIDE_ELIM_LIMIT_DAYS)))
          << view().collapse_hint.toStdString();
      // The heat pill carries the banner (shortened when the top bar is full, whole in its tooltip); the
      // status line shows it whenever it shows the hint.
      EXPECT_TRUE(view().hud->heat_label->toolTip().contains(view().collapse_hint));
      outside_shown = true;
    }
  }
  EXPECT_TRUE(collapse_shown);
  EXPECT_TRUE(outside_shown);
  ASSERT_EQ(world().campaign_result, "DEFEAT");
  ASSERT_EQ(dialog_title(), defeat);
  EXPECT_FALSE(view().get_action_button("BtnEndDay")->isEnabled());
  click(dialog()->confirm_button());
  frames(3);
  EXPECT_EQ(app->mode(), ShellMode::HOME);
  EXPECT_FALSE(cont->isVisible());
  // Browsing still lists the finished campaign's save.
  EXPECT_TRUE(app->findChild<QPushButton*>("btn_save_slots")->isVisible());
}

TEST_F(WorldScreenShellScore, ASignedOutVictoryIsKeptHereAndNothingIsSent) {
  ASSERT_EQ(api->user_id, 0);
  win_curated();
  // The local record took the clear, so the submission path was reached.
  EXPECT_TRUE(dialog_says(t("UI_VICTORY_NEW_BEST")));
  QTest::qWait(300);
  EXPECT_EQ(submissions(), 0u);
}

TEST_F(WorldScreenShellScore, ASignedInVictoryIsSubmittedOnce) {
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  ASSERT_GT(api->user_id, 0);
  win_curated();
  ASSERT_TRUE(QTest::qWaitFor([&] { return submissions() == 1; }, 5000));
  ojson req;
  for (const auto& r : server->requests())
    if (r.function == "submitCuratedMapScore") req = r.req;
  EXPECT_EQ(read_str(req, "mapId"), CURATED);
  EXPECT_EQ(read_str(req, "factionId"), "OPEN_DIFFUSION");
  EXPECT_EQ(read_int(req, "daysTaken", 0), std::max<int64_t>(2, world().game_day));
  // Closing the dialog sends nothing more.
  click(dialog()->confirm_button());
  frames(3);
  QTest::qWait(300);
  EXPECT_EQ(submissions(), 1u);
}

TEST_F(WorldScreenShellScore, TheScreenGoneBeforeTheAnswerIsNoCrash) {
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  // The answer comes a byte at a time, long after the screen is gone.
  FakeBackendServer::Fault slow;
  slow.function = "submitCuratedMapScore";
  slow.trickle_ms = 5;
  server->add_fault(slow);
  win_curated();
  ASSERT_TRUE(QTest::qWaitFor([&] { return submissions() == 1; }, 5000));
  app.reset();
  QCoreApplication::processEvents();
  // The answer arrives (the server's socket closes after its last byte) and resumes the
  // submission with no screen to return to.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server->findChildren<QTcpSocket*>().isEmpty(); }, 10000));
  QTest::qWait(100);
  EXPECT_EQ(submissions(), 1u);
}

}  // namespace qdr::test
