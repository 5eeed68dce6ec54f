#pragma once
// The root screen a screen's benchmark measures: private user folders, English texts, a frame clock
// stepped by hand and a started MainApp at a fixed window size.

#include <QTemporaryDir>

#include <memory>

#include "platform/locale_mgr.h"
#include "platform/user_paths.h"
#include "ui/kit/frame_driver.h"
#include "ui/shell/main_app.h"

namespace qdr::uibench {

class BenchRootApp {
 public:
  BenchRootApp(int width, int height) : paths(dir.path().toStdString()), use_paths(paths) {
    locale.start();
    locale.set_locale("en", false);
    app = std::make_unique<MainApp>();
    app->resize(width, height);
    app->start();
  }

  QTemporaryDir dir;
  FixedUserPaths paths;
  ScopedSeam<UserPaths> use_paths;
  LocaleMgr locale;
  FrameDriver driver{FrameDriver::Mode::Manual};
  std::unique_ptr<MainApp> app;
};

}  // namespace qdr::uibench
