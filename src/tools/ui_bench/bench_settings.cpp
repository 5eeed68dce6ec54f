// qdr-ui-bench settings: opening the settings dialog (every page and the feedback pane built and
// fitted), a page switch, and the tutorial overlay's frame work with three targets.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>

#include "platform/platform_info.h"
#include "tools/ui_bench/bench_root_app.h"
#include "tools/ui_bench/ui_bench.h"
#include "ui/kit/frame_driver.h"
#include "ui/menus/settings_modal.h"
#include "ui/menus/tutorial_overlay.h"
#include "ui/shell/main_app.h"

namespace qdr::uibench {

namespace {

// Times the real app window as BenchRootApp builds it: the settings dialog first, then the
// tutorial overlay. Time moves when the code steps root.driver or calls _frame, so no running
// event loop is needed. The scenarios share one app and run in a fixed order, with settle()
// bringing the window to rest between settings samples, outside the clock. The result is 0, or 1
// when the tutorial does not start.
int bench_settings(const std::vector<std::string>& args) {
  const int width = int_arg(args, "--width", 1280);
  const int height = int_arg(args, "--height", 720);
  // At least one run, so that print_scenario is not handed an empty list of samples.
  const int runs = std::max(1, int_arg(args, "--runs", 40));
  const std::string only = str_arg(args, "--scenario", "");
  BenchRootApp root(width, height);
  std::unique_ptr<MainApp>& app = root.app;
  QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
  app->show();
  auto settle = [&] {
    root.driver.step(1.0 / 60.0);
    QCoreApplication::sendPostedEvents();
    // Deferred deletes need a call of their own: outside an event loop the plain
    // sendPostedEvents() above leaves deleteLater() objects waiting, and they would pile up over
    // the runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QPainter p(&target);
    app->render(&p);
  };
  settle();

  if (only.empty() || only == "open") {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer t;
      t.start();
      app->_open_game_settings("GENERAL");
      root.driver.step(1.0 / 60.0);  // the page switch fits the card at the frame's end
      ms.push_back(ms_since(t));
      settle();
    }
    print_scenario("open", ms);
  }
  if (only.empty() || only == "page") {
    app->_open_game_settings("GENERAL");
    settle();
    SettingsModal* dlg = app->settings_dialog;
    const char* pages[] = {"HOME", "FEEDBACK", "SUPPORT", "GENERAL"};
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer t;
      t.start();
      // The dialog was opened on GENERAL and the cycle runs from HOME to GENERAL, so each step
      // asks for a different page: run 3 ends on GENERAL and run 4 asks for HOME.
      dlg->_show_page(pages[i % 4]);
      root.driver.step(1.0 / 60.0);
      ms.push_back(ms_since(t));
      settle();
    }
    print_scenario("page", ms);
    dlg->_close_self();
    settle();
  }
  if (only.empty() || only == "tutorial") {
    // The tutorial shows only with a display; the bench draws offscreen.
    qputenv(PlatformInfo::ENV_HAS_DISPLAY, "1");
    TutorialOverlay::reset_tutorials();
    TutorialOverlay* tut = app->tutorial_overlay;
    // The target boxes are given in global coordinates, so the app's own origin is added to each.
    const QPoint g = app->mapToGlobal(QPoint(0, 0));
    tut->maybe_show(
        "WORLD",
        [g](int) {
          return QList<QRect>{QRect(g + QPoint(40, 300), QSize(120, 80)), QRect(g + QPoint(600, 420), QSize(90, 90)),
                              QRect(g + QPoint(1000, 200), QSize(60, 40))};
        },
        [] { return false; });
    if (!tut->showing()) {
      std::fprintf(stderr, "the tutorial did not start\n");
      return 1;
    }
    QImage layer(width, height, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    std::vector<double> ms;
    for (int i = 0; i < runs * 5; ++i) {
      QElapsedTimer t;
      t.start();
      tut->_frame(1.0 / 60.0);
      {
        // The brackets it draws, on a clear layer.
        QPainter p(&layer);
        // Empty render flags leave out the window background and the child widgets, which the
        // default flags would draw too.
        tut->render(&p, QPoint(), QRegion(), QWidget::RenderFlags());
      }
      ms.push_back(ms_since(t));
    }
    print_scenario("tutorial", ms);
    tut->dismiss();
  }
  return 0;
}

}  // namespace

QDR_UI_BENCH("settings", "[--width 1280] [--height 720] [--runs 40] [--scenario open|page|tutorial]", bench_settings);

}  // namespace qdr::uibench
