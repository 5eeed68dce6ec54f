// qdr-ui-bench town: the town screen of each faction's capital — opening it (backdrop decoded
// and scaled, first frame painted), refreshes, page switches, one 15 Hz tick of the ambient
// effects at hall 3 and overview frames — then the troop pages of one full campaign: the recruit
// page with field drops on, the garrison page, and the campaign screen's airdrop dialog over
// eight towns.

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
#include "ui/kit/overlay_stack.h"
#include "ui/town/town_picture.h"
#include "ui/town/town_view.h"
#include "ui/world/airdrop_modal.h"

namespace qdr::uibench {

namespace {

// Times the town screen by calling its methods directly and painting the host widget into an image
// with paint_once(). bench_town() sets up a new two-faction campaign for each chosen faction and
// runs its scenarios in an order that matters: the view is opened first, and the town's levels are
// raised just before the overview scenarios. It then hands over to bench_troops(), which builds a
// campaign of its own for the troop pages and the airdrop dialog. The game data and the manual
// frame driver are made once in bench_town() and outlive both parts.
void paint_once(QWidget& w, QImage& target) {
  QPainter p(&target);
  w.render(&p);
}

int bench_troops(const DataLoader& data, int width, int height, int runs, bool mobile, const std::string& png_dir);

// Returns 1 when the data, a campaign or the --png file fails and 2 for an unknown faction;
// otherwise the result of bench_troops() is passed on.
int bench_town(const std::vector<std::string>& args) {
  const int width = int_arg(args, "--width", 1920);
  const int height = int_arg(args, "--height", 1080);
  const int runs = std::max(1, int_arg(args, "--runs", 15));
  const int frames = std::max(1, int_arg(args, "--frames", 240));
  const std::string only = str_arg(args, "--faction", "all");
  const std::string png = str_arg(args, "--png", "");
  const std::string data_dir = str_arg(args, "--data", DataLoader::DATA_DIR);
  const std::string pages_png = str_arg(args, "--pages-png", "");
  const bool mobile = str_arg(args, "--mobile", "0") == "1";
  DataLoader data(data_dir);
  if (!data.load_all()) {
    std::fprintf(stderr, "cannot read the game data\n");
    return 1;
  }
  std::vector<std::string> factions;
  // The names come from the art table of the town view, so --faction accepts exactly the factions
  // listed there, or "all".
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
    // The rival must differ from the faction under test: FRONTIER_SCALE meets OPEN_DIFFUSION, and
    // the others meet FRONTIER_SCALE.
    const std::string rival = faction == "FRONTIER_SCALE" ? "OPEN_DIFFUSION" : "FRONTIER_SCALE";
    // The seed is fixed at 7, so repeated runs time the same campaign. The tested faction goes
    // first in the list because the code below reads the towns of player 0.
    if (!sim.setup_world(data, {faction, rival}, true, false, false, 7)) {
      std::fprintf(stderr, "no campaign for %s\n", faction.c_str());
      return 1;
    }
    const int hub = static_cast<int>(sim.get_ordered_town_ids(0).front());
    QWidget host;
    host.resize(width, height);
    // The host owns the view as its Qt parent, so there is no delete here. The host is declared
    // after sim and is therefore destroyed first, which keeps the view from outliving the campaign
    // it was bound to.
    auto* view = new TownView(&host, false);
    // An explicitly hidden child stays hidden when its parent is shown, so host.show() does not
    // bring up the town before the first timed opening.
    view->hide();
    view->init_town(data, sim);
    view->setGeometry(0, 0, width, height);
    host.show();
    QCoreApplication::processEvents();

    std::vector<double> open_ms;
    for (int i = 0; i < runs; ++i) {
      // Closing and hiding happen before the clock starts, so that each sample is a whole opening
      // and not a refresh of an open town.
      view->close_town();
      view->hide();
      QCoreApplication::sendPostedEvents();
      QElapsedTimer t;
      t.start();
      view->select_town(hub, QString::fromStdString(faction));
      view->show();
      view->open_town();
      // Posted events are delivered inside the timed part, so layout work that the opening put off
      // counts towards it.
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

    // OVERVIEW closes the cycle and the number of switches is a multiple of four, so the loop ends
    // on that page: with 15 runs there are 60 switches, and the last one has index 59, 59 % 4 = 3.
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
    // The levels were written straight into the campaign state, so the view has to be refreshed
    // before it is measured. The 12 steps after it play 0.2 s of frames outside the clock.
    view->refresh_town();
    for (int i = 0; i < 12; ++i) driver.step(1.0 / 60.0);
    QCoreApplication::sendPostedEvents();

    // One 15 Hz tick of the effects: the clock and the layers it repaints.
    TownEffects& fx = view->_effects;
    // The layers are rendered at their own origin, so the image takes the size of the panorama and
    // not of the whole host.
    QImage layer_target(view->panorama->size(), QImage::Format_ARGB32_Premultiplied);
    layer_target.fill(Qt::transparent);
    // The foreground layer is counted in the tick for FRONTIER_SCALE alone; for the other factions
    // the sample holds the clock and the ground layer.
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
    // One file name can hold one picture, so only the last faction is saved. At this point target
    // still holds its last overview frame.
    if (!png.empty() && faction == factions.back()) {
      if (!target.save(QString::fromStdString(png), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", png.c_str());
        return 1;
      }
    }
  }
  // The troop part runs whatever --faction says, and its towns belong to OPEN_DIFFUSION.
  return bench_troops(data, width, height, runs, mobile, pages_png);
}

// An empty dir turns this into a no-op, so callers need not test it. A failed write is reported
// but leaves the exit code alone, unlike the --png picture above, which ends the bench with 1.
void save_png(const QImage& target, const std::string& dir, const char* name) {
  if (dir.empty()) return;
  const QString path = QString::fromStdString(dir) + "/" + name + ".png";
  if (!target.save(path, "PNG")) std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(path));
}

// The recruit and garrison pages and the airdrop dialog of one campaign with full pools.
int bench_troops(const DataLoader& data, int width, int height, int runs, bool mobile, const std::string& png_dir) {
  WorldTurnSim sim;
  if (!sim.setup_world(data, {"OPEN_DIFFUSION", "FRONTIER_SCALE", "SOVEREIGN_INFRA", "EMBODIED_WORLD",
                              "SAFETY_GOVERNANCE"},
                       true, false, false, 7)) {
    std::fprintf(stderr, "no campaign for the troop pages\n");
    return 1;
  }
  // Eight towns, every pool full, money for much of it.
  for (size_t h = 0; h < sim.hubs.size() && sim.get_ordered_town_ids(0).size() < 8; ++h) {
    if (sim.hub_view(static_cast<int64_t>(h)).owner_id() != 0) sim.capture_hub(static_cast<int64_t>(h), 0);
  }
  for (int64_t hub : sim.get_ordered_town_ids(0)) {
    ojson* st = sim.get_town_state(0, hub);
    (*st)["dwelling_lv"] = 7;
    for (const ojson& u : sim.get_town_recruit_units(0, hub)) (*st)["recruit_pool"][read_str(u, "id")] = 40;
  }
  // This is a reference into sim.players, so the writes to p below change the campaign itself; it
  // must not be kept across anything that resizes that list.
  ojson& p = sim.players[0];
  p["cap"] = 250000;
  p["rare"] = ojson{{"SIL", 20}, {"DAT", 20}, {"RAR", 20}};
  const int hub = static_cast<int>(sim.get_ordered_town_ids(0).front());
  // Field drops: the supply halted, the hero inside the safe radius.
  sim.collapse_active = true;
  sim.collapse_stage = 2;
  // The schedule is replaced by a single entry whose stage matches collapse_stage, and the hero is
  // put on the sanctum cell itself.
  sim.collapse_schedule = {ojson{{"stage", 2}, {"effective_day", 1}, {"radius", 2.0}}};
  const Cell sanctum = sim.get_sanctum_cell();
  p["hero_pos"] = ojson::array({sanctum.c, sanctum.r});
  ojson army = ojson::array(), garrison = ojson::array();
  const char* base[] = {"OP_T1_BASE", "OP_T2_BASE", "OP_T3_BASE", "OP_T4_BASE", "OP_T5_BASE", "OP_T6_BASE", "OP_T7_BASE"};
  const char* upg[] = {"OP_T1_UPG", "OP_T2_UPG", "OP_T3_UPG", "OP_T4_UPG", "OP_T5_UPG", "OP_T6_UPG", "OP_T7_UPG"};
  // The counts fall with the tier but stay above zero: the army goes from 12 down to 6 and the
  // garrison from 9 down to 3, so all seven slots of both are filled.
  for (int i = 0; i < 7; ++i) {
    army.push_back(ojson{{"unit_id", base[i]}, {"count", 12 - i}});
    garrison.push_back(ojson{{"unit_id", upg[i]}, {"count", 9 - i}});
  }
  p["hero_army"] = army;
  (*sim.get_town_state(0, hub))["town_garrison"] = garrison;
  const std::vector<std::pair<std::string, std::string>> tag = {{"faction", "OPEN_DIFFUSION"},
                                                                {"towns", std::to_string(sim.get_ordered_town_ids(0).size())}};
  QWidget host;
  host.resize(width, height);
  auto* view = new TownView(&host, mobile);
  view->hide();
  view->init_town(data, sim);
  view->setGeometry(0, 0, width, height);
  host.show();
  view->select_town(hub, "OPEN_DIFFUSION");
  view->show();
  view->open_town();
  QCoreApplication::processEvents();
  QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
  // Selects the page, lets it come to rest and paints it once, all untimed, and then times refresh
  // and paint together. With 15 runs that gives 60 samples for a page.
  auto page_bench = [&](TownView::Page page, const char* name) {
    view->_select_page(page);
    view->refresh_town();
    // The drawer's fade-in runs out first.
    if (FrameDriver* fd = FrameDriver::instance()) {
      // Twenty steps of 1/60 s play a third of a second.
      for (int i = 0; i < 20; ++i) fd->step(1.0 / 60.0);
    }
    QCoreApplication::sendPostedEvents();
    paint_once(host, target);
    std::vector<double> ms;
    for (int i = 0; i < runs * 4; ++i) {
      QElapsedTimer t;
      t.start();
      view->refresh_town();
      // Layout requests settle (the scroll sizes its content) before the frame is painted.
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents();
      paint_once(host, target);
      ms.push_back(ms_since(t));
    }
    print_scenario(name, tag, ms);
    if (!png_dir.empty()) {
      if (FrameDriver* fd = FrameDriver::instance()) {
        for (int i = 0; i < 3; ++i) fd->step(1.0 / 60.0);
      }
      QCoreApplication::sendPostedEvents();
      paint_once(host, target);
      save_png(target, png_dir, name);
    }
  };
  page_bench(TownView::RECRUIT, "recruit_page");
  page_bench(TownView::GARRISON, "garrison_page");
  view->_select_page(TownView::OVERVIEW);
  // The airdrop dialog from the field (outside the collapse, which stops it).
  sim.collapse_active = false;
  sim.collapse_stage = 0;
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    // Every run builds a new dialog, so the sample covers construction, opening, the fill of the
    // whole catalogue and the first paint.
    auto* modal = new AirdropModal;
    OverlayStack::of(&host)->add(modal, AirdropModal::NODE_NAME, OverlayStack::Z_CONFIRM);
    modal->open(sim);
    for (const AirdropCatalogEntry& e : modal->catalog) modal->_max(e.unit_id);
    QCoreApplication::sendPostedEvents();
    paint_once(host, target);
    ms.push_back(ms_since(t));
    // The picture is taken after the sample is stored and before the dialog is removed, so writing
    // the file does not count and the dialog is still in target.
    if (i + 1 == runs) save_png(target, png_dir, "airdrop_dialog");
    // take() gives the dialog back to the caller, who deletes it; the next run then adds its own
    // under the same node name.
    delete OverlayStack::of(&host)->take(AirdropModal::NODE_NAME);
  }
  print_scenario("airdrop_dialog", tag, ms);
  return 0;
}

}  // namespace

QDR_UI_BENCH("town",
             "[--faction F|all] [--width 1920] [--height 1080] [--runs 15] [--frames 240] [--png FILE] [--pages-png DIR] "
             "[--mobile 0|1] [--data DIR]",
             bench_town);

}  // namespace qdr::uibench
