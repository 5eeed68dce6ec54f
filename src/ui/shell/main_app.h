#pragma once
// The root screen: owns the game data, the frame clock and every view.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "data/data_loader.h"

namespace qdr {

class FrameDriver;

class MainApp : public QWidget {
  Q_OBJECT
 public:
  explicit MainApp(QWidget* parent = nullptr);
  ~MainApp() override;
  const DataLoader& data() const { return _data; }
  FrameDriver* frame_driver() const { return _frames; }

  // Debug screenshot mode (main_app_screenshot.cpp).
  QCoro::Task<> _apply_screenshot_mode_if_requested();
  QCoro::Task<> _enter_screenshot_scene(QString scene);
  // QDR_SCREENSHOT_PREFIX as a file-name part: [A-Za-z0-9_-]{1,32}, else "sim".
  static QString screenshot_prefix(const QString& raw);
  // QDR_SCREENSHOT_SIZE "WxH"; 1280x720 when absent or unusable.
  static QSize screenshot_window_size(const QString& raw);

 private:
  void _schedule_screenshot_mode();

  DataLoader _data;
  FrameDriver* _frames = nullptr;
};

}  // namespace qdr
