// qdr-ui-bench hud: the battle HUD's refresh, a frame of the battle window with both bars, and
// opening the result overlay, on an offline arena battle at a fixed window size.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <memory>

#include "sim/battle/hex_combat_sim.h"
#include "tools/ui_bench/bench_root_app.h"
#include "tools/ui_bench/ui_bench.h"
#include "ui/kit/frame_driver.h"
#include "ui/battle/battle_hud.h"
#include "ui/shell/main_app.h"

namespace qdr::uibench {

namespace {

int bench_hud(const std::vector<std::string>& args) {
  const int width = int_arg(args, "--width", 1280);
  const int height = int_arg(args, "--height", 720);
  const int refreshes = std::max(1, int_arg(args, "--refreshes", 600));
  const int frames = std::max(1, int_arg(args, "--frames", 240));
  const int results = std::max(1, int_arg(args, "--results", 12));
  BenchRootApp root(width, height);
  FrameDriver& driver = root.driver;
  std::unique_ptr<MainApp>& app = root.app;
  if (!app->_start_screenshot_battle()) {
    fprintf(stderr, "hud: no arena battle could start\n");
    return 1;
  }
  for (int i = 0; i < 4; ++i) driver.step(1.0 / 60.0);
  QCoreApplication::sendPostedEvents();
  QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&target);
    app->render(&p);
  }

  // Refresh: every other call with a turn in between, so the strip and looks change too.
  std::vector<double> refresh_ms;
  for (int i = 0; i < refreshes; ++i) {
    if (i % 8 == 7 && !app->sim->finished) {
      if (!app->sim->act_wait()) app->sim->act_skip();
    }
    QElapsedTimer t;
    t.start();
    app->_refresh_battle_hud();
    refresh_ms.push_back(ms_since(t));
  }
  print_scenario("refresh", refresh_ms);

  // Frame: a frame of the clock, the layout it asks for and the whole window painted.
  std::vector<double> frame_ms;
  for (int i = 0; i < frames; ++i) {
    QElapsedTimer t;
    t.start();
    driver.step(1.0 / 60.0);
    app->_refresh_battle_hud();
    QCoreApplication::sendPostedEvents();
    QPainter p(&target);
    app->render(&p);
    p.end();
    frame_ms.push_back(ms_since(t));
  }
  print_scenario("frame", frame_ms);

  // Result: the overlay filled and shown, with its layout and first paint.
  std::vector<double> result_ms;
  for (int i = 0; i < results; ++i) {
    // A fresh battle, its board warmed and drawn once before the clock starts.
    app->_retry_manual_battle();
    for (int k = 0; k < 3; ++k) driver.step(1.0 / 60.0);
    QCoreApplication::sendPostedEvents();
    {
      QPainter warm(&target);
      app->render(&warm);
    }
    QElapsedTimer t;
    t.start();
    app->_on_battle_finished(i % 3 == 2 ? 2 : i % 2);
    driver.step(1.0 / 60.0);
    QCoreApplication::sendPostedEvents();
    QPainter p(&target);
    app->render(&p);
    p.end();
    result_ms.push_back(ms_since(t));
    app->hud->result().modal()->hide();
  }
  print_scenario("result", result_ms);
  app.reset();
  QCoreApplication::processEvents();
  return 0;
}

}  // namespace

QDR_UI_BENCH("hud", "[--width W --height H --refreshes N --frames N --results N]", bench_hud);

}  // namespace qdr::uibench
