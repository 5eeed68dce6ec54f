#pragma once
// The debug screenshot mode (debug builds): QDR_SCREENSHOT_SCENE enters a scene or takes a run of
// shots of the root screen, QDR_SCREENSHOT_SIZE sizes the window, and the arena's test driver
// starts here too.

#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include "ui/shell/main_app.h"

namespace qdr {

class ScreenshotMode {
 public:
  explicit ScreenshotMode(MainApp& app);

  // At the end of start-up: the arena driver, the window size, and the scene on the next frame.
  void schedule();
  QCoro::Task<> apply_if_requested();
  QCoro::Task<> enter_scene(QString scene);
  // The scene "battle": an offline arena battle of the first heroes of two factions; false
  // (logged) when a faction has no hero.
  bool start_battle();
  // QDR_SCREENSHOT_PREFIX as a file-name part: [A-Za-z0-9_-]{1,32}, else "sim".
  static QString screenshot_prefix(const QString& raw);
  // QDR_SCREENSHOT_SIZE "WxH"; 1280x720 when absent or unusable.
  static QSize screenshot_window_size(const QString& raw);

 private:
  MainApp& app;
};

}  // namespace qdr
