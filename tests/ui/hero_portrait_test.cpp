/*
 * Drives a portrait widget with hand-fed time steps, so its animation is checked without waiting
 * on a real clock. The resource path given to set_art picks a profile key, the key picks a
 * lighting effect, and on_frame then moves that effect's phase. An empty path, an unknown key or a
 * null image leaves the widget with no effect and no frame work, while low power and hiding take
 * away an effect that was there. The fixture gives each test a new, shown 512 by 512 portrait,
 * since a hidden one ignores frames.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QVector4D>

#include "data/digest.h"
#include "ui/cards/hero_portrait.h"
#include "unit_card_fixture.h"
#include "ui_oracles.h"

namespace qdr {
namespace {

using namespace card_test;

// QImage reports a file it can't load as a null image rather than an error, and a null image makes
// set_art drop the effect.
QImage portrait_art(const QString& key) { return QImage(generated_assets() + "/concepts/hero_" + key + ".jpg"); }

class HeroPortraitTest : public ::testing::Test {
 protected:
  // Each test has a display guard of its own, out of low-power mode.
  ui_test::ScopedNode<ThermalGuard> guard;
  void SetUp() override {
    ensure_app();
    // A widget can only be constructed once the application object exists, so ensure_app comes
    // first.
    portrait = std::make_unique<HeroPortrait>();
    portrait->resize(512, 512);
    portrait->show();
  }
  // Declared after the guard, so it is destroyed before it.
  std::unique_ptr<HeroPortrait> portrait;
};

TEST_F(HeroPortraitTest, ProfileComesFromTheResourcePath) {
  struct Case {
    const char* path;
    const char* profile;
  };
  // The key is the file name between "hero_" and the extension, and it counts only when it is a
  // known profile. The folder must be assets/concepts at a path boundary: "/data/root/assets"
  // passes, "myassets" does not.
  const Case cases[] = {
      {"assets/concepts/hero_frontier_stargate.jpg", "stargate"},
      {"assets/concepts/hero_open_quant_whale.jpg", "open_quant_whale"},
      {"/data/root/assets/concepts/hero_safety_edict_arbiter.png", "safety_edict_arbiter"},
      {"assets/concepts/hero_unknown_face.jpg", ""},
      {"assets/concepts/villain_open_quant_whale.jpg", ""},
      {"assets/units/hero_open_quant_whale.jpg", ""},
      {"assets/concepts/hero_/open_quant_whale.jpg", ""},
      {"myassets/concepts/hero_open_quant_whale.jpg", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HeroPortrait::profile_for_path(c.path), QString(c.profile)) << c.path;
  // Adding or removing a profile means changing this number too.
  EXPECT_EQ(HeroPortrait::PROFILES.size(), 19u);
}

TEST_F(HeroPortraitTest, LightingTakesExactlyItsUniforms) {
  auto fx = HeroPortrait::make_effect("open_quant_whale");
  ASSERT_TRUE(fx);
  EXPECT_EQ(fx->name(), "portrait_lighting");
  EXPECT_EQ(fx->uniform_names(), (QStringList{"cadence", "eyes", "light_color", "phase", "shoulder", "trail"}));
  EXPECT_EQ(fx->uniform("shoulder").value<QVector4D>(), QVector4D(377, 351, 119, 130));
  EXPECT_EQ(fx->uniform("trail").value<QVector4D>(), QVector4D(336, 79, 468, 34));
  EXPECT_EQ(fx->uniform("light_color").value<QColor>(), QColor("#36ffce"));
  EXPECT_EQ(fx->uniform("eyes").value<QVector4D>(), QVector4D(0, 0, 0, 0));  // no eye points
  // "time" is not one of the six names above, and setting an undeclared uniform is refused with
  // false.
  EXPECT_FALSE(fx->set_uniform("time", 1.0));
  auto eyes = HeroPortrait::make_effect("safety_edict_arbiter");
  EXPECT_EQ(eyes->uniform("eyes").value<QVector4D>(), QVector4D(244, 151, 296, 152));
  auto gate = HeroPortrait::make_effect("stargate");
  // The stargate key gets an effect of its own with no light, eye or trail uniforms.
  EXPECT_EQ(gate->name(), "stargate_portrait");
  EXPECT_EQ(gate->uniform_names(), QStringList{"phase"});
  EXPECT_FALSE(HeroPortrait::make_effect(""));
}

TEST_F(HeroPortraitTest, CadenceIsFnvOfTheKey) {
  for (const PortraitProfile& p : HeroPortrait::PROFILES) {
    const double c = HeroPortrait::cadence_of(p.key);
    // The remainder runs from 0 to 28, which gives 0.86 to 1.14. The key "a" would hash to
    // 0xe40c292c, leave remainder 1 and give 0.87.
    EXPECT_DOUBLE_EQ(c, 0.86 + 0.01 * (fnv1a32(p.key) % 29u));
    EXPECT_GE(c, 0.86);
    // The small slack allows for rounding in 0.86 + 0.28.
    EXPECT_LE(c, 1.14 + 1e-12);
  }
  // FNV-1a of "a" is 0xe40c292c: stable on every build.
  EXPECT_EQ(fnv1a32("a"), 0xe40c292cu);
}

TEST_F(HeroPortraitTest, PlainArtHasNoEffectAndNoFrameWork) {
  const QImage art = portrait_art("open_quant_whale");
  ASSERT_FALSE(art.isNull());
  portrait->set_art(art, "");
  EXPECT_FALSE(portrait->frame_work());
  EXPECT_EQ(portrait->material(), nullptr);
  portrait->set_art(art, "assets/concepts/hero_nobody.jpg");
  EXPECT_FALSE(portrait->frame_work());
  portrait->set_art(art, "assets/concepts/hero_open_quant_whale.jpg");
  EXPECT_TRUE(portrait->frame_work());
  ASSERT_NE(portrait->material(), nullptr);
  // A known path is not enough: without a picture the effect set just before is removed again.
  portrait->set_art(QImage(), "assets/concepts/hero_open_quant_whale.jpg");
  EXPECT_FALSE(portrait->frame_work());
  EXPECT_EQ(portrait->material(), nullptr);
}

TEST_F(HeroPortraitTest, StargateGetsPhaseOnly) {
  portrait->set_art(portrait_art("frontier_stargate"), HeroPortrait::STARGATE_ART);
  ASSERT_NE(portrait->material(), nullptr);
  EXPECT_EQ(portrait->material()->name(), "stargate_portrait");
  for (int i = 0; i < 30; ++i) portrait->on_frame(1.0 / 60);
  // Thirty frames of 1/60 make 0.5 seconds. The phase is pushed in steps of about 1/24 second, so
  // the last pushed value may trail the clock by one step.
  EXPECT_NEAR(portrait->material()->number("phase"), 0.5, 1.0 / 24 + 1e-9);
}

TEST_F(HeroPortraitTest, LowPowerRemovesTheEffectAndLeavingRestoresItsPhase) {
  portrait->set_art(portrait_art("embodied_mars_commander"), "assets/concepts/hero_embodied_mars_commander.jpg");
  for (int i = 0; i < 60; ++i) portrait->on_frame(1.0 / 60);
  const Effect* fx = portrait->material();
  ASSERT_NE(fx, nullptr);
  const double phase = fx->number("phase");
  EXPECT_GT(phase, 0.9);
  {
    LowPower lp(true);
    EXPECT_NE(portrait->material(), nullptr);  // until the next frame
    portrait->on_frame(1.0 / 60);
    EXPECT_EQ(portrait->material(), nullptr);
    for (int i = 0; i < 30; ++i) portrait->on_frame(1.0 / 60);
  }
  portrait->on_frame(1.0 / 60);
  ASSERT_EQ(portrait->material(), fx);  // the same effect back
  EXPECT_GE(fx->number("phase"), phase);
  // The 31 low-power frames last about half a second. The bound of 0.1 shows that this time is not
  // added to the phase, so the light goes on from where it stopped.
  EXPECT_LT(fx->number("phase"), phase + 0.1);
}

TEST_F(HeroPortraitTest, PhaseIsPushedAtMostTwentyFourTimesASecond) {
  portrait->set_art(portrait_art("open_table_flipper"), "assets/concepts/hero_open_table_flipper.jpg");
  const Effect* fx = portrait->material();
  ASSERT_NE(fx, nullptr);
  // Counting from here leaves out pushes made while the art was being set.
  const int64_t before = fx->pushes("phase");
  for (int i = 0; i < 120; ++i) portrait->on_frame(1.0 / 120);
  // One second of 120 frames should give 24 pushes, with one either way for where the steps fall.
  EXPECT_LE(fx->pushes("phase") - before, 25);
  EXPECT_GE(fx->pushes("phase") - before, 23);
}

TEST_F(HeroPortraitTest, HidingStopsFrameWorkAndShowingResumesTheClock) {
  portrait->set_art(portrait_art("infra_silicon_blade"), "assets/concepts/hero_infra_silicon_blade.jpg");
  for (int i = 0; i < 30; ++i) portrait->on_frame(1.0 / 60);
  const double clock = portrait->clock();
  portrait->hide();
  EXPECT_FALSE(portrait->frame_work());
  EXPECT_EQ(portrait->material(), nullptr);
  portrait->on_frame(1.0);
  // The full second fed while hidden must not count at all, hence the exact comparison.
  EXPECT_EQ(portrait->clock(), clock);
  portrait->show();
  EXPECT_TRUE(portrait->frame_work());
  portrait->on_frame(1.0 / 60);
  EXPECT_GT(portrait->clock(), clock);
}

TEST_F(HeroPortraitTest, WritesALitPortrait) {
  portrait->set_art(portrait_art("safety_edict_arbiter"), "assets/concepts/hero_safety_edict_arbiter.jpg");
  for (int i = 0; i < 50; ++i) portrait->on_frame(1.0 / 60);
  const QImage shot = portrait->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(ui_test::save_checked_png(shot, ui_test::shots_dir() + "/hero_portrait_lit.png"));
  // The light changes the picture.
  QImage plain(512, 512, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&plain);
  p.drawImage(0, 0, portrait_art("safety_edict_arbiter").convertToFormat(QImage::Format_ARGB32_Premultiplied));
  p.end();
  // Images in different formats are unequal whatever their pixels, so both sides are converted to
  // one format first. Otherwise this would pass even with no light.
  EXPECT_NE(shot.convertToFormat(QImage::Format_ARGB32_Premultiplied), plain);
}

}  // namespace
}  // namespace qdr
