/*
 * Checks how the view maps cells to pixels and back, and how touch, mouse and wheel input turn
 * into taps, pans, zooms and targeting. The geometry tests call the mapping directly on a hidden
 * view. The input tests show the view and send events to its window, so the whole path through Qt
 * is used, then read _touch_enemy, the camera and the targeting mode. A cell of (-1, -1) stands
 * for no cell throughout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QPointingDevice>
#include <QWindow>

#include "battle_view_fixture.h"

namespace qdr {
namespace {

using namespace battle_test;

TEST(BattleViewGeometry, MetricsForDesktopAndTinyViews) {
  ViewRig rig(QSize(1280, 720));
  HexBattleView& v = *rig.view;
  v._recompute_hex_metrics();
  // The floor begins at 35 % of the height here, 0.35 * 720 = 252, and at 16 % in the tiny view,
  // 0.16 * 200 = 32.
  EXPECT_DOUBLE_EQ(v._floor_top_y, 252.0);
  EXPECT_DOUBLE_EQ(v.hex_y_scale, 0.72);
  EXPECT_DOUBLE_EQ(v.hex_radius, 52.0);
  // Board centred in the space below the horizon.
  EXPECT_NEAR(v.board_origin.x(), (1280 - 11.5 * std::sqrt(3.0) * 52) / 2 + std::sqrt(3.0) / 2 * 52, 1e-9);
  v.resize(320, 200);
  // A hidden widget gets no resize event until it is shown, so the metrics are worked out by hand.
  v._recompute_hex_metrics();
  EXPECT_DOUBLE_EQ(v.hex_y_scale, 0.88);
  EXPECT_DOUBLE_EQ(v._floor_top_y, 32.0);
  EXPECT_DOUBLE_EQ(v.hex_radius, 16.0);
}

TEST(BattleViewGeometry, MirrorOnlyInFieldBattles) {
  ViewRig rig;
  HexBattleView& v = *rig.view;
  v.bind_sim(make_battle(army({{"FR_T1_BASE", 5}}), army({{"OP_T1_BASE", 5}})));
  // Both points are taken before player_side changes and so give the unmirrored places.
  const QPointF left = v.hex_to_pixel({0, 2});
  const QPointF right = v.hex_to_pixel({10, 2});
  const double w = std::sqrt(3.0) * v.hex_radius;
  v.player_side = 1;
  EXPECT_TRUE(v._mirror_board());
  // Reflected about the board's middle: column 10 takes column 0's side, rows keep their heights.
  for (Cell c : {Cell{10, 2}, Cell{0, 2}, Cell{3, 5}, Cell{10, 1}}) {
    const QPointF m = v.hex_to_pixel(c);
    // In units of w, cell (10, 2) lands at 10.5 - 10 = 0.5, (3, 5) at 10.5 - 3.5 = 7 and (10, 1)
    // at 10.5 - 10.5 = 0. Picking has to undo the same reflection, or clicks would hit the cell on
    // the opposite side.
    EXPECT_NEAR(m.x() - v.board_origin.x(), 10.5 * w - (c.c * w + (c.r % 2 ? w / 2 : 0)), 1e-9);
    EXPECT_EQ(v.pixel_to_hex(m), c);
  }
  EXPECT_LT(v.hex_to_pixel({10, 2}).x(), v.hex_to_pixel({0, 2}).x());
  // Even rows end half a hex short on the right, so their mirrored column 10 sits half a hex to
  // the right of the old column 0.
  EXPECT_EQ(v.pixel_to_hex(left + QPointF(w / 2, 0)), (Cell{10, 2}));
  (void)right;
  // A siege keeps its orientation even for player side 1, so the pixels of the unmirrored board
  // must come back exactly.
  v.sim->siege_mode = true;
  EXPECT_FALSE(v._mirror_board());
  EXPECT_EQ(v.hex_to_pixel({0, 2}), left);
  EXPECT_EQ(v.pixel_to_hex(left), (Cell{0, 2}));
}

TEST(BattleViewGeometry, PickingNearestCentreAndOffBoard) {
  ViewRig rig;
  HexBattleView& v = *rig.view;
  v.bind_sim(make_battle(army({{"FR_T1_BASE", 5}}), army({{"OP_T1_BASE", 5}})));
  const QPointF a = v.hex_to_pixel({4, 2}), b = v.hex_to_pixel({5, 2});
  // The two probes lie just before and just after the midpoint between neighbouring centres, where
  // the nearest centre changes.
  EXPECT_EQ(v.pixel_to_hex(a + (b - a) * 0.45), (Cell{4, 2}));
  EXPECT_EQ(v.pixel_to_hex(a + (b - a) * 0.55), (Cell{5, 2}));
  const QPointF corner = v.hex_to_pixel({0, 0});
  // The side of the hex is only 0.87 radii from its centre, so this point is already outside it.
  // Picking still accepts it, and gives up somewhere between 1.14 and 1.16 radii.
  EXPECT_EQ(v.pixel_to_hex(corner + QPointF(-1.14 * v.hex_radius, 0)), (Cell{0, 0}));
  EXPECT_EQ(v.pixel_to_hex(corner + QPointF(-1.16 * v.hex_radius, 0)), (Cell{-1, -1}));
}

// Touch and mouse input sent to the window, as the platform would.
class BattleViewTouch : public ::testing::Test {
 protected:
  void SetUp() override {
    rig = std::make_unique<ViewRig>();
    // The native window that receives the touch events exists only once the view is shown.
    rig->show();
    auto sim = make_battle(army({{"FR_T5_BASE", 5}}), army({{"OP_T4_BASE", 5}}));
    place(*sim, {{0, {2, 3}}, {1, {6, 3}}});
    make_active(*sim, 0);
    v().bind_sim(sim);
    // Worked out after the bind and at zoom 1; a test that changes the camera has to compute the
    // point again.
    enemy = v().hex_to_screen({6, 3}).toPoint();
    // One device for the whole run: the platform keeps every registered device.
    static QPointingDevice* device = QTest::createTouchDevice();
    touch = device;
  }
  HexBattleView& v() { return *rig->view; }
  QWindow* win() { return v().windowHandle(); }
  void tap(QPoint down, QPoint up) {
    // Each touchEvent sequence is sent when its temporary dies at the end of the statement, so
    // every line here is a frame of its own.
    QTest::touchEvent(win(), touch).press(0, down, win());
    if (up != down) QTest::touchEvent(win(), touch).move(0, up, win());
    QTest::touchEvent(win(), touch).release(0, up, win());
  }
  std::unique_ptr<ViewRig> rig;
  QPoint enemy;
  QPointingDevice* touch = nullptr;
};

TEST_F(BattleViewTouch, TapSlopIsEighteenPixels) {
  tap(enemy + QPoint(-9, 0), enemy + QPoint(9, 0));  // released 18 px away: a tap
  EXPECT_EQ(v()._touch_enemy, (Cell{6, 3}));
  // Clears the enemy chosen by the first tap, so that the second check cannot pass or fail on an
  // old value.
  v().cancel_targeting();
  tap(enemy + QPoint(-9, -1), enemy + QPoint(9, 1));  // 18.11 px: no tap
  EXPECT_EQ(v()._touch_enemy, (Cell{-1, -1}));
}

TEST_F(BattleViewTouch, SecondFingerCancelsTap) {
  QTest::touchEvent(win(), touch).press(0, enemy, win());
  // Every finger still down has to be named in each frame, hence stationary(0). Finger 0 never
  // moves and would count as a tap if finger 1 had not come down.
  QTest::touchEvent(win(), touch).stationary(0).press(1, enemy + QPoint(200, 0), win());
  QTest::touchEvent(win(), touch).release(0, enemy, win()).stationary(1);
  QTest::touchEvent(win(), touch).release(1, enemy + QPoint(200, 0), win());
  EXPECT_EQ(v()._touch_enemy, (Cell{-1, -1}));
}

TEST_F(BattleViewTouch, ZoomedInTwelvePixelsBreaksTapAndPans) {
  v()._zoom_at(QPointF(640, 360), QPointF(640, 360), 1.5);
  ASSERT_DOUBLE_EQ(v().cam_zoom, 1.5);
  const QPoint at = v().hex_to_screen({6, 3}).toPoint();
  const QPointF pan0 = v().cam_pan;
  QTest::touchEvent(win(), touch).press(0, at, win());
  // 13 px would still be a tap on the flat board with its 18 px slop. Zoomed in, the limit is 12
  // px and the drag turns into a pan.
  QTest::touchEvent(win(), touch).move(0, at + QPoint(13, 0), win());
  QTest::touchEvent(win(), touch).move(0, at + QPoint(23, 0), win());
  QTest::touchEvent(win(), touch).release(0, at + QPoint(23, 0), win());
  EXPECT_EQ(v()._touch_enemy, (Cell{-1, -1}));
  EXPECT_NEAR(v().cam_pan.x() - pan0.x(), 23.0, 1e-9);  // the first step measures from the start
}

TEST_F(BattleViewTouch, PinchSnapsBackAndFlatDragNeverPans) {
  const QPoint a(500, 400), b(600, 400);
  QTest::touchEvent(win(), touch).press(0, a, win()).press(1, b, win());
  QTest::touchEvent(win(), touch).stationary(0).move(1, QPoint(650, 400), win());
  // The fingers move from 100 px to 150 px apart, and the zoom follows the ratio: 150 / 100 = 1.5.
  EXPECT_NEAR(v().cam_zoom, 1.5, 1e-9);
  QTest::touchEvent(win(), touch).stationary(0).move(1, QPoint(601, 400), win());  // 1.5 * 101 / 150 = 1.01
  QTest::touchEvent(win(), touch).release(0, a, win()).release(1, QPoint(601, 400), win());
  // On release a zoom as near to 1 as 1.01 snaps to exactly 1 and the pan is cleared with it, so
  // no slight offset stays behind.
  EXPECT_DOUBLE_EQ(v().cam_zoom, 1.0);
  EXPECT_EQ(v().cam_pan, QPointF(0, 0));
  QTest::touchEvent(win(), touch).press(0, a, win());
  QTest::touchEvent(win(), touch).move(0, a + QPoint(80, 40), win());
  QTest::touchEvent(win(), touch).release(0, a + QPoint(80, 40), win());
  EXPECT_EQ(v().cam_pan, QPointF(0, 0));
}

TEST_F(BattleViewTouch, ComputerTurnIgnoresTapsAndClicksButNotHoverOrZoom) {
  QSignalSpy inspected(&v(), &HexBattleView::stack_inspected);
  // Set by hand, without a computer turn really running, so the action log can only grow through
  // the click.
  v()._ai_running = true;
  tap(enemy, enemy);
  EXPECT_EQ(v()._touch_enemy, (Cell{-1, -1}));
  const auto log_size = v().sim->action_log.size();
  QTest::mouseClick(win(), Qt::LeftButton, Qt::NoModifier, enemy);
  EXPECT_EQ(v().sim->action_log.size(), log_size);
  // Qt drops a move to where the pointer already is (an earlier test may have left it there).
  QTest::mouseMove(win(), QPoint(1, 1));
  QTest::mouseMove(win(), enemy);
  EXPECT_EQ(v().hovered_cell, (Cell{6, 3}));
  ASSERT_GE(inspected.count(), 1);
  EXPECT_EQ(inspected.last().at(0).toInt(), 1);
  // An angle delta of 120 is one notch of a common wheel, and one notch zooms by a factor of 1.12.
  QWheelEvent wheel(QPointF(enemy), v().mapToGlobal(QPointF(enemy)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&v(), &wheel);
  EXPECT_NEAR(v().cam_zoom, 1.12, 1e-9);
}

TEST_F(BattleViewTouch, ClickOffBoardCancelsTargeting) {
  v().set_selected_protocol("P_DIF_LIGHTNING");
  ASSERT_EQ(v().targeting_mode, "PROTOCOL");
  const QPointF corner = v().hex_to_screen({0, 0});
  // 1.2 radii above the corner cell's centre is past the picking limit of about 1.15 radii, so the
  // click hits no cell.
  QTest::mouseClick(win(), Qt::LeftButton, Qt::NoModifier, (corner + QPointF(0, -1.2 * v().hex_radius)).toPoint());
  EXPECT_EQ(v().targeting_mode, "NONE");
  v().set_selected_protocol("P_DIF_LIGHTNING");
  // The right button cancels even over an enemy that a left click could have targeted.
  QTest::mouseClick(win(), Qt::RightButton, Qt::NoModifier, enemy);
  EXPECT_EQ(v().targeting_mode, "NONE");
}

}  // namespace
}  // namespace qdr
