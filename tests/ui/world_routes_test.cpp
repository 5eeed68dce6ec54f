// Routes on the world map: the route card and its texts, taps and the two-tap protocol, route
// execution with the hero walk and the move report, pointer gestures through the window.

#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include "data/data_loader.h"
#include "platform/locale_mgr.h"
#include "route_world.h"
#include "screens_harness.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/map_object.h"
#include "sim/world/world_map_gen.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/input_router.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {
namespace {

using W = WorldMapGen;

// The fixture puts a WorldMapCanvas over a small RouteWorld simulation. A test builds the world,
// calls canvas() to bind it, then drives the canvas through routes(), window events or a bare
// drawing pass. It checks the simulation's hero cell, the recorded status texts, the harness's
// sound list, signal spies or single pixels. Most positions come from the camera, so a test that
// changes zoom or offset has to ask for cell centres again afterwards.
struct WorldRoutesTest : ::testing::Test {
  std::unique_ptr<ScreensHarness> h;
  // Parented to the harness root, so it goes with the harness and nothing here deletes it.
  WorldMapCanvas* c = nullptr;
  // Each tile_previewed text in order of arrival. canvas() does not clear the list, so tests look
  // at back() or compare sizes.
  std::vector<QString> statuses;
  // Qt widgets can only be built once an application object exists, hence this runs before any
  // harness.
  void SetUp() override { ScreensHarness::ensure_app(); }
  // A canvas filling a harness root of the given size, bound and (when asked) shown.
  WorldMapCanvas& canvas(WorldTurnSim& sim, int w = 800, int h_px = 600, bool show = false,
                         const QString& theme = "silicon_v4") {
    // Replacing the harness ends the previous one and its canvas. A reference returned by an
    // earlier canvas() call must not be used after this line.
    h = std::make_unique<ScreensHarness>(w, h_px);
    c = new WorldMapCanvas(h->root());
    c->setGeometry(0, 0, w, h_px);
    c->overworld_theme = theme;
    c->bind_world(ScreensHarness::game_data(), sim);
    // A known camera, set after binding, is what makes the pixel positions computed in the tests
    // repeatable.
    c->camera().set_zoom(1.0);
    c->camera().set_offset(QPointF(0, 0));
    // Connected after bind_world, so a status sent during the first bind is not recorded; one from
    // a later bind on the same canvas would be.
    QObject::connect(c, &WorldMapCanvas::tile_previewed, [this](const QString& s) { statuses.push_back(s); });
    // Needed by tests that run frames, grab the widget or send window events. Tests that call
    // routes() or paint a single pass directly leave it off.
    if (show) h->show();
    return *c;
  }
  // Uses the camera as it stands at the call, so a centre taken before a zoom or pan is stale
  // after it.
  QPointF centre_of(Cell cell) const { return c->_cell_center(cell); }
  // Searches the harness's whole sound list, not just the last entry.
  bool played(const char* sound) const {
    for (const QString& s : h->sounds())
      if (s == sound) return true;
    return false;
  }
  static QString t(const char* key) { return ui::tr_key(key); }
};

// ---- route analysis ----

TEST_F(WorldRoutesTest, CostAndArrivalTexts) {
  // The first row leaves 0.0005 points, shown as "0" left. When the points fall short, as with 4.9
  // for 5 steps, the cost text gives only the total and the arrival becomes two days.
  struct Case {
    int steps;
    double mp;
    bool via_link;
    QString want_cost;
    QString want_eta;
  };
  const Case cases[] = {
      {5, 5.0005, false, ui::tr_fmt("UI_MAP_ROUTE_COST_FMT", {"5", "0"}), t("UI_MAP_ETA_TODAY")},  // within 0.001
      {5, 4.9, false, ui::tr_fmt("UI_MAP_ROUTE_COST_TOTAL_FMT", {"5"}), ui::tr_fmt("UI_MAP_ETA_DAYS_FMT", {2})},
      {14, 12.0, false, ui::tr_fmt("UI_MAP_ROUTE_COST_TOTAL_FMT", {"14"}), ui::tr_fmt("UI_MAP_ETA_DAYS_FMT", {2})},
      {3, 12.0, true, ui::tr_fmt("UI_MAP_ROUTE_COST_FMT", {"5", "7"}), t("UI_MAP_ETA_TODAY")},  // the link adds 2
  };
  for (const Case& k : cases) {
    RouteWorld w(20, 6, {0, 1}, k.mp);
    WorldMapCanvas& cv = canvas(w.sim);
    std::vector<Cell> path;
    // The hero stands on column 0 and the path starts at column 1: a path leaves out the cell the
    // hero is on, so its length equals its number of steps.
    for (int i = 1; i <= k.steps; ++i) path.push_back(Cell{i, 1});
    if (k.via_link) {
      cv._preview_via_link = true;
      // The link exit is the path's last cell. Three steps plus 2 for the link make 5, and 12 - 5
      // leaves the 7 in the expected text.
      cv._preview_link_exit = Cell{k.steps, 1};
    }
    // The whole table counts one point per step. If terrain made a step dearer, the expected texts
    // would mean nothing, so the test stops here.
    ASSERT_DOUBLE_EQ(w.sim.hero_step_cost(0, {1, 1}, {0, 1}), 1.0);
    EXPECT_EQ(cv.routes().format_route_cost(path), k.want_cost) << k.steps;
    EXPECT_EQ(cv.routes().format_eta_tag(path), k.want_eta) << k.steps;
  }
}

// The hero's own cell has no arrival: its summary has no empty part between two separators.
TEST_F(WorldRoutesTest, OwnCellSummaryHasOneSeparator) {
  RouteWorld w(12, 5, {0, 2});
  WorldMapCanvas& cv = canvas(w.sim);
  // An empty path with the hero's own cell as goal is the case where the arrival text is left out.
  // The summary must then join cost and confirmation with one separator.
  const auto card = cv.routes().analyze_route_preview({}, {0, 2});
  EXPECT_EQ(card.summary, cv.routes().format_route_cost({}) + QString::fromUtf8(" · ") + t("UI_MAP_CONFIRM"));
  EXPECT_FALSE(card.summary.contains(QString::fromUtf8("· ·"))) << card.summary.toStdString();
}

TEST_F(WorldRoutesTest, RouteCardTable) {
  // Plain march, a goal under fog, a guarded mine, a gate guard as the goal, a guard on the way,
  // a fogged guard beside the path, a rival hero in the middle.
  {
    RouteWorld w(12, 5, {0, 2});
    WorldMapCanvas& cv = canvas(w.sim);
    // set_route_plan fills preview_path, which the analysis on the next line reads, so the order
    // matters.
    cv.routes().set_route_plan({4, 2}, w.sim.hero_route_plan(0, {4, 2}));
    const auto card = cv.routes().analyze_route_preview(cv.preview_path, {4, 2});
    EXPECT_TRUE(card.summary.endsWith(t("UI_MAP_CONFIRM")));
    EXPECT_EQ(card.action, t("UI_MAP_MOVE_ACTION"));
    // The card is looked up by its summary text. The same text finds it, and any other text, as in
    // the last check of this block, finds none.
    const auto rc = cv.route_card(card.summary);
    ASSERT_TRUE(rc);
    EXPECT_EQ(*rc->title, t("UI_MAP_ETA_TODAY"));
    EXPECT_EQ(*rc->cost_label, cv.routes().format_route_cost(cv.preview_path));
    EXPECT_FALSE(cv.route_card("something else"));
  }
  {
    RouteWorld w(12, 5, {0, 2});
    WorldMapCanvas& cv = canvas(w.sim);
    // The plan is made while the cells are still revealed and the mine is not there yet. Fog and
    // guard come afterwards, so the analysis alone decides what to give away.
    cv.routes().set_route_plan({6, 2}, w.sim.hero_route_plan(0, {6, 2}));
    w.hide({3, 2});
    w.hide({6, 2});
    MapObject& mine = w.object({6, 2}, "MINE");
    mine.guard_count = 5;
    const auto card = cv.routes().analyze_route_preview(cv.preview_path, {6, 2});
    EXPECT_TRUE(card.summary.endsWith(t("UI_MAP_CONFIRM"))) << card.summary.toStdString();
    // The five guards stand in fog, so the card must look like that of a plain march.
    EXPECT_FALSE(card.threat);
  }
  {
    RouteWorld w(12, 5, {0, 2});
    MapObject& mine = w.object({4, 2}, "MINE");
    mine.res_type = "PWR";
    mine.guard_count = 6;
    WorldMapCanvas& cv = canvas(w.sim);
    cv.routes().set_route_plan({4, 2}, w.sim.hero_route_plan(0, {4, 2}));
    // Checks that the planner found a way to the guarded mine, since the card checks below need a
    // real preview.
    ASSERT_TRUE(cv._route_preview_exists());
    const auto card = cv.routes().analyze_route_preview(cv.preview_path, {4, 2});
    const QString tag = cv.routes().threat_tag(mine);
    // With a visible guard the threat tag takes the last place in the summary, where a plain march
    // has the confirmation text.
    EXPECT_TRUE(card.summary.endsWith(tag)) << card.summary.toStdString();
    ASSERT_TRUE(card.threat);
    EXPECT_EQ(*card.threat, cv.routes().guard_threat(mine));
    ASSERT_TRUE(card.title);
    // Threat and cost have fields of their own on the card, so the title must not repeat either of
    // them.
    EXPECT_FALSE(card.title->contains(tag));
    EXPECT_FALSE(card.title->contains(*card.cost_label));
  }
  {
    RouteWorld w(12, 5, {0, 2});
    MapObject& gate = w.object({4, 2}, "GATE_GUARD");
    gate.guard_count = 9;
    gate.zoc = true;
    WorldMapCanvas& cv = canvas(w.sim);
    cv.routes().set_route_plan({4, 2}, w.sim.hero_route_plan(0, {4, 2}));
    ASSERT_TRUE(cv._route_preview_exists());
    const auto card = cv.routes().analyze_route_preview(cv.preview_path, {4, 2});
    // When the guard himself is the goal, the summary opens with the challenge, naming him and his
    // 9 units, and the action text changes with it.
    EXPECT_TRUE(card.summary.startsWith(
        ui::tr_fmt("UI_MAP_CHALLENGE_FMT", {WorldRouteController::gate_guard_label(gate), 9})))
        << card.summary.toStdString();
    EXPECT_EQ(card.action, t("UI_MAP_CHALLENGE_GUARD"));
  }
  {
    // A mine behind a gate guard on the way: the interception names the mine; in fog it names nothing.
    for (bool fogged : {false, true}) {
      // Both rounds build the same world. The only difference is whether the guard's cell is
      // hidden before the analysis.
      RouteWorld w(12, 5, {0, 2});
      MapObject& gate = w.object({4, 1}, "GATE_GUARD");
      gate.guard_count = 4;
      gate.zoc = true;
      const MapObject gate_seen = gate;  // adding the mine may move the object list
      MapObject& mine = w.object({8, 2}, "MINE");
      mine.res_type = "STL";
      // Cleared, so the gate guard is the only danger the card can report.
      mine.cleared = true;
      WorldMapCanvas& cv = canvas(w.sim);
      // A hand-made plan keeps the route straight along row 2, whatever way the planner would
      // choose near the guard.
      RoutePlan plan;
      plan.reachable = true;
      for (int x = 1; x <= 8; ++x) plan.path.push_back(Cell{x, 2});
      cv.routes().set_route_plan({8, 2}, plan);
      // Hidden after the plan is set: the analysis has to look at the fog as it is now, not as it
      // was when the plan was stored.
      if (fogged) w.hide({4, 1});
      const auto card = cv.routes().analyze_route_preview(cv.preview_path, {8, 2});
      const QString intercept = ui::tr_fmt("UI_MAP_INTERCEPT_FMT", {t("RES_STL"), WorldRouteController::gate_guard_label(gate_seen), 4});
      if (!fogged) {
        EXPECT_TRUE(card.summary.startsWith(intercept)) << card.summary.toStdString();
        ASSERT_TRUE(card.cost_label);
        // The guard at (4,1) covers the neighbouring cells, and the route first touches them at
        // (3,2). That is 3 steps from (0,2), which leaves 9 of 12 points.
        EXPECT_EQ(*card.cost_label, ui::tr_fmt("UI_MAP_INTERCEPT_COST_FMT", {"3", "9"}));
      } else {
        EXPECT_FALSE(card.summary.contains(intercept)) << card.summary.toStdString();
      }
    }
  }
  {
    RouteWorld w(12, 5, {0, 2}, 12.0, 2);
    // Puts the second player's hero on the third cell of the straight route built below.
    w.sim.players[1]["hero_pos"] = ojson::array({3, 2});
    WorldMapCanvas& cv = canvas(w.sim);
    RoutePlan plan;
    plan.reachable = true;
    for (int x = 1; x <= 6; ++x) plan.path.push_back(Cell{x, 2});
    cv.routes().set_route_plan({6, 2}, plan);
    const auto card = cv.routes().analyze_route_preview(cv.preview_path, {6, 2});
    // A rival on the way turns the card into an en-route stop with the engage action. It then has
    // no title and no threat of its own.
    EXPECT_TRUE(card.summary.startsWith(t("UI_MAP_ENROUTE_STOP_PREFIX"))) << card.summary.toStdString();
    EXPECT_EQ(card.action, t("UI_MAP_ENGAGE_ACTION"));
    EXPECT_FALSE(card.title);
    EXPECT_FALSE(card.threat);
  }
}

TEST_F(WorldRoutesTest, AGuardInFogGivesNothingAwayOnTheMap) {
  // A gate guard under fog whose zone covers a revealed step of the route: the map looks as if he
  // were not there (no interception mark or ring, no grey steps, no zone hatches).
  QImage seen[2];
  // Both start as true while false is expected, so a round that failed to store its result would
  // show up.
  bool flashed[2] = {true, true};
  for (int with_guard = 0; with_guard < 2; ++with_guard) {
    RouteWorld w(14, 5, {0, 2});
    // Round 0 has no guard and round 1 has one. Everything else is the same, so any difference
    // between the pictures comes from him.
    if (with_guard) {
      MapObject& gate = w.object({4, 1}, "GATE_GUARD");
      gate.guard_count = 4;
      gate.zoc = true;
    }
    // Hidden in both rounds. Otherwise the fog itself would make the pictures differ.
    w.hide({4, 1});
    WorldMapCanvas& cv = canvas(w.sim, 800, 600, true);
    RoutePlan plan;
    plan.reachable = true;
    for (int x = 1; x <= 8; ++x) plan.path.push_back(Cell{x, 2});
    cv.routes().set_route_plan({8, 2}, plan);
    // The same number of frames in both rounds, so that anything animated has advanced equally
    // when the picture is taken.
    h->frames(3);
    flashed[with_guard] = cv.route_flash().has_value();
    seen[with_guard] = cv.grab().toImage();
  }
  EXPECT_FALSE(flashed[0]);
  EXPECT_FALSE(flashed[1]);
  // An exact comparison of the pictures: even one differing pixel would tell the player that
  // something stands in the fog.
  EXPECT_TRUE(seen[0] == seen[1]);
}

TEST_F(WorldRoutesTest, NearestWaterCrossingPrefersTheUpperThenTheLeftCell) {
  RouteWorld w(16, 12, {1, 6});
  // A river down column 8, with two bridges at equal distance from the target.
  for (int y = 0; y < 12; ++y) w.water({8, y});
  // A road tile laid on a river cell makes a bridge, which is what the search looks for.
  w.water({8, 4}, W::TILE_ROAD);
  w.water({8, 8}, W::TILE_ROAD);
  WorldMapCanvas& cv = canvas(w.sim);
  // Rows 4 and 8 are both two cells from row 6, so the tie goes to the upper one. From row 7 the
  // distances are 3 and 1, and the lower bridge wins.
  EXPECT_EQ(cv.routes().find_nearest_water_crossing({8, 6}), (Cell{8, 4}));
  EXPECT_EQ(cv.routes().find_nearest_water_crossing({8, 7}), (Cell{8, 8}));
  EXPECT_EQ(cv.routes().find_nearest_water_crossing({8, 0}), (Cell{8, 4}));
  w.hide({8, 4});
  w.hide({8, 8});
  // Bridges in fog do not count, and (-1,-1) is the answer for no known crossing.
  EXPECT_EQ(cv.routes().find_nearest_water_crossing({8, 6}), (Cell{-1, -1}));
}

TEST_F(WorldRoutesTest, SummaryKeysExistInEveryLanguage) {
  LocaleMgr* lm = LocaleMgr::instance();
  ASSERT_TRUE(lm);
  // The locale manager is shared by the whole process, so the language in use is remembered here
  // and set again at the end.
  const std::string before = lm->current_code();
  std::vector<QString> keys = {"UI_MAP_CONFIRM", "UI_MAP_CHALLENGE_GUARD", "UI_MAP_ROUTE_COST_FMT",
                               "UI_FERRY_NO_MP_FMT", "UI_PORTAL_NO_MP_FMT", "UI_WORLD_HINT", "UI_WORLD_THREAT"};
  // Built from the simulation's own list, so a new resource is checked without a change here.
  for (const char* r : WorldTurnSim::ALL_RES_KEYS) keys.push_back(QStringLiteral("RES_") + r);
  for (int i = 0; i <= 4; ++i) keys.push_back(QStringLiteral("UI_THREAT_%1").arg(i));
  for (const char* code : {"en", "de", "es", "fr", "pt_BR", "ja", "ko", "zh_CN", "zh_TW"}) {
    lm->set_locale(code, false);
    // If the switch did not take, the loop below would test the previous language again and pass
    // for the wrong reason.
    ASSERT_EQ(lm->current_code(), code);
    // A key that comes back unchanged counts as a missing text.
    for (const QString& k : keys) EXPECT_NE(lm->t(k), k) << code << " " << k.toStdString();
    // The player tells marching from challenging a guard by these two texts, so no language may
    // use the same words for both.
    EXPECT_NE(lm->t("UI_MAP_CONFIRM"), lm->t("UI_MAP_CHALLENGE_GUARD")) << code;
  }
  lm->set_locale(before, false);
}

// ---- taps and moves ----

TEST_F(WorldRoutesTest, HeroTapIsWiderOnNarrowCanvases) {
  // The two rows change phone mode and canvas width together; the tap offset stays the same.
  struct Case {
    bool mobile;
    int width;
    bool hero_tap;
  };
  for (const Case k : {Case{true, 800, true}, Case{false, 1200, false}}) {
    RouteWorld w(40, 20, {5, 5});
    WorldMapCanvas& cv = canvas(w.sim, k.width, 600);
    cv._mobile_zoom = k.mobile;
    const QPointF figure = cv._cell_center({5, 5});
    // The tap lands 20 pixels below the centre of the hero's cell: a hit on the 800-pixel phone
    // canvas, a miss on the 1200-pixel desktop one.
    EXPECT_EQ(cv.routes().is_hero_tap(figure + QPointF(0, 20), {5, 5}), k.hero_tap) << k.width;
  }
}

TEST_F(WorldRoutesTest, HeroDoubleTapZoomsAndASingleTapOpensTheInspector) {
  RouteWorld w(40, 20, {5, 5});
  WorldMapCanvas& cv = canvas(w.sim, 800, 600, true);
  QSignalSpy inspect(&cv, &WorldMapCanvas::inspect_hero_requested);
  const QPointF hero = cv._cell_center({5, 5});
  // The first tap on the hero only opens a waiting window. The inspector is held back, since a
  // second tap would mean zooming.
  cv.routes().tap_map(hero);
  EXPECT_GT(cv._hero_tap_until, 0);
  cv.routes().tap_map(cv._cell_center({5, 5}));  // well inside the window
  EXPECT_DOUBLE_EQ(cv.camera().zoom(), cv._max_zoom());
  // The second tap used up the window, so the inspector must stay closed even after many more
  // frames.
  h->frames(30);
  EXPECT_EQ(inspect.count(), 0);
  // A window that ran out opens the inspector at the next frame.
  cv.routes().tap_map(cv._cell_center({5, 5}));
  ASSERT_GT(cv._hero_tap_until, 0);
  // Moves the end of the window far into the past instead of waiting for it. The value is 1 and
  // not 0, as the checks above treat a value over zero as an open window.
  cv._hero_tap_until = 1;
  h->step();
  EXPECT_EQ(inspect.count(), 1);
}

TEST_F(WorldRoutesTest, TwoTapsWalkTheHeroAndAShortRouteStaysQueued) {
  // Six points for a route of ten steps, so the march has to stop on the way.
  RouteWorld w(20, 5, {0, 2}, 6.0);
  WorldMapCanvas& cv = canvas(w.sim, 800, 600, true);
  QSignalSpy updated(&cv, &WorldMapCanvas::map_updated);
  const Cell goal{10, 2};
  cv.routes().tap_map(centre_of(goal));
  // The first tap only plans: the goal is pending and the hero has not moved. The second tap on
  // the same cell carries the route out.
  ASSERT_TRUE(cv.pending_goal);
  EXPECT_EQ(cv.preview_path.size(), 10u);
  EXPECT_EQ(statuses.back(), cv.routes().analyze_route_preview(cv.preview_path, goal).summary);
  EXPECT_EQ(cv.get_route_action(), t("UI_MAP_MOVE_ACTION"));
  cv.routes().tap_map(centre_of(goal));
  // The simulation has the hero on his new cell at once. The walk on screen is only played
  // afterwards, so both checks hold at the same time.
  EXPECT_EQ(w.hero(), (Cell{6, 2}));
  EXPECT_TRUE(cv.is_hero_walking());
  // Re-planned from the sixth cell; its summary is the status.
  ASSERT_TRUE(cv.pending_goal);
  EXPECT_EQ(*cv.pending_goal, goal);
  // Six of the ten steps are done, so the new plan holds the other four.
  EXPECT_EQ(cv.preview_path.size(), 4u);
  EXPECT_EQ(statuses.back(), cv.routes().analyze_route_preview(cv.preview_path, goal).summary);
  h->frames(28, 0.0167);  // 0.47 s
  EXPECT_TRUE(cv.is_hero_walking());
  // Thirty frames of 0.0167 s come to 0.501 s in all, and the walk has ended by then. The map
  // update is raised once for the whole march, not once a step.
  h->frames(2, 0.0167);
  EXPECT_FALSE(cv.is_hero_walking());
  EXPECT_EQ(updated.count(), 1);
  // The goal is still pending, but without points there is nothing to continue. The route counts
  // as queued again once points are back.
  EXPECT_FALSE(cv.has_queued_route());
  // The next day the second tap continues the route.
  w.set_mp(12.0);
  EXPECT_TRUE(cv.has_queued_route());
  cv.routes().tap_map(centre_of(goal));
  // Ends the walk without running frames, so the arrival can be checked straight away.
  cv.routes().skip_hero_walk();
  EXPECT_EQ(w.hero(), goal);
  // Arriving clears the goal and brings back the general hint, unlike the stop halfway.
  EXPECT_FALSE(cv.pending_goal);
  EXPECT_EQ(statuses.back(), t("UI_WORLD_HINT"));
}

TEST_F(WorldRoutesTest, WithoutPointsForTheFirstStepNothingMoves) {
  // Half a point is less than one plain step costs.
  RouteWorld w(20, 5, {0, 2}, 0.5);
  WorldMapCanvas& cv = canvas(w.sim, 800, 600, true);
  cv.routes().tap_map(centre_of({4, 2}));
  cv.routes().tap_map(centre_of({4, 2}));
  EXPECT_EQ(w.hero(), (Cell{0, 2}));
  // The refusal is a status and an error sound, and the hero stays on his cell.
  EXPECT_EQ(statuses.back(), t("UI_NO_MP"));
  EXPECT_TRUE(cv.pending_goal);  // the preview stays for another day
  EXPECT_TRUE(played("ui_error"));
}

TEST_F(WorldRoutesTest, TapOnAFreeCellCancelsTheShownRoute) {
  RouteWorld w(20, 8, {0, 2});
  WorldMapCanvas& cv = canvas(w.sim);
  cv.routes().tap_map(centre_of({6, 2}));
  ASSERT_TRUE(cv.pending_goal);
  // With a route shown, a tap on another free cell only takes the route away. It takes one more
  // tap on that cell to plan a new one.
  cv.routes().tap_map(centre_of({6, 5}));
  EXPECT_FALSE(cv.pending_goal);
  EXPECT_EQ(statuses.back(), t("UI_WORLD_HINT"));
  cv.routes().tap_map(centre_of({6, 5}));
  EXPECT_TRUE(cv.pending_goal);
}

TEST_F(WorldRoutesTest, BlockedTargetsSayWhy) {
  RouteWorld w(20, 8, {0, 2});
  // The river fills the whole column and cuts the map in two, so no march reaches the far side.
  for (int y = 0; y < 8; ++y) w.water({10, y});
  w.hide({15, 6});
  WorldMapCanvas& cv = canvas(w.sim);
  cv.routes().tap_map(centre_of({10, 3}));
  // A tap on water names the water as the reason, while the hidden cell beyond the river gets the
  // general unreachable text.
  EXPECT_EQ(statuses.back(), t("UI_MAP_BLOCKED_WATER"));
  cv.routes().tap_map(centre_of({15, 6}));
  EXPECT_EQ(statuses.back(), t("UI_MAP_UNREACHABLE"));
  // A bridge within reach: the preview leads to it.
  w.water({10, 5}, W::TILE_ROAD);
  cv.routes().tap_map(centre_of({10, 3}));
  ASSERT_TRUE(cv.pending_goal);
  // The pending goal is the bridge two rows below, not the water cell that was tapped.
  EXPECT_EQ(*cv.pending_goal, (Cell{10, 5}));
  EXPECT_TRUE(statuses.back().startsWith(t("UI_MAP_BLOCKED_WATER_GUIDE") + " (")) << statuses.back().toStdString();
}

TEST_F(WorldRoutesTest, PortalPreviewZoomsOutAndFerryWithoutPointsIsRefused) {
  {
    RouteWorld w(40, 10, {2, 4});
    w.object({2, 4}, "PORTAL").destination = Cell{32, 4};
    w.object({32, 4}, "PORTAL").destination = Cell{2, 4};
    WorldMapCanvas& cv = canvas(w.sim, 1000, 600);
    // The link checks depend on the hero standing on the portal at the start.
    ASSERT_EQ(w.sim.travel_link_type(0), "PORTAL");
    cv.routes().tap_map(centre_of({32, 4}));
    // A 1000-pixel width over 32 tiles of 48 pixels gives a zoom of about 0.651, enough to show
    // columns 2 to 32 together.
    EXPECT_NEAR(cv.camera().zoom(), 1000.0 / (32 * 48.0), 1e-6);
    ASSERT_TRUE(cv._travel_preview);
    EXPECT_EQ(cv.get_route_action(), t("UI_PORTAL_GATE"));
    // Confirming does the same as a second tap would, and the jump is done by the time the call
    // returns.
    cv.confirm_route_preview();
    EXPECT_EQ(w.hero(), (Cell{32, 4}));
    EXPECT_EQ(statuses.back(), t("UI_PORTAL_ARRIVED"));
  }
  {
    // The crossing costs 2 points and the hero has 1.5, so he may not board.
    RouteWorld w(20, 10, {2, 4}, 1.5);
    w.object({2, 4}, "FERRY").destination = Cell{9, 4};
    w.object({9, 4}, "FERRY").destination = Cell{2, 4};
    WorldMapCanvas& cv = canvas(w.sim);
    cv.routes().tap_map(centre_of({9, 4}));
    EXPECT_EQ(statuses.back(), ui::tr_fmt("UI_FERRY_NO_MP_FMT", {2, "1.5"}));
    // The check above builds both sides from the same format text. This one makes sure that the
    // numbers really appear in it.
    EXPECT_TRUE(statuses.back().contains("2") && statuses.back().contains("1.5"));
    EXPECT_FALSE(cv._travel_preview);
  }
}

TEST_F(WorldRoutesTest, EveryMoveOutcomeRaisesOneSignalAndItsCue) {
  RouteWorld w(10, 5, {2, 2});
  WorldMapCanvas& cv = canvas(w.sim, 800, 600, true);
  QSignalSpy town(&cv, &WorldMapCanvas::open_town_requested);
  QSignalSpy hero(&cv, &WorldMapCanvas::enemy_hero_encounter_requested);
  QSignalSpy chest(&cv, &WorldMapCanvas::chest_requested);
  QSignalSpy enc(&cv, &WorldMapCanvas::map_encounter_requested);
  struct Row {
    std::function<void(MoveResult&)> set;
    const char* cue;
    // Null means that the row must raise no signal. In the same way, an empty status means that
    // the text is not checked.
    QSignalSpy* spy;
    QString status;
  };
  // Several rows set two results at once to fix which one wins: the town over an encounter, the
  // chest over an encounter, a pickup over a captured mine.
  const Row rows[] = {
      {[](MoveResult& r) { r.opened_town = true; r.encounter_key = "x"; }, "move_step", &town, {}},
      {[](MoveResult& r) { r.encounter_sanctum_pid = 1; r.encounter_hero_pid = 1; }, "move_step", &hero, {}},
      {[](MoveResult& r) { r.encounter_hero_pid = 1; }, "move_step", &hero, {}},
      {[](MoveResult& r) { r.chest_key = "3,3"; r.encounter_key = "y"; }, "sfx_world_chest", &chest, {}},
      {[](MoveResult& r) { r.encounter_key = "4,4"; }, "move_step", &enc, {}},
      {[](MoveResult& r) { r.pickup_res_type = "PWR"; r.pickup_res_amt = 5; r.captured_mine = "STL"; },
       "sfx_world_pickup", nullptr, "+5 " + t("RES_PWR")},
      {[](MoveResult& r) { r.pickup_msg = "WATCHTOWER"; }, "sfx_world_scan", nullptr, t("UI_WATCHTOWER_REVEALED")},
      {[](MoveResult& r) { r.pickup_msg = "WILD_BARRACKS"; }, "sfx_world_capture", nullptr,
       t("UI_WILD_BARRACKS_CAPTURED")},
      {[](MoveResult& r) { r.pickup_msg = "COMPUTE_MILL"; }, "sfx_world_capture", nullptr,
       t("UI_COMPUTE_MILL_CAPTURED")},
      {[](MoveResult& r) { r.pickup_msg = "+3 MP"; }, "sfx_world_charge", nullptr, "+3 MP"},
      {[](MoveResult& r) { r.captured_mine = "STL"; }, "sfx_world_capture", nullptr,
       ui::tr_fmt("UI_MAP_MINE_CAPTURED", {t("RES_STL")})},
      {[](MoveResult&) {}, "move_step", nullptr, {}},
  };
  int i = 0;
  for (const Row& row : rows) {
    // A fresh result for each row, so that nothing set by an earlier row carries over.
    MoveResult r;
    row.set(r);
    // The sum over all four spies shows that a row raised exactly one signal or none, even if two
    // results were set.
    const int before = town.count() + hero.count() + chest.count() + enc.count();
    const size_t st_before = statuses.size();
    // Cleared so that the single sound expected below belongs to this row.
    h->clear_sounds();
    // The result is handed over directly, without a march, so rare outcomes need no world built
    // for them.
    cv.routes().finish_hero_move(r);
    ASSERT_EQ(h->sounds().size(), 1u) << i;
    EXPECT_EQ(h->sounds()[0], row.cue) << i;
    // The world cues are generated files of their own.
    if (QString(row.cue).startsWith("sfx_world_")) {
      EXPECT_TRUE(AssetStore::instance().exists(QString("assets/audio/sfx/%1.wav").arg(row.cue))) << row.cue;
    }
    const int after = town.count() + hero.count() + chest.count() + enc.count();
    EXPECT_EQ(after - before, row.spy ? 1 : 0) << i;
    if (!row.status.isEmpty()) {
      ASSERT_EQ(statuses.size(), st_before + 1) << i;
      EXPECT_EQ(statuses.back(), row.status) << i;
    }
    ++i;
  }
  // One row aims at the town and two at the rival hero, so the totals show that those signals went
  // to the right places.
  EXPECT_EQ(town.count(), 1);
  EXPECT_EQ(hero.count(), 2);
}

TEST_F(WorldRoutesTest, FirstStepIntoAZoneReportsAtOnce) {
  RouteWorld w(12, 5, {0, 2});
  // The guard at (1,1) already covers (1,2), the first cell of the route.
  MapObject& gate = w.object({1, 1}, "GATE_GUARD");
  gate.guard_count = 4;
  gate.zoc = true;
  WorldMapCanvas& cv = canvas(w.sim);
  QSignalSpy enc(&cv, &WorldMapCanvas::map_encounter_requested);
  RoutePlan plan;
  plan.reachable = true;
  for (int x = 1; x <= 6; ++x) plan.path.push_back(Cell{x, 2});
  cv.routes().set_route_plan({6, 2}, plan);
  cv.routes().execute_pending_route();
  // The hero has not taken a step, so there is no walk to wait for. The encounter is raised within
  // the call itself, and no frames are run.
  EXPECT_EQ(w.hero(), (Cell{0, 2}));
  EXPECT_FALSE(cv.is_hero_walking());
  EXPECT_EQ(enc.count(), 1);
}

// ---- gestures through the window ----

TEST_F(WorldRoutesTest, MouseClicksPlanAndWalkAndTheWheelKeepsThePointUnderThePointer) {
  RouteWorld w(30, 20, {1, 1});
  WorldMapCanvas& cv = canvas(w.sim, 800, 600, true);
  // Set again after the canvas is shown, because the click position below is worked out from this
  // camera.
  cv.camera().set_zoom(1.0);
  cv.camera().set_offset(QPointF(0, 0));
  const QPoint target = centre_of({5, 1}).toPoint();
  // The canvas fills the root from (0,0), so its own coordinates can be used as they are for
  // clicks.
  h->click(target);
  ASSERT_TRUE(cv.pending_goal);
  h->click(target);
  // Gives the four-step walk time to finish before the next gestures.
  h->frames(40);
  EXPECT_EQ(w.hero(), (Cell{5, 1}));
  // Right click with nothing shown: silent.
  h->clear_sounds();
  h->mouse_press(QPoint(300, 300), Qt::RightButton);
  h->mouse_release(QPoint(300, 300), Qt::RightButton);
  EXPECT_TRUE(h->sounds().empty());
  // Wheel: the map point under the pointer stays.
  cv.camera().set_zoom(1.0);
  cv.camera().set_offset(QPointF(-200, -150));
  const QPointF at(400, 300);
  // Undoes the camera: pointer minus offset, here (600, 450), divided by the effective scale. The
  // same sum after the zoom must give the same map point.
  const QPointF map_pt = (at - cv.camera().offset()) / cv._eff();
  // An angle of 120 is one ordinary notch of a wheel, which multiplies the zoom by 1.14.
  QWheelEvent wheel(at, cv.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  h->router()->dispatch(&wheel);
  EXPECT_NEAR(cv.camera().zoom(), 1.14, 1e-9);
  const QPointF back = (at - cv.camera().offset()) / cv._eff();
  EXPECT_NEAR(back.x(), map_pt.x(), 1e-6);
  EXPECT_NEAR(back.y(), map_pt.y(), 1e-6);
}

TEST_F(WorldRoutesTest, AShortTouchMoveTapsOnPhonesAndPansOnDesktops) {
  for (bool mobile : {true, false}) {
    RouteWorld w(40, 30, {1, 1});
    WorldMapCanvas& cv = canvas(w.sim, 800, 600, true);
    // Phone mode is set by hand, so both rounds use the same window size and only the gesture rule
    // differs.
    cv._mobile_zoom = mobile;
    cv.camera().set_zoom(1.0);
    cv.camera().set_offset(QPointF(0, 0));
    const QPoint a = centre_of({8, 6}).toPoint();
    // A drift of 20 pixels is still a tap on a phone. On a desktop it is already a pan, which must
    // not plan a route.
    const QPoint b = a + QPoint(0, 20);
    // QTest sends the touch event when the temporary sequence object ends, so each of these
    // statements delivers one event.
    QTest::touchEvent(h->window(), h->touch_device()).press(0, a);
    QTest::touchEvent(h->window(), h->touch_device()).move(0, b);
    QTest::touchEvent(h->window(), h->touch_device()).release(0, b);
    EXPECT_EQ(cv.pending_goal.has_value(), mobile) << mobile;
  }
}


TEST_F(WorldRoutesTest, LongPressPinchAndFling) {
  RouteWorld w(60, 40, {1, 1});
  WorldMapCanvas& cv = canvas(w.sim, 800, 600, true);
  // With the minimap closed, none of the touches below can land on it instead of the map.
  cv.minimap().set_open(false);
  cv.camera().set_zoom(1.0);
  cv.camera().set_offset(QPointF(-400, -300));
  cv._redraw(true);
  h->step();
  // Each call makes a new sequence that is sent at the end of its statement. Keeping the returned
  // object in a variable would delay the event.
  auto touch = [&] { return QTest::touchEvent(h->window(), h->touch_device()); };
  const QPoint a = centre_of({20, 15}).toPoint();
  // A 0.6 s hold fires the long press; lifting it plans nothing.
  touch().press(0, a);
  // 36 frames at 60 a second make the 0.6 s hold.
  h->frames(36, 1.0 / 60.0);
  EXPECT_TRUE(cv._long_press_fired);
  touch().release(0, a);
  EXPECT_FALSE(cv.pending_goal);
  // A pinch zooms about the fingers and ends with no tap when they lift.
  const double z0 = cv.camera().zoom();
  touch().press(0, a).press(1, a + QPoint(100, 0));
  // The fingers go from 100 to 150 pixels apart, so the zoom grows by 1.5.
  touch().stationary(0).move(1, a + QPoint(150, 0));

  EXPECT_NEAR(cv.camera().zoom(), z0 * 1.5, 1e-6);
  // The finger still down has to be part of the event, so it is sent as stationary. Lifting the
  // last one must not count as a tap either.
  touch().release(0, a).stationary(1);
  touch().release(1, a + QPoint(150, 0));
  EXPECT_FALSE(cv.pending_goal);
  // A fast pan flings at no more than 1,400 units a second.
  cv.camera().set_zoom(1.0);
  cv.camera().set_offset(QPointF(-800, -600));
  QPoint p = a;
  touch().press(0, p);
  // Four moves of 40 pixels follow each other with no frames between them, so the measured speed
  // is far above the limit.
  for (int i = 0; i < 4; ++i) {
    p += QPoint(40, 0);
    touch().move(0, p);
  }
  touch().release(0, p);
  EXPECT_NEAR(std::hypot(cv._fling_velocity.x(), cv._fling_velocity.y()), 1400.0, 1e-6);
  EXPECT_FALSE(cv.pending_goal);
}

// ---- overlays and minimap ----

// The canvas's own pass alone, on a clear picture.
static QImage draw_pass(WorldMapCanvas& cv) {
  QImage img(cv.size(), QImage::Format_ARGB32_Premultiplied);
  // Starts fully transparent, so an alpha of 0 afterwards means that the pass drew nothing at that
  // pixel.
  img.fill(Qt::transparent);
  QPainter p(&img);
  cv._draw_frame(p);
  return img;
}

TEST_F(WorldRoutesTest, MinimapFollowsTheCampaignAndShowsBridgesAndTheSanctum) {
  RouteWorld a(30, 20, {2, 2});
  a.water({5, 5}, W::TILE_ROAD);
  WorldMapCanvas& cv = canvas(a.sim, 1280, 720);
  // The minimap's rectangle and texture are read only after a drawing pass has brought them up to
  // date.
  draw_pass(cv);
  ASSERT_FALSE(cv.minimap().rect().isEmpty());
  // The texture has one pixel for each map cell, so cell coordinates serve as pixel coordinates.
  EXPECT_EQ(cv.minimap().texture().pixelColor(5, 5), QColor("#67E8F9"));  // a bridge in the road colour
  EXPECT_EQ(cv.minimap().texture().pixelColor(6, 5), QColor(WorldMapCanvas::SILICON_MINIMAP_COLORS[0]));
  // Same size, same fog count, other terrain: the picture follows at the next bind.
  RouteWorld b(30, 20, {2, 2});
  for (int x = 0; x < 30; ++x) b.water({x, 5});
  // Binds a second world to the same canvas on purpose: a new canvas would have no old picture to
  // replace.
  cv.bind_world(ScreensHarness::game_data(), b.sim);
  draw_pass(cv);
  // The cell that was plain ground in the first world is river in the second.
  EXPECT_EQ(cv.minimap().texture().pixelColor(6, 5), QColor("#129EB3"));
  // In BLACK_BOX the sanctum shows through the fog.
  b.object({20, 15}, "SANCTUM");
  b.hide({20, 15});
  b.sim.game_mode = "BLACK_BOX";
  const QImage img = draw_pass(cv);
  const double scale = cv.minimap().rect().width() / 30.0;
  // Adding 0.5 aims at the middle of the cell: (20.5, 15.5) times the scale, counted from the
  // minimap's corner.
  const QPoint dot = (cv.minimap().rect().topLeft() + QPointF(20.5 * scale, 15.5 * scale)).toPoint();
  EXPECT_EQ(img.pixelColor(dot), QColor("#C084FC"));
  // The toggle closes it; a tap on the map then lands on the map.
  cv.minimap().set_open(false);
  draw_pass(cv);
  EXPECT_TRUE(cv.minimap().rect().isEmpty());
  // The toggle keeps its place while the minimap is closed, otherwise it could not be opened
  // again.
  EXPECT_FALSE(cv.minimap().toggle_rect().isEmpty());
}

TEST_F(WorldRoutesTest, ThreatZonesTravelLineAndTargetLabel) {
  // A rival in fog has no zone.
  {
    RouteWorld w(30, 20, {2, 2});
    w.sim.players[1]["hero_pos"] = ojson::array({12, 10});
    WorldMapCanvas& cv = canvas(w.sim, 1280, 720);
    cv.minimap().set_open(false);
    cv.inspected_enemy_pid = 1;
    // The cell to the right of the rival, inside his zone. The two checks differ only in whether
    // his own cell is hidden.
    const QPointF near = cv._cell_center({13, 10});
    EXPECT_NE(draw_pass(cv).pixelColor(near.toPoint()).alpha(), 0);
    w.hide({12, 10});
    EXPECT_EQ(draw_pass(cv).pixelColor(near.toPoint()).alpha(), 0);
  }
  // The ferry line runs through the map's last row.
  {
    RouteWorld w(20, 12, {3, 2});
    w.object({3, 2}, "FERRY").destination = Cell{10, 2};
    w.object({10, 2}, "FERRY").destination = Cell{3, 2};
    WorldMapCanvas& cv = canvas(w.sim, 1280, 720);
    cv.minimap().set_open(false);
    cv._travel_preview = Cell{10, 2};
    // A cell in the last of the 12 rows, far below the ferries in row 2. The second check shows
    // that nothing else paints this spot.
    const QPointF low = cv._cell_center({6, 11});
    EXPECT_NE(draw_pass(cv).pixelColor(low.toPoint()).alpha(), 0);
    cv._travel_preview.reset();
    EXPECT_EQ(draw_pass(cv).pixelColor(low.toPoint()).alpha(), 0);
  }
  // The goal's label stands above it, or below it near the top edge.
  {
    RouteWorld w(30, 20, {2, 8});
    MapObject& mine = w.object({8, 8}, "MINE");
    mine.res_type = "PWR";
    mine.cleared = true;
    w.object({8, 0}, "MINE").cleared = true;
    WorldMapCanvas& cv = canvas(w.sim, 1280, 720);
    cv.minimap().set_open(false);
    const QColor label_fill("#172531");
    auto label_above = [&](Cell goal) {
      cv.routes().set_route_plan(goal, w.sim.hero_route_plan(0, goal));
      const QImage img = draw_pass(cv);
      const QPointF c = cv._cell_center(goal);
      // The sample points lie about half a tile and 8 pixels above and below the goal's centre,
      // where the label's body is expected.
      const QPoint above = (c - QPointF(0, 0.62 * cv._eff() + 8)).toPoint();
      const QPoint below = (c + QPointF(0, 0.52 * cv._eff() + 8)).toPoint();
      // For a goal in the top row the upper point can fall outside the picture, which counts as no
      // label. An alpha over 200 leaves out faint overlays.
      auto solid = [&](QPoint q) { return img.rect().contains(q) && img.pixelColor(q).alpha() > 200; };
      return std::make_pair(solid(above), solid(below));
    };
    EXPECT_EQ(label_above({8, 8}), std::make_pair(true, false));
    EXPECT_EQ(label_above({8, 0}), std::make_pair(false, true));
  }
}

// Some pixel of `img` within 2 pixels of `at` is near `want` (antialiased lines blend a little).
static bool near_colour(const QImage& img, QPointF at, const QColor& want, int tolerance = 40) {
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const QPoint q = at.toPoint() + QPoint(dx, dy);
      if (!img.rect().contains(q)) continue;
      const QColor c = img.pixelColor(q);
      // Faint pixels are skipped, because their colour is mostly blending. Each channel is
      // compared on its own against the tolerance.
      if (c.alpha() > 120 && std::abs(c.red() - want.red()) <= tolerance &&
          std::abs(c.green() - want.green()) <= tolerance && std::abs(c.blue() - want.blue()) <= tolerance)
        return true;
    }
  }
  return false;
}

