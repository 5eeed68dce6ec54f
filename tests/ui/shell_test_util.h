#pragma once
// A root screen on private user folders, a fake platform and English texts.

#include <memory>
#include <ostream>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "platform/fake_platform_info.h"
#include "platform/locale_mgr.h"
#include "platform/saves/checkpoint_writer.h"
#include "platform/user_paths.h"
#include "ui/arena/arena_session.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/frame_driver.h"
#include "ui/shell/main_app.h"
#include "ui/shell/shell_mode.h"
#include "ui/world/world_mode.h"
#include "player_input.h"
#include "screens_harness.h"
#include "ui_oracles.h"
#include "ui_test_env.h"

namespace qdr {
// Modes by name in test messages.
inline void PrintTo(ShellMode mode, std::ostream* os) { *os << shell_mode_name(mode).toStdString(); }
}  // namespace qdr

namespace qdr::test {

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_test::ensure_app();
    paths = std::make_unique<FixedUserPaths>(dir.path().toStdString());
    use_paths = std::make_unique<ScopedSeam<UserPaths>>(*paths);
    use_info = std::make_unique<ScopedSeam<PlatformInfo>>(info);
    info.display = false;
    locale.emplace();
    locale->start();
    locale->set_locale("en", false);
    driver = std::make_unique<FrameDriver>(FrameDriver::Mode::Manual);
  }
  void TearDown() override {
    if (record_event_stream) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      ui_test::expect_event_oracle(std::string(info->test_suite_name()) + "." + info->name(), events);
    }
    app.reset();
    driver.reset();
    locale.reset();
    use_info.reset();
    use_paths.reset();
    QCoreApplication::processEvents();
  }
  // Builds and starts the root screen at a window size.
  MainApp& make_app(int w = 1280, int h = 720) {
    app = std::make_unique<MainApp>();
    if (record_event_stream)
      app->event_spy = [this](const std::string& name, const ojson& params) { events.emplace_back(name, params); };
    app->resize(w, h);
    app->start();
    return *app;
  }
  // Checkpoints are written off the UI thread: waits for the writer, then delivers
  // what it reported (a failed write's status), before a test reads a save.
  void wait_for_saves() {
    CheckpointWriter::instance().wait_idle();
    QCoreApplication::processEvents();
  }
  // Runs frames by hand (deferred calls run at each frame's end).
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) driver->step(1.0 / 60.0);
  }
  QString t(const char* key) const { return locale->t(key); }

  // The root on screen, so presses and keys reach it through its window.
  void show_app() {
    if (app->isVisible()) return;
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
  }
  // A player's press where the window hits `w`, after wheeling it into view when it sits below the
  // fold of a scroll area (nothing is sent when `w` stays covered or hidden).
  bool press(QWidget* w) {
    show_app();
    bool in_area = false;
    for (QWidget* p = w ? w->parentWidget() : nullptr; p && !in_area; p = p->parentWidget())
      in_area = qobject_cast<QAbstractScrollArea*>(p) != nullptr;
    if (in_area && !ui_test::window_hits(w)) {
      EXPECT_TRUE(ui_test::wheel_into_view(w));
    }
    const ::testing::AssertionResult hit = ui_test::pressed(w);
    EXPECT_TRUE(hit);
    return hit;
  }
  // The world menu's items by id, after opening it by a press on its button (it stays open).
  std::map<int, QAction*> open_map_menu() {
    close_map_menu();
    std::map<int, QAction*> out;
    if (!press(app->map_menu)) return out;
    EXPECT_TRUE(app->map_menu_popup->isVisible());
    for (QAction* a : app->map_menu_popup->actions())
      if (!a->isSeparator()) out[a->data().toInt()] = a;
    return out;
  }
  void close_map_menu() {
    QMenu* menu = app->map_menu_popup;
    if (menu->isVisible()) QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
  }
  // A press on the item of the open world menu.
  void press_menu_item(QAction* item) {
    QMenu* menu = app->map_menu_popup;
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(item).center());
  }
  void choose_in_map_menu(MapCommand id) {
    auto items = open_map_menu();
    ASSERT_TRUE(items.count(static_cast<int>(id)));
    press_menu_item(items[static_cast<int>(id)]);
  }
  // The battle on the board as an online room's: the room, our side, the rival's turn deadline on the
  // server clock (0 none) and the input lock while the rival acts. The matchmaking that leaves it so
  // runs against the fake backend in the online room tests.
  struct OnlineRoom {
    QString room = "R1";
    int player_side = 0;
    int64_t turn_deadline_ms = 0;
    bool input_locked = false;
    QString finish_reason = {};
  };
  void put_in_online_room(const OnlineRoom& r) {
    app->arena->_online_battle_room = r.room;
    app->arena->_online_turn_deadline_ms = r.turn_deadline_ms;
    app->arena->_online_finish_reason = r.finish_reason;
    app->battle_view->player_side = r.player_side;
    app->battle_view->online_input_locked = r.input_locked;
  }
  // A key pressed and released on the window.
  void key(int key) {
    show_app();
    QTest::keyClick(app->windowHandle(), static_cast<Qt::Key>(key));
  }

  // The dialog on screen (a confirmation, an announcement, a result), if any, and its title.
  ConfirmOverlay* shown_dialog() const {
    for (ConfirmOverlay* d : app->findChildren<ConfirmOverlay*>())
      if (!d->closed() && d->isVisible()) return d;
    return nullptr;
  }
  QString shown_dialog_title() const {
    ConfirmOverlay* d = shown_dialog();
    return d && d->title_label() ? d->title_label()->text() : QString();
  }

  // Set in SetUp: the events the root screen reports are checked against the test's recorded
  // stream when it ends (ui_oracles.h).
  bool record_event_stream = false;
  ui_test::EventLog events;

  QTemporaryDir dir;
  FakePlatformInfo info;
  std::unique_ptr<FixedUserPaths> paths;
  std::unique_ptr<ScopedSeam<UserPaths>> use_paths;
  std::unique_ptr<ScopedSeam<PlatformInfo>> use_info;
  // The shell's own English texts; the application's LocaleMgr is back after the test.
  ui_test::ScopedNode<LocaleMgr> locale{ui_test::ScopedNode<LocaleMgr>::Deferred{}};
  std::unique_ptr<FrameDriver> driver;
  std::unique_ptr<MainApp> app;
};

}  // namespace qdr::test
