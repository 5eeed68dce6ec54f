#include <gtest/gtest.h>

#include <QImage>

#include "battle_view_fixture.h"
#include "platform/fake_clock.h"
#include "platform/fake_platform_info.h"
#include "screens_harness.h"
#include "ui/battle/battle_hud.h"
#include "ui/shell/main_app.h"
#include "ui/shell/shell_mode.h"
#include "ui/arena/arena_session.h"
#include "ui/shell/encounter_road.h"

namespace qdr {
namespace {

using namespace battle_test;

TEST(BattleViewArena, OfflineStartRetryAndArt) {
  ScreensHarness h(1280, 720);
  auto* app = new MainApp(h.root());
  app->setGeometry(0, 0, 1280, 720);
  h.show();
  ASSERT_TRUE(app->_start_screenshot_battle());
  ASSERT_TRUE(app->sim);
  HexBattleView* view = app->battle_view;
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->sim, app->sim);  // the view holds the very battle the root keeps
  // The view stands in the battle column of the root screen.
  EXPECT_TRUE(QRect(QPoint(0, 0), app->size()).contains(view->geometry()));
  EXPECT_EQ(app->mode(), ShellMode::BATTLE);
  EXPECT_EQ(view->_bg_file, "frontier_floor.jpg");
  EXPECT_EQ(app->sim->arena_sudden_death_round, 8);
  EXPECT_EQ(app->hud->_battle_mode_tag, "ARENA_OFFLINE");
  EXPECT_EQ(app->hud->_battle_ai_tier, "STANDARD");
  const int64_t seed = read_int(app->arena->last_match_params, "seed", -1);
  EXPECT_GE(seed, 0);
  EXPECT_LE(seed, 0x7FFFFFFF);
  EXPECT_FALSE(app->sim->stacks.empty());
  const std::string first_state = app->sim->arena_state_digest();
  const auto first = app->sim;
  h.frames(10);
  app->_retry_manual_battle();
  EXPECT_NE(app->sim, first);  // a new battle object...
  EXPECT_EQ(app->sim->arena_state_digest(), first_state);  // ...that begins exactly as the last one did
  app->road->is_world_battle = true;
  const auto second = app->sim;
  app->_retry_manual_battle();
  EXPECT_EQ(app->sim, second);

  EXPECT_EQ(MainApp::_battlefield_art_for_faction("EMBODIED_WORLD", false)[0],
            "assets/battlefields/desert_compute_floor.jpg");
  EXPECT_EQ(MainApp::_battlefield_art_for_faction("FRONTIER_SCALE", true)[1], "assets/battlefields/safety_cover.png");
  EXPECT_EQ(MainApp::_battlefield_art_for_faction("SOVEREIGN_INFRA", false)[1],
            "assets/battlefields/infra_cover.png");

  for (const char* p : {"A", "B", "C", "D"}) app->toggle_favorite_protocol(p);
  EXPECT_EQ(app->favorite_protocols, (std::vector<std::string>{"B", "C", "D"}));
  EXPECT_EQ(app->toggle_favorite_protocol("C"), (std::vector<std::string>{"B", "D"}));
}

// The board as a player sees it, at the desktop sizes and in a narrow (compact) window.
TEST(BattleViewArena, ShotsOfAnOfflineBattle) {
  // The arena battle takes its seed from the clock: a still one gives the same pictures every run.
  FakeClock clock;
  ScopedSeam<Clock> use_clock(clock);
  struct Size {
    int w, h;
    const char* name;
    bool phone;
  };
  for (const Size& s : {Size{1280, 720, "battle_view_1280", false}, Size{1920, 1080, "battle_view_1920", false},
                        Size{844, 390, "battle_view_narrow", false}, Size{1170, 540, "battle_view_phone", true}}) {
    FakePlatformInfo phone;
    phone.os = "Android";
    phone.display = false;
    PlatformInfo* old = s.phone ? PlatformInfo::install(&phone) : nullptr;
    ScreensHarness h(s.w, s.h);
    auto* app = new MainApp(h.root());
    app->setGeometry(0, 0, s.w, s.h);
    h.show();
    ASSERT_TRUE(app->_start_screenshot_battle());
    // A phone starts under the start-up cover, whose fade runs on the wall clock: the shot is of the board.
    app->_finish_home_fade();
    HexBattleView* view = app->battle_view;
    // A pointer over an enemy: preview, brackets and hover tag.
    for (const BattleStack& st : app->sim->stacks)
      if (st.side == 1 && st.alive) {
        view->hovered_cell = st.pos;
        break;
      }
    h.frames(8);
    const QString path = h.save_png(s.name);
    ASSERT_FALSE(path.isEmpty());
    QImage img(path);
    ASSERT_EQ(img.size(), QSize(s.w, s.h));
    // Not a flat fill: the floor is there (a phone's top bar reaches below an eighth of the height).
    EXPECT_NE(img.pixel(s.w / 2, s.h / 2), img.pixel(s.w / 2, s.h - 4)) << s.name;
    if (s.phone) {
      EXPECT_TRUE(view->_compact_feedback());
      PlatformInfo::install(old);
    }
  }
}

}  // namespace
}  // namespace qdr