// A light warm stroke within a pixel of `at`.
static bool warm(const QImage& img, QPointF at) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const QColor c = img.pixelColor(at.toPoint() + QPoint(dx, dy));
      // Tests the order of the channels and not an exact colour, since the stroke is blended with
      // the shadow beneath it.
      if (c.alpha() > 120 && c.red() > 150 && c.red() > c.green() && c.green() > c.blue()) return true;
    }
  }
  return false;
}

// Whether `img` differs from `base` up and to the right of `c`, between radii r0 and r1.
static bool changed_beyond(const QImage& img, const QImage& base, QPointF c, double r0, double r1) {
  // Only the upper right quarter is searched, and 0.5 is added to measure from pixel centres.
  // Marks elsewhere on the town cannot give a false hit.
  for (int y = static_cast<int>(c.y() - r1); y <= c.y(); ++y) {
    for (int x = static_cast<int>(c.x()); x <= c.x() + r1; ++x) {
      const double r = std::hypot(x + 0.5 - c.x(), y + 0.5 - c.y());
      if (r > r0 && r < r1 && img.rect().contains(x, y) && img.pixel(x, y) != base.pixel(x, y)) return true;
    }
  }
  return false;
}

TEST_F(WorldRoutesTest, TideMarksFollowTheStageOnOwnedTownsOnly) {
  // Towns of a faction without art, so no sprite hides the marks.
  RouteWorld w(30, 20, {2, 2});
  // One town of the player, one of the rival and one without an owner. The last must show no mark
  // at any stage.
  for (const auto& [cell, owner] : {std::pair{Cell{10, 8}, 0}, std::pair{Cell{18, 8}, 1}, std::pair{Cell{10, 14}, -1}}) {
    MapObject& town = w.object(cell, "CASTLE");
    town.faction_id = "NO_SUCH_FACTION";
    if (owner >= 0) town.owner_id = owner;
  }
  w.sim.enable_tide = true;
  w.sim.game_day = 5;
  WorldMapCanvas& cv = canvas(w.sim, 1280, 720);
  cv.minimap().set_open(false);
  const double eff = cv._eff();
  // The stage follows from three values. The critical mark alone is a warning, the full duration
  // left is the first day, fewer days are the active tide, and a cleared day equal to today's 5 is
  // the cleared stage.
  struct Stage {
    bool critical;
    int days_left;
    int cleared_day;
    TideStage want;
  } stages[] = {{false, 0, -1, TideStage::QUIET},
                {true, 0, -1, TideStage::WARNING},
                {true, WorldTurnSim::TIDE_DURATION_DAYS, -1, TideStage::OUTBREAK},
                {true, 3, -1, TideStage::ACTIVE},
                {true, 0, 5, TideStage::CLEARED}};
  for (const char* theme : {"silicon_v4", "star_v3"}) {
    cv.overworld_theme = theme;
    w.sim.tide_critical_reached = false;
    // Each theme needs its own picture without a tide, as the rift check compares against it.
    const QImage quiet = draw_pass(cv);
    for (const Stage& s : stages) {
      w.sim.tide_critical_reached = s.critical;
      w.sim.tide_active_days_left = s.days_left;
      w.sim.tide_cleared_day = s.cleared_day;
      // Confirms that the three values really lead to the stage the pixel checks are about.
      ASSERT_EQ(w.sim.tide_stage(), s.want);
      const QImage img = draw_pass(cv);
      for (const Cell cell : {Cell{10, 8}, Cell{18, 8}, Cell{10, 14}}) {
        // Each check below compares with an exact true or false, so a mark at the wrong stage
        // fails as much as a missing one.
        const bool owned = cell != Cell{10, 14};
        const QPointF c = cv._cell_center(cell);
        const std::string at = std::string(theme) + " " + tide_stage_name(s.want) + " " + cell_key(cell);
        const bool warning = owned && s.want == TideStage::WARNING;
        EXPECT_EQ(near_colour(img, c + QPointF(0, -0.58 * eff), QColor("#E9C982")), warning) << at;
        // The rim arcs (light peach over the town's shadow): radius 0.75 on the outbreak's first
        // day, 0.64 after.
        const QPointF rim(std::cos(0.68), std::sin(0.68));
        EXPECT_EQ(warm(img, c + rim * 0.75 * eff), owned && s.want == TideStage::OUTBREAK) << at;
        EXPECT_EQ(warm(img, c + rim * 0.64 * eff), owned && s.want == TideStage::ACTIVE) << at;
        // The rift up and to the right, 0.52 wide on the first day and 0.4 after: seen where it
        // reaches past the disc.
        EXPECT_EQ(changed_beyond(img, quiet, c, 0.75 * eff + 3, 1.1 * eff), owned && s.want == TideStage::OUTBREAK) << at;
        // This ring starts just outside the smaller rim, so the rift shows in it on the first day
        // and later. The ring in the check before starts outside the larger rim, which only the
        // first day's rift reaches.
        EXPECT_EQ(changed_beyond(img, quiet, c, 0.64 * eff + 6, 1.1 * eff),
                  owned && (s.want == TideStage::OUTBREAK || s.want == TideStage::ACTIVE)) << at;
        // The cleared tide's check badge.
        const QPointF badge = c + QPointF(0.46, -0.39) * eff + QPointF(0, -0.6 * 0.11 * eff);
        // A tighter tolerance than for the warning mark, so that other dark colours nearby do not
        // pass as the badge.
        EXPECT_EQ(near_colour(img, badge, QColor("#143A34"), 12), owned && s.want == TideStage::CLEARED) << at;
      }
    }
  }
}

