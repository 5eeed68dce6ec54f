// qdr-ui-bench town: the town screen of each faction's capital — opening it (backdrop decoded
// and scaled, first frame painted), refreshes, page switches, one 15 Hz tick of the ambient
// effects at hall 3 and overview frames.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <memory>

#include "data/data_loader.h"
#include "platform/locale_mgr.h"
#include "sim/campaign/world_turn_sim.h"
#include "tools/ui_bench/ui_bench.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/town/town_picture.h"
#include "ui/town/town_view.h"

namespace qdr::uibench {

namespace {

void paint_once(QWidget& w, QImage& target) {
  QPainter p(&target);
  w.render(&p);
}

int bench_town(const std::vector<std::string>& args) {
  const int width = int_arg(args, "--width", 1920);
  const int height = int_arg(args, "--height", 1080);
  const int runs = std::max(1, int_arg(args, "--runs", 15));
  const int frames = std::max(1, int_arg(args, "--frames", 240));
  const std::string only = str_arg(args, "--faction", "all");
  const std::string png = str_arg(args, "--png", "");
  const std::string data_dir = str_arg(args, "--data", DataLoader::DATA_DIR);
  DataLoader data(data_dir);
  if (!data.load_all()) {
    std::fprintf(stderr, "cannot read the game data\n");
    return 1;
  }
  std::vector<std::string> factions;
  for (const auto& row : TownView::TOWN_ART()) {
    if (only == "all" || only == row.faction) factions.push_back(row.faction);
  }
  if (factions.empty()) {
    std::fprintf(stderr, "unknown faction %s\n", only.c_str());
    return 2;
  }
  CyberTheme::install_app_style();
  BenchEnv env(data_dir);
  FrameDriver driver(FrameDriver::Mode::Manual);
  QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
  for (const std::string& faction : factions) {
    const std::vector<std::pair<std::string, std::string>> tag = {{"faction", faction}};
    WorldTurnSim sim;
    const std::string rival = faction == "FRONTIER_SCALE" ? "OPEN_DIFFUSION" : "FRONTIER_SCALE";
    if (!sim.setup_world(data, {faction, rival}, true, false, false, 7)) {
      std::fprintf(stderr, "no campaign for %s\n", faction.c_str());
      return 1;
    }
    const int hub = static_cast<int>(sim.get_ordered_town_ids(0).front());
    QWidget host;
    host.resize(width, height);
    auto* view = new TownView(&host, false);
    view->hide();
    view->init_town(data, sim);
    view->setGeometry(0, 0, width, height);
    host.show();
    QCoreApplication::processEvents();

    std::vector<double> open_ms;
    for (int i = 0; i < runs; ++i) {
      view->close_town();
      view->hide();
      QCoreApplication::sendPostedEvents();
      QElapsedTimer t;
      t.start();
      view->select_town(hub, QString::fromStdString(faction));
      view->show();
      view->open_town();
      QCoreApplication::sendPostedEvents();
      paint_once(host, target);
      open_ms.push_back(ms_since(t));
    }
    print_scenario("open_town", tag, open_ms);

    std::vector<double> refresh_ms;
    for (int i = 0; i < runs * 4; ++i) {
      QElapsedTimer t;
      t.start();
      view->refresh_town();
      QCoreApplication::sendPostedEvents();
      refresh_ms.push_back(ms_since(t));
    }
    print_scenario("refresh_town", tag, refresh_ms);

    const TownView::Page cycle[] = {TownView::BUILD, TownView::MARKET, TownView::GARRISON, TownView::OVERVIEW};
    std::vector<double> page_ms;
    for (int i = 0; i < runs * 4; ++i) {
      QElapsedTimer t;
      t.start();
      view->_select_page(cycle[i % 4]);
      driver.step(1.0 / 60.0);
      QCoreApplication::sendPostedEvents();
      paint_once(host, target);
      page_ms.push_back(ms_since(t));
    }
    print_scenario("page_switch", tag, page_ms);

    // The busiest scene of each faction: hall 3, academy 2, the patrol out (dwelling 3).
    if (ojson* town = sim.get_town_state(0, hub)) {
      (*town)["hall_lv"] = 3;
      (*town)["academy_lv"] = 2;
      (*town)["dwelling_lv"] = 3;
    }
    view->_select_page(TownView::OVERVIEW);
    view->refresh_town();
    for (int i = 0; i < 12; ++i) driver.step(1.0 / 60.0);
    QCoreApplication::sendPostedEvents();

    // One 15 Hz tick of the effects: the clock and the layers it repaints.
    TownEffects& fx = view->_effects;
    QImage layer_target(view->panorama->size(), QImage::Format_ARGB32_Premultiplied);
    layer_target.fill(Qt::transparent);
    const bool foreground_ticks = faction == "FRONTIER_SCALE";
    std::vector<double> tick_ms;
    for (int i = 0; i < frames; ++i) {
      QElapsedTimer t;
      t.start();
      fx.advance(TownEffects::TICK, false);
      {
        QPainter p(&layer_target);
        fx.ground()->render(&p);
        if (foreground_ticks) fx.foreground()->render(&p);
      }
      tick_ms.push_back(ms_since(t));
    }
    print_scenario("overview_tick", tag, tick_ms);

    QCoreApplication::sendPostedEvents();
    paint_once(host, target);
    std::vector<double> frame_ms;
    for (int i = 0; i < frames; ++i) {
      QElapsedTimer t;
      t.start();
      driver.step(1.0 / 60.0);
      paint_once(host, target);
      frame_ms.push_back(ms_since(t));
    }
    print_scenario("overview_frame", tag, frame_ms);
    if (!png.empty() && faction == factions.back()) {
      if (!target.save(QString::fromStdString(png), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", png.c_str());
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace

QDR_UI_BENCH("town",
             "[--faction F|all] [--width 1920] [--height 1080] [--runs 15] [--frames 240] [--png FILE] [--data DIR]",
             bench_town);

}  // namespace qdr::uibench
