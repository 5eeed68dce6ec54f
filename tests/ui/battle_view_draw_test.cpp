/*
 * Renders battles into images or steps their frames, then reads back what the view recorded about
 * its last drawing: count plates, the attack preview, unit facing and the shown stacks. The art
 * fixture writes two small unit pictures to a temporary asset root, so the results do not hang on
 * the shipped unit art. Rectangles and preview lines describe the latest frame, so a frame must be
 * rendered before they are read. The last test checks that low power mode stops the idle motion.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "battle_view_fixture.h"
#include "platform/thermal_guard.h"
#include "ui_test_env.h"
#include "ui/kit/asset_store.h"
#include "ui_oracles.h"

namespace qdr {
namespace {

using namespace battle_test;

TEST(BattleViewDraw, PreviewRangesPrintOneNumberWhenEqual) {
  EXPECT_EQ(HexBattleView::_format_preview_range(7, 7), "7");
  // A real range is joined by an en dash, U+2013, not a hyphen.
  EXPECT_EQ(HexBattleView::_format_preview_range(3, 9), QString::fromUtf8("3\u20139"));
  EXPECT_EQ(HexBattleView::_tier_sprite_scale(0, false), 1.32);
  EXPECT_EQ(HexBattleView::_tier_sprite_scale(9, true), 2.08);
}

// Unit art in a root of its own, so stacks get count plates.
class BattleViewDrawArt : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_app();
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.path() + "/assets/units");
    QImage art(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before the ellipse is painted; around
    // the ellipse the picture stays transparent.
    art.fill(Qt::transparent);
    QPainter p(&art);
    p.setBrush(QColor("#94A3B8"));
    p.drawEllipse(QRectF(16, 8, 32, 50));
    p.end();
    // Only base units get a picture. The upgrade used further down has none of its own here and
    // must fall back.
    for (const char* id : {"FR_T1_BASE", "OP_T1_BASE"}) art.save(dir.path() + "/assets/units/" + id + ".png");
    // The temporary root goes in front and the roots in force stay behind it, so other assets can
    // still be found.
    roots.emplace(QStringList{dir.path()} + AssetStore::instance().roots());
  }
  // The roots are restored while the temporary directory still exists, since dir is destroyed only
  // with the fixture.
  void TearDown() override { roots.reset(); }
  QTemporaryDir dir;
  std::optional<ui_test::ScopedAssetRoots> roots;
};

TEST_F(BattleViewDrawArt, PlatesAndPreviewStayInsideTheView) {
  ViewRig rig(QSize(1280, 720));
  HexBattleView& v = *rig.view;
  auto sim = make_battle(army({{"FR_T1_BASE", 5}}), army({{"OP_T1_BASE", 5}}));
  // Own shooter-less stack at the far left edge, enemy at the top right corner beside it.
  place(*sim, {{0, {9, 0}}, {1, {10, 0}}});
  make_active(*sim, 0);
  v.bind_sim(sim);
  // The zoom point lies 10 px from the right and top edges, so plates and preview would run out of
  // the view unless they are pushed back in.
  v._zoom_at(QPointF(1270, 10), QPointF(1270, 10), 1.8);  // the corner pushed to the view's edge
  v.hovered_cell = {10, 0};
  QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
  v.render_frame(frame);
  EXPECT_TRUE(ui_test::save_checked_png(frame, ScreensHarness::shots_dir() + "/battle_view_plates.png"));
  // The preview needs the active stack next to the hovered enemy: 0 stands at column 9 and 1 at
  // column 10 of the same row.
  ASSERT_TRUE(v._get_attack_preview_info().valid);
  const QRectF box = v._attack_preview_rect();
  ASSERT_FALSE(box.isEmpty());
  EXPECT_GE(box.left(), 6.0 - 1e-9);
  EXPECT_GE(box.top(), 6.0 - 1e-9);
  // QRectF::right() is left plus width, so it can be compared with the view's width without the
  // one pixel offset of QRect.
  EXPECT_LE(box.right(), 1280 - 6.0 + 1e-9);
  ASSERT_FALSE(v._last_preview_lines().isEmpty());
  // A brace left in the text would mean that a placeholder was not filled in.
  EXPECT_FALSE(v._last_preview_lines()[0].contains("{"));
  for (int idx : {0, 1}) {
    const QRectF plate = v._last_plate_rect(idx);
    ASSERT_FALSE(plate.isEmpty()) << idx;
    EXPECT_GE(plate.left(), 2.0 - 1e-6) << idx;
    EXPECT_GE(plate.top(), 2.0 - 1e-6) << idx;
    EXPECT_LE(plate.right(), 1280 - 2.0 + 1e-6) << idx;
    EXPECT_LE(plate.bottom(), 720 - 2.0 + 1e-6) << idx;
  }
  // The enemy faces left, its plate sits behind it on its right.
  EXPECT_EQ(v._unit_facing(1), -1);
  EXPECT_EQ(v._unit_facing(0), 1);
}

TEST_F(BattleViewDrawArt, BlowStillWaitingKeepsTheOldCountAndUpgradesUseBaseArt) {
  ViewRig rig;
  HexBattleView& v = *rig.view;
  auto sim = make_battle(army({{"FR_T1_UPG", 5}}), army({{"OP_T1_BASE", 5}}));
  place(*sim, {{0, {4, 3}}, {1, {5, 3}}});
  make_active(*sim, 0);
  v.bind_sim(sim);
  EXPECT_NE(v._get_unit_texture("FR_T1_UPG"), nullptr);  // falls back to the base art
  EXPECT_EQ(v._get_unit_texture("NEU_T9_NOTHING"), nullptr);
  EXPECT_EQ(v._get_unit_texture("NEU_T9_NOTHING"), nullptr);  // the miss is cached
  // The blow kills the stack, but lands only after its delay.
  sim->stacks[1].alive = false;
  sim->stacks[1].count = 0;
  sim->last_combat_events = {ev("HIT", {}, {5, 3}, 1, 99), ev("DEFEAT", {}, {5, 3}, 1),
                             ev("ATTACK", {4, 3}, {5, 3}, 0, 99)};
  v._consume_combat_events();
  auto shown = [&] {
    // A stack missing from the list counts as 0, so the check passes whether the dead stack is
    // dropped or listed as empty.
    for (const BattleStack* s : v._visible_stacks())
      if (s->idx == 1) return s->count;
    return int64_t(0);
  };
  EXPECT_EQ(shown(), 5);
  // With no walk ahead of it the blow lands at 0.104 s. The first step stops at 0.05 s and the
  // second at 0.11 s, one on each side of it.
  rig.step(0.05);
  EXPECT_EQ(shown(), 5);
  rig.step(0.06);  // past 0.104 s
  EXPECT_EQ(shown(), 0);
}

TEST(BattleViewDraw, LowPowerStageStandsStill) {
  ViewRig rig;
  rig.show();
  HexBattleView& v = *rig.view;
  v.bind_sim(make_battle(army({{"FR_T1_BASE", 5}}), army({{"OP_T1_BASE", 5}})));
  rig.step(1.0 / 60);
  EXPECT_TRUE(v._stage_motion);
  ui_test::ScopedNode<ThermalGuard> guard;
  guard->set_low_power_mode(true);
  rig.step(1.0 / 60);
  EXPECT_FALSE(v._stage_motion);
  // Taken after the step that noticed low power mode, so the ten frames that follow may not
  // advance it at all.
  const double t = v._idle_clock;
  rig.step(1.0 / 60, 10);
  EXPECT_DOUBLE_EQ(v._idle_clock, t);
  guard->set_low_power_mode(false);
}

}  // namespace
}  // namespace qdr
