#pragma once
// A root screen on private user folders, a fake platform and English texts.

#include <memory>

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "platform/fake_platform_info.h"
#include "platform/locale_mgr.h"
#include "platform/user_paths.h"
#include "ui/kit/frame_driver.h"
#include "ui/shell/main_app.h"

namespace qdr::test {

inline void ensure_widgets_app() {
  if (QCoreApplication::instance()) return;
  // The screens render without a display, as in CI.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quendrel_ui_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the whole run
}

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_widgets_app();
    paths = std::make_unique<FixedUserPaths>(dir.path().toStdString());
    use_paths = std::make_unique<ScopedSeam<UserPaths>>(*paths);
    use_info = std::make_unique<ScopedSeam<PlatformInfo>>(info);
    info.display = false;
    locale = std::make_unique<LocaleMgr>();
    locale->start();
    locale->set_locale("en", false);
    driver = std::make_unique<FrameDriver>(FrameDriver::Mode::Manual);
  }
  void TearDown() override {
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
    app->resize(w, h);
    app->start();
    return *app;
  }
  // Runs frames by hand (deferred calls run at each frame's end).
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) driver->step(1.0 / 60.0);
  }
  QString t(const char* key) const { return locale->t(key); }

  QTemporaryDir dir;
  FakePlatformInfo info;
  std::unique_ptr<FixedUserPaths> paths;
  std::unique_ptr<ScopedSeam<UserPaths>> use_paths;
  std::unique_ptr<ScopedSeam<PlatformInfo>> use_info;
  std::unique_ptr<LocaleMgr> locale;
  std::unique_ptr<FrameDriver> driver;
  std::unique_ptr<MainApp> app;
};

}  // namespace qdr::test