TEST_F(WorldRoutesTest, StarFerryDockAndPortalAreOneTileProps) {
  for (const char* type : {"FERRY", "PORTAL"}) {
    RouteWorld w(30, 20, {2, 2});
    WorldMapCanvas& cv = canvas(w.sim, 1280, 720, false, "star_v3");
    cv.minimap().set_open(false);
    // The same world is drawn without and with the site, so whatever differs was drawn for the
    // site.
    const QImage bare = draw_pass(cv);
    w.object({12, 9}, type).destination = Cell{20, 9};
    const QImage with = draw_pass(cv);
    // What the site adds covers the square of one tile round its cell's centre.
    QRect changed;
    // Grows one rectangle over every changed pixel, so even a single stray pixel outside the tile
    // widens it.
    for (int y = 0; y < with.height(); ++y)
      for (int x = 0; x < with.width(); ++x)
        if (with.pixel(x, y) != bare.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    const QPointF c = cv._cell_center({12, 9});
    const double eff = cv._eff();
    ASSERT_FALSE(changed.isEmpty()) << type;
    // One pixel of slack on each side allows for soft edges.
    EXPECT_GE(changed.left(), c.x() - eff / 2 - 1) << type;
    EXPECT_LE(changed.right(), c.x() + eff / 2 + 1) << type;
    EXPECT_GE(changed.top(), c.y() - eff / 2 - 1) << type;
    EXPECT_LE(changed.bottom(), c.y() + eff / 2 + 1) << type;
    // A lower limit as well: the prop must fill more than 0.6 of the tile's width.
    EXPECT_GT(changed.width(), eff * 0.6) << type;
  }
}

TEST_F(WorldRoutesTest, SanctumBannerStandsAwayFromTheGoal) {
  // Lays a straight route along the goal's row, starting one column right of the hero, so goals
  // must lie to his right. The plan is stored as given and need not be walkable.
  auto preview = [](WorldMapCanvas& cv, Cell goal) {
    RoutePlan plan;
    plan.reachable = true;
    for (int x = cv.world_sim->get_hero_cell(0).c + 1; x <= goal.c; ++x) plan.path.push_back(Cell{x, goal.r});
    cv.routes().set_route_plan(goal, plan);
  };
  // The wanted width is 0.36 of the canvas, kept between 140 and 412. That gives 460.8 cut to 412
  // at 1280, 288 at 800, and 108 raised to 140 at 300.
  struct Case {
    int canvas_w;
    Cell goal;
    bool minimap;
    double inset_left, inset_top;
    double want_w, want_left, want_top;
  } cases[] = {
      {1280, {6, 6}, false, 0, 0, 412, 1280 - 412 - 12, 12},   // goal on the left: banner on the right
      {1280, {20, 6}, false, 0, 0, 412, 12, 12},               // goal on the right: banner on the left
      {1280, {6, 6}, true, 0, 0, 412, 12, 12},                 // beside the open minimap: left
      {800, {14, 6}, false, 40, 64, 288, 40, 64},              // 0.36 of the width; the HUD's insets
      {300, {2, 6}, false, 0, 0, 140, 300 - 140 - 12, 12},     // never under 140
  };
  for (const Case& k : cases) {
    RouteWorld w(30, 14, {1, 6});
    w.object({k.goal.c, k.goal.r}, "SANCTUM");
    WorldMapCanvas& cv = canvas(w.sim, k.canvas_w, 600);
    cv.minimap().set_open(k.minimap);
    // The insets take the top first and the left last, while the table lists left before top.
    cv.camera().set_hud_insets({k.inset_top, 0, 0, k.inset_left});
    preview(cv, k.goal);
    const QImage img = draw_pass(cv);
    // Read after drawing, so the rectangle can be compared with the pixels checked below.
    const QRectF r = cv.objects().sanctum_banner_rect();
    ASSERT_FALSE(r.isEmpty()) << k.canvas_w;
    EXPECT_DOUBLE_EQ(r.width(), k.want_w) << k.canvas_w;
    // Half a pixel of slack lets the banner sit on a whole pixel.
    EXPECT_NEAR(r.left(), k.want_left, 0.51) << k.canvas_w << " goal " << cell_key(k.goal);
    // The margin is 12 without insets. An inset of 64 takes its place and is not added to it.
    EXPECT_DOUBLE_EQ(r.top(), k.want_top) << k.canvas_w;
    const QImage art = AssetStore::instance().image(WorldMapCanvas::SANCTUM_BANNER).image;
    ASSERT_FALSE(art.isNull());
    // The art keeps its proportions at the banner's width, and a 35-pixel strip is added below it.
    EXPECT_NEAR(r.height(), std::round(k.want_w * art.height() / art.width()) + 35, 0.01);
    // The border and the dark strip under the art.
    EXPECT_TRUE(near_colour(img, QPointF(r.left() + 0.5, r.center().y()), QColor("#C4A0F1"), 30)) << k.canvas_w;
    EXPECT_TRUE(near_colour(img, QPointF(r.left() + 4, r.bottom() - 4), QColor("#101020"), 8)) << k.canvas_w;
  }
  // No banner for a cleared or fogged sanctum, or another goal.
  RouteWorld w(30, 14, {1, 6});
  w.object({8, 9}, "MINE");
  w.object({8, 6}, "SANCTUM");
  WorldMapCanvas& cv = canvas(w.sim, 1280, 600);
  preview(cv, {8, 6});
  EXPECT_FALSE(cv.objects().sanctum_banner_rect().isEmpty());
  // No pass is drawn between these checks, so the rectangle has to follow the simulation's present
  // state.
  w.sim.map_objects.at(Cell{8, 6})->cleared = true;
  EXPECT_TRUE(cv.objects().sanctum_banner_rect().isEmpty());
  // Put back so that the fog alone is responsible for the next empty result.
  w.sim.map_objects.at(Cell{8, 6})->cleared = false;
  w.hide({8, 6});
  EXPECT_TRUE(cv.objects().sanctum_banner_rect().isEmpty());
  // Revealed again, so that only the change of goal to the mine can remove the banner.
  w.reveal({8, 6});
  preview(cv, {8, 9});
  EXPECT_TRUE(cv.objects().sanctum_banner_rect().isEmpty());
}

TEST_F(WorldRoutesTest, TutorialTargetsMapBackOntoTheirCells) {
  RouteWorld w(30, 20, {4, 4});
  w.object({9, 6}, "FERRY").destination = Cell{15, 6};
  w.object({15, 6}, "FERRY").destination = Cell{9, 6};
  w.object({12, 3}, "PORTAL").destination = Cell{2, 12};
  WorldMapCanvas& cv = canvas(w.sim, 1280, 720, true);
  cv.camera().set_offset(QPointF(0, 0));
  cv.camera().set_zoom(1.0);
  // Targets come in screen coordinates. They are brought back through the canvas to a cell, which
  // tests both directions of the mapping.
  auto cell_of = [&](const QRect& r) { return cv._pixel_to_cell(QPointF(cv.mapFromGlobal(r.center()))); };
  QList<QRect> step0 = cv.tutorial_targets(0);
  ASSERT_EQ(step0.size(), 1);
  EXPECT_EQ(cell_of(step0[0]), (Cell{4, 4}));
  QList<QRect> step1 = cv.tutorial_targets(1);
  ASSERT_EQ(step1.size(), 2);
  EXPECT_EQ(cell_of(step1[0]), (Cell{9, 6}));  // the nearer ferry
  EXPECT_EQ(cell_of(step1[1]), (Cell{12, 3}));
  // A step without targets gives an empty list.
  EXPECT_TRUE(cv.tutorial_targets(2).isEmpty());
}

// ---- pictures ----

TEST_F(WorldRoutesTest, PictureOfARoutePastAGateGuard) {
  // A march east past a gate guard: today's teal steps, the end-of-day clock, the dashed grey
  // steps behind the guard and its interception mark.
  RouteWorld w(40, 16, {3, 8}, 3.0);
  // The guard's zone first touches row 8 at (9,8). The hero's 3 points take him only to (6,8), so
  // the picture shows both today's end and the later interception.
  MapObject& gate = w.object({10, 7}, "GATE_GUARD");
  gate.guard_count = 12;
  gate.zoc = true;
  gate.guard_unit = "FR_T2_BASE";
  MapObject& mine = w.object({16, 8}, "MINE");
  mine.res_type = "PWR";
  mine.cleared = true;
  WorldMapCanvas& cv = canvas(w.sim, 1280, 720, true);
  h->frames(3);
  // Hand-made so that the route really passes the guard and does not bend round him.
  RoutePlan plan;
  plan.reachable = true;
  for (int x = 4; x <= 16; ++x) plan.path.push_back(Cell{x, 8});
  cv.routes().set_route_plan({16, 8}, plan);
  cv.camera().set_zoom(1.3);
  // Centred after the zoom is set, because the offset needed depends on the scale.
  cv.center_on_cell({10, 8});
  h->frames(2);
  // The counterpart of the fog test above: a guard in plain sight does set off the flash.
  EXPECT_TRUE(cv.route_flash().has_value());
  EXPECT_FALSE(cv.route_dots().empty());
  // An empty path would mean that the picture was not written.
  EXPECT_FALSE(h->save_png("world_route_gate_guard").isEmpty());
}

}  // namespace
}  // namespace qdr
