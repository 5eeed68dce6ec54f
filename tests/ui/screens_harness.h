#pragma once
// ScreensHarness: one top-level root widget of a fixed size, offscreen, with a hand-stepped
// FrameDriver, the InputRouter on its QWindow and helpers that send input through that QWindow
// (so it passes the router exactly as a player's would) and grab the window to PNG under
// <build>/tests/ui_shots/. Screens are built as children of root().
//
//   ScreensHarness h(1280, 720);
//   auto* btn = new QPushButton("Go", h.root());
//   h.show();
//   h.click(btn);            // press + release at the button's centre, via the window
//   h.frames(6);             // six frames of 1/60 s: deferred calls and waiters run
//   h.save_png("kit_confirm_wide");

#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QPointingDevice;

namespace qdr {

// Pressing as a player's pointer does: at the widget's centre, through its top-level QWindow.
namespace ui_test {
// The centre of `w` in its top-level widget's coordinates.
QPoint window_point(const QWidget* w);
// The widget the window hits at `w`'s centre.
QWidget* window_hit(const QWidget* w);
// Whether the window hits `w` (or one of its descendants) at its centre; the message names what
// covers it otherwise.
bool window_hits(const QWidget* w, std::string* why = nullptr);
// Press and release at `w`'s centre through the QWindow, after checking that the window hits it
// there. False (nothing sent) when `w` is hidden or covered.
bool press_through_window(QWidget* w, std::string* why = nullptr);
}  // namespace ui_test

class DataLoader;
class FrameDriver;
class InputRouter;

class ScreensHarness {
 public:
  // The one QApplication of the test binary (offscreen), made on first call, with the kit's
  // style and fonts and an English LocaleMgr (the packaged translation table). Every UI test
  // that builds widgets without a harness calls it first.
  static void ensure_app();

  ScreensHarness(int width = 1280, int height = 720);
  ~ScreensHarness();

  QWidget* root() const { return _root.get(); }
  FrameDriver* driver() const { return _driver.get(); }
  InputRouter* router() const;
  QWindow* window() const;

  // Shows the root, waits until it is exposed, runs one frame.
  void show();
  void resize(int width, int height);

  void step(double dt = 1.0 / 60.0);
  void frames(int n, double dt = 1.0 / 60.0);
  // Lets queued Qt events run (deferred deletes included).
  static void process_events();

  // Input in window coordinates, through the QWindow.
  QPoint center_of(const QWidget* w) const;
  void mouse_press(QPoint window_pos, Qt::MouseButton button = Qt::LeftButton);
  void mouse_move(QPoint window_pos, Qt::MouseButtons buttons = Qt::LeftButton);
  void mouse_release(QPoint window_pos, Qt::MouseButton button = Qt::LeftButton);
  void click(QPoint window_pos);
  void click(const QWidget* w) { click(center_of(w)); }
  // A press where the window hits `w` (ui_test::press_through_window), then one frame.
  bool press(QWidget* w, std::string* why = nullptr);
  void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
  void key_release(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
  void key_repeat(int key);
  QPointingDevice* touch_device();

  // The packaged game data, loaded once for the test binary.
  static const DataLoader& game_data();
  // Interface sounds played (CyberTheme::play_sfx) while this harness lives, in order.
  const std::vector<QString>& sounds() const { return *_sounds; }
  void clear_sounds() { _sounds->clear(); }

  // Grabs the root to <shots dir>/<name>.png and checks the picture against its recorded hash
  // (ui_oracles.h); returns the file path ("" when it failed).
  QString save_png(const QString& name) const;
  static QString shots_dir();

 private:
  bool _app_ready;
  std::unique_ptr<FrameDriver> _driver;
  std::unique_ptr<QWidget> _root;
  QPointingDevice* _touch = nullptr;
  std::shared_ptr<std::vector<QString>> _sounds = std::make_shared<std::vector<QString>>();
};

}  // namespace qdr
