// qdr-ui-bench draft: the arena draft screen in the root screen: a pick press (rows rebuilt), a
// full refresh_texts and an offline battle start from the confirm button, at a fixed window size.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <memory>

#include "tools/ui_bench/bench_root_app.h"
#include "tools/ui_bench/ui_bench.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/shell/main_app.h"
#include "ui/shell/shell_mode.h"

namespace qdr::uibench {

namespace {

int bench_draft(const std::vector<std::string>& args) {
  const int width = int_arg(args, "--width", 1280);
  const int height = int_arg(args, "--height", 720);
  const int runs = std::max(1, int_arg(args, "--runs", 60));
  const std::string only = str_arg(args, "--scenario", "");
  BenchRootApp root(width, height);
  std::unique_ptr<MainApp>& app = root.app;
  QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
  // Shown (offscreen): the draft's showing resets its confirmed state, as a player's return does.
  app->show();
  app->_show_mode(ShellMode::DRAFT);
  ArenaDraftView* draft = app->draft_view;
  auto settle = [&] {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QPainter p(&target);
    app->render(&p);
  };
  settle();

  if (only.empty() || only == "pick") {
    draft->_select_step(2);
    settle();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      QPushButton* b = draft->pick_buttons[3][static_cast<size_t>(i % 3)];
      QElapsedTimer t;
      t.start();
      b->click();
      QCoreApplication::sendPostedEvents();
      ms.push_back(ms_since(t));
      settle();
    }
    print_scenario("pick", ms);
  }
  if (only.empty() || only == "refresh") {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer t;
      t.start();
      draft->refresh_texts();
      QCoreApplication::sendPostedEvents();
      ms.push_back(ms_since(t));
      settle();
    }
    print_scenario("refresh", ms);
  }
  if (only.empty() || only == "battle-start") {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer t;
      t.start();
      draft->start_btn->click();
      QCoreApplication::sendPostedEvents();
      ms.push_back(ms_since(t));
      // Back to a fresh showing of the draft, outside the measure.
      app->_show_mode(ShellMode::DRAFT);
      settle();
    }
    print_scenario("battle-start", ms);
  }
  return 0;
}

}  // namespace

QDR_UI_BENCH("draft", "[--width 1280] [--height 720] [--runs 60] [--scenario pick|refresh|battle-start]", bench_draft);

}  // namespace qdr::uibench
