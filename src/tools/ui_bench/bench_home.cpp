// qdr-ui-bench home: the root screen's start-up to its first painted home frame, mode switches
// and home frames, at a fixed window size.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <memory>

#include "tools/ui_bench/ui_bench.h"
#include "ui/kit/frame_driver.h"
#include "ui/shell/main_app.h"

namespace qdr::uibench {

namespace {

// Start-up is measured by building the app anew in each run; the last one built then serves the
// mode switches and the home frames. One hand-stepped driver and one target image are shared by
// all three phases. Painting counts in the start-up and frame samples, but for mode switches it
// comes after the clock is read.
void paint_once(QWidget& w, QImage& target) {
  QPainter p(&target);
  w.render(&p);
}

int bench_home(const std::vector<std::string>& args) {
  const int width = int_arg(args, "--width", 1920);
  const int height = int_arg(args, "--height", 1080);
  const int runs = std::max(1, int_arg(args, "--runs", 9));
  const int switches = std::max(1, int_arg(args, "--switches", 120));
  const int frames = std::max(1, int_arg(args, "--frames", 240));
  // The environment and the driver are declared before the app, so they outlive it: locals are
  // destroyed in reverse order.
  BenchEnv env;
  FrameDriver driver(FrameDriver::Mode::Manual);
  QImage target(width, height, QImage::Format_ARGB32_Premultiplied);

  std::vector<double> startup;
  std::unique_ptr<MainApp> app;
  for (int i = 0; i < runs; ++i) {
    // The previous app is destroyed and its events are handled before the clock starts, so
    // teardown is not charged to the next start-up. In the first run the reset does nothing.
    app.reset();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    app = std::make_unique<MainApp>();
    app->resize(width, height);
    app->start();
    driver.step(1.0 / 60.0);
    QCoreApplication::sendPostedEvents();
    paint_once(*app, target);
    startup.push_back(ms_since(t));
  }
  print_scenario("startup", startup);

  // HOME and WORLD come up more than once because the cost is kept by position, which also tells
  // which mode was left. The 8 used below is this array's length and must change with it.
  const char* cycle[] = {"DRAFT", "HOME", "LOBBY", "HOME", "WORLD", "TOWN", "WORLD", "HOME"};
  std::vector<double> switch_ms;
  for (int i = 0; i < switches; ++i) {
    QElapsedTimer t;
    t.start();
    app->_show_mode(cycle[i % 8]);
    QCoreApplication::sendPostedEvents();
    switch_ms.push_back(ms_since(t));
    paint_once(*app, target);
  }
  print_scenario("mode-switch", switch_ms);
  if (int_arg(args, "--per-mode", 0) > 0) {
    for (int m = 0; m < 8; ++m) {
      std::vector<double> one;
      // Position m takes samples m, m + 8, m + 16 and so on. With the default 120 switches each
      // position has 15.
      for (size_t i = static_cast<size_t>(m); i < switch_ms.size(); i += 8) one.push_back(switch_ms[i]);
      print_scenario(std::string("mode-switch-") + std::to_string(m) + "-" + cycle[m], one);
    }
  }

  // The switch loop may stop in another mode, as 3 switches end in LOBBY. Home is therefore shown
  // and painted once before frames are timed.
  app->_show_mode("HOME");
  QCoreApplication::sendPostedEvents();
  paint_once(*app, target);
  std::vector<double> frame_ms;
  for (int i = 0; i < frames; ++i) {
    QElapsedTimer t;
    t.start();
    driver.step(1.0 / 60.0);
    paint_once(*app, target);
    frame_ms.push_back(ms_since(t));
  }
  print_scenario("frame", frame_ms);
  return 0;
}

}  // namespace

QDR_UI_BENCH("home", "[--width 1920] [--height 1080] [--runs 9] [--switches 120] [--frames 240] [--per-mode 1]", bench_home);

}  // namespace qdr::uibench
