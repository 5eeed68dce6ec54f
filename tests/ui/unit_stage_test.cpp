/*
 * Puts a UnitStage through presentations and hand-stepped frames, then checks what it reports
 * about its own painting. The fixture's present() hands over unit records with their pictures,
 * run() or direct on_frame() calls move the stage's clock, and draw() paints into an off-screen
 * image. The entries of drawn() describe a painting, so the tests call draw() before they read
 * them. Redraw requests are counted apart from painting, which lets a test measure them without
 * drawing at all.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include <set>

#include "unit_card_fixture.h"
#include "ui/cards/unit_stage.h"
#include "ui/kit/canvas.h"

namespace qdr {
namespace {

using namespace card_test;

class UnitStageTest : public ::testing::Test {
 protected:
  // Each test has a display guard of its own, out of low-power mode.
  ui_test::ScopedNode<ThermalGuard> guard;
  // The application object has to exist before a widget is built. The 936 by 566 size is the base
  // of the layout numbers below, such as the middle height of 283.
  void SetUp() override {
    ensure_app();
    stage = std::make_unique<UnitStage>();
    stage->resize(936, 566);
    stage->show();
  }
  // Pictures are kept by id, so presenting a unit again passes a shared copy of the same QImage
  // with the same cacheKey. The test that counts bakes over two presentations depends on this.
  void present(const std::vector<std::string>& ids, bool full = false) {
    std::vector<ojson> versions;
    std::vector<QImage> pictures;
    for (const auto& id : ids) {
      versions.push_back(unit(id));
      auto it = art.find(id);
      if (it == art.end()) it = art.emplace(id, unit_art(id)).first;
      pictures.push_back(it->second);
    }
    stage->present(versions, pictures, full);
  }
  void draw() {
    QImage img(stage->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    stage->draw(p, QSizeF(stage->size()));
  }
  // Steps the stage at 60 frames a second to just past `seconds`.
  void run(double seconds) {
    // The added frame carries the clock past the wanted time: run(1.0) makes 61 steps, about 1.017
    // seconds.
    for (int i = 0; i < static_cast<int>(seconds * 60) + 1; ++i) stage->on_frame(1.0 / 60);
  }
  std::unique_ptr<UnitStage> stage;
  std::map<std::string, QImage> art;  // one picture per id, as the asset store keeps them
};

TEST_F(UnitStageTest, ArtExistsForTheUnitsUnderTest) {
  for (const char* id : {"FR_T7_BASE", "FR_T7_UPG", "SA_T3_BASE", "FR_T1_BASE", "NEU_T7_LEVIATHAN"}) {
    EXPECT_FALSE(unit_art(id).isNull()) << id;
  }
}

TEST_F(UnitStageTest, LowPowerShowsStillPicturesWithRingDividerAndLabels) {
  present({"IN_T3_BASE", "IN_T3_UPG"});
  run(0.7);
  draw();
  ASSERT_EQ(stage->drawn().size(), 2u);
  EXPECT_TRUE(stage->drawn()[0].light);
  {
    // Low power lasts to the end of this block, so the on_frame() after the brace is the first one
    // outside it.
    LowPower lp(true);
    const int64_t before = stage->redraws();
    stage->on_frame(1.0 / 60);
    EXPECT_EQ(stage->redraws(), before + 1);  // entering redraws the still picture
    const double clock = stage->clock();
    run(1.0);
    EXPECT_EQ(stage->clock(), clock);
    EXPECT_EQ(stage->redraws(), before + 1);
    draw();
    EXPECT_TRUE(stage->drew_divider());
    for (const auto& d : stage->drawn()) {
      EXPECT_TRUE(d.ring);
      EXPECT_FALSE(d.deformed);
      EXPECT_FALSE(d.light);
      EXPECT_FALSE(d.motes);
      EXPECT_FALSE(d.label.isEmpty());
    }
  }
  stage->on_frame(1.0 / 60);  // leaving resumes at once
  run(0.2);
  draw();
  EXPECT_TRUE(stage->drawn()[0].light);
}

TEST_F(UnitStageTest, UnitWithoutRigIsStillAndPlain) {
  ojson odd = unit("IN_T3_BASE");
  // The picture is that of a real unit, so only the id, which has no rig, can make the stage
  // still.
  odd["id"] = "XX_T3_BASE";
  stage->present({odd}, {unit_art("IN_T3_BASE")});
  EXPECT_FALSE(stage->frame_work());
  EXPECT_FALSE(stage->moving());
  const int64_t before = stage->redraws();
  run(1.0);
  EXPECT_EQ(stage->redraws(), before);
  draw();
  ASSERT_EQ(stage->drawn().size(), 1u);
  EXPECT_FALSE(stage->drawn()[0].light);
  EXPECT_FALSE(stage->drawn()[0].deformed);
}

TEST_F(UnitStageTest, FilterIdlesFastWithoutBobAndDronesBobUndeformed) {
  present({"SA_T3_BASE"});
  std::set<double> centres;
  std::set<bool> deformed;
  // Forty steps of 0.05 seconds cover two seconds. The set folds equal values together, so a size
  // of one means the picture's top edge never moved.
  for (int i = 0; i < 40; ++i) {
    stage->on_frame(0.05);
    draw();
    centres.insert(stage->drawn()[0].picture.top());
    deformed.insert(stage->drawn()[0].deformed);
  }
  EXPECT_EQ(centres.size(), 1u);   // no bob
  EXPECT_TRUE(deformed.count(true));  // the fan bends
  present({"FR_T1_BASE"});
  std::set<double> tops;
  for (int i = 0; i < 40; ++i) {
    stage->on_frame(0.05);
    draw();
    tops.insert(stage->drawn()[0].picture.top());
    EXPECT_FALSE(stage->drawn()[0].deformed);
  }
  EXPECT_GT(tops.size(), 1u);
  // A drone moves as a whole picture, so no bent mesh may have been stored for it.
  EXPECT_TRUE(stage->meshes().empty());
}

TEST_F(UnitStageTest, NeutralUnitLightsInItsHue) {
  present({"NEU_T6_WRAITH"});
  run(0.3);
  draw();
  ASSERT_TRUE(stage->drawn()[0].light);
  EXPECT_EQ(stage->drawn()[0].hue, QColor("#ff538c"));
  EXPECT_TRUE(stage->drawn()[0].motes);
}

TEST_F(UnitStageTest, ArtIsFittedByItsLongerSide) {
  QImage wide(400, 100, QImage::Format_ARGB32_Premultiplied);
  wide.fill(Qt::red);
  stage->present({unit("IN_T3_BASE")}, {wide});
  draw();
  const QRectF r = stage->drawn()[0].picture;
  // The factor is 566 / 400 = 1.415, which turns the height of 100 into 141.5.
  EXPECT_NEAR(r.width(), 566, 1);
  EXPECT_NEAR(r.height(), 141.5, 1);
}

TEST_F(UnitStageTest, SideBySideStandsHigherAndSmallerWithLabelsBelow) {
  present({"FR_T7_BASE"});
  draw();
  const auto single = stage->drawn()[0];
  EXPECT_DOUBLE_EQ(single.centre.y(), 283);
  present({"FR_T7_BASE", "FR_T7_UPG"});
  draw();
  ASSERT_EQ(stage->drawn().size(), 2u);
  for (const auto& d : stage->drawn()) {
    // The pair is raised by 15 to a centre of 268. With the largest span, 452.8, a picture ends at
    // 494.4, which leaves the label a place above the limit of 556.
    EXPECT_DOUBLE_EQ(d.centre.y(), 283 - 15);
    EXPECT_LE(d.span, 0.8 * 566 + 1e-9);
    EXPECT_GT(d.label_baseline, d.centre.y() + d.span / 2);
    EXPECT_LE(d.label_baseline, 566 - 10);
  }
  EXPECT_EQ(stage->drawn()[0].tint, QColor("#83dafa"));
  EXPECT_EQ(stage->drawn()[1].tint, QColor("#ffcf79"));
}

TEST_F(UnitStageTest, RedrawsAtMostEighteenTimesASecond) {
  present({"OP_T5_BASE"});
  const int64_t before = stage->redraws();
  run(1.0);
  EXPECT_LE(stage->redraws() - before, 19);
  EXPECT_GE(stage->redraws() - before, 17);
  stage->hide();
  const int64_t hidden = stage->redraws();
  run(1.0);
  EXPECT_EQ(stage->redraws(), hidden);
}

TEST_F(UnitStageTest, FullViewHasNoRingAndDeformedPicturesAreBakedOnce) {
  present({"OP_T4_UPG"}, true);
  // The bake counter belongs to the class and not to this stage, so only its growth from here on
  // counts.
  const int bakes = Canvas::mesh_bake_count();
  for (int i = 0; i < 300; ++i) {
    stage->on_frame(1.0 / 60);
    draw();
    EXPECT_FALSE(stage->drawn()[0].ring);
  }
  // Swing is rounded to eighths: steps -8 to 8 without the rest step make 16 meshes at most,
  // however many frames run.
  EXPECT_LE(stage->meshes().size(), 16u);
  EXPECT_LE(Canvas::mesh_bake_count() - bakes, static_cast<int>(stage->meshes().size()));
  EXPECT_GT(stage->bakes_seen(), 100);
  // A second presentation of the same picture bakes nothing new.
  present({"OP_T4_UPG"}, true);
  const int again = Canvas::mesh_bake_count();
  for (int i = 0; i < 300; ++i) {
    stage->on_frame(1.0 / 60);
    draw();
  }
  EXPECT_EQ(Canvas::mesh_bake_count(), again);
}

}  // namespace
}  // namespace qdr
