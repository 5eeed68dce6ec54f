// qdr-ui-bench world-day: the campaign screen at 1080p on a seeded campaign with four rivals.
// Scenarios: refresh_ui (one whole HUD refresh), hud_layout (one layout pass of the islands) and
// end_day (one whole advance through the frames it takes, with the longest of them).

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/data_loader.h"
#include "tools/ui_bench/ui_bench.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/world/world_map_view.h"

namespace qdr::uibench {

namespace {

ConfirmOverlay* open_dialog(QWidget& host) {
  for (ConfirmOverlay* d : host.findChildren<ConfirmOverlay*>())
    if (!d->closed()) return d;
  return nullptr;
}

int world_day(const std::vector<std::string>& args) {
  const std::string size = str_arg(args, "--size", "EPIC");
  if (size != "STANDARD" && size != "LARGE" && size != "EPIC")
    throw BadOption("world-day: --size must be STANDARD, LARGE or EPIC");
  const int days = std::max(1, int_arg(args, "--days", 5));
  const int runs = std::max(1, int_arg(args, "--runs", 60));
  const int width = int_arg(args, "--width", 1920);
  const int height = int_arg(args, "--height", 1080);
  const int64_t seed = int64_arg(args, "--seed", 20261207);
  const std::string data_dir = str_arg(args, "--data", DataLoader::DATA_DIR);
  DataLoader data(data_dir);
  if (!data.load_all()) {
    std::fprintf(stderr, "cannot read the game data\n");
    return 1;
  }
  CyberTheme::install_app_style();
  BenchEnv env(data_dir);
  FrameDriver driver(FrameDriver::Mode::Manual);
  QWidget host;
  host.resize(width, height);
  auto* view = new WorldMapView(&host);
  view->setGeometry(0, 0, width, height);
  view->init_world(data);
  if (!view->start_new_campaign("FRONTIER_SCALE", seed, "BLACK_BOX", "NORMAL", "STANDARD_RING", size, 5)) {
    std::fprintf(stderr, "no campaign for size %s\n", size.c_str());
    return 1;
  }
  host.show();
  for (int i = 0; i < 3; ++i) driver.step(1.0 / 60.0);
  QCoreApplication::processEvents();
  const std::vector<std::pair<std::string, std::string>> tag = {{"size", size}};

  std::vector<double> refresh_ms;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    view->refresh_ui();
    refresh_ms.push_back(ms_since(t));
    // The old chips are freed at the end of the frame, as in play.
    driver.step(1.0 / 60.0);
  }
  print_scenario("refresh_ui", tag, refresh_ms);

  std::vector<double> layout_ms;
  for (int i = 0; i < runs; ++i) {
    // A new size each pass, so every island is laid out again.
    view->setGeometry(0, 0, width - (i % 2) * 60, height);
    QElapsedTimer t;
    t.start();
    view->_fit_map_hud();
    layout_ms.push_back(ms_since(t));
  }
  print_scenario("hud_layout", tag, layout_ms);

  std::vector<double> day_ms;
  double longest = 0.0;
  double overhead = 0.0;
  for (int d = 0; d < days && view->world_sim.campaign_result == "ONGOING"; ++d) {
    const int64_t day = view->world_sim.game_day;
    QElapsedTimer whole;
    whole.start();
    view->request_end_day(view, nullptr);
    // The reminders ask first; the bench answers at once.
    if (ConfirmOverlay* dlg = open_dialog(host)) dlg->confirm_button()->click();
    for (int f = 0; f < 64 && view->world_sim.game_day == day && !view->world_sim.pending_day_settlement; ++f) {
      QElapsedTimer frame;
      frame.start();
      driver.step(1.0 / 60.0);
      const double ms = ms_since(frame);
      longest = std::max(longest, ms);
      // What the frame spent beyond its rival's step.
      overhead = std::max(overhead, ms - view->last_rival_step_ms);
    }
    day_ms.push_back(ms_since(whole));
    // Announcements of the new day are closed before the next one.
    for (int i = 0; i < 8; ++i) {
      ConfirmOverlay* dlg = open_dialog(host);
      if (!dlg) break;
      dlg->confirm_button()->click();
      driver.step(1.0 / 60.0);
    }
    // A rival's assault waits for a battle this bench does not fight: settle the day without it.
    if (view->world_sim.pending_day_settlement) {
      view->world_sim.drop_pending_ai_assault();
      view->world_sim.complete_pending_day_settlement();
    }
  }
  auto fixed = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return std::string(buf);
  };
  std::vector<std::pair<std::string, std::string>> day_tag = tag;
  day_tag.emplace_back("days", std::to_string(day_ms.size()));
  day_tag.emplace_back("longest_frame_ms", fixed(longest));
  day_tag.emplace_back("longest_beyond_step_ms", fixed(overhead));
  print_scenario("end_day", day_tag, day_ms);
  return 0;
}

}  // namespace

QDR_UI_BENCH("world-day", "[--size P] [--days N] [--runs N] [--seed S] [--width W --height H] [--data DIR]", world_day);

}  // namespace qdr::uibench
