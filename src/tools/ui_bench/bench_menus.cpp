// qdr-ui-bench setup / slots: the campaign set-up dialog opened over the root screen with a
// 12-map curated pack and refreshed (thumbnails from the service's cache), and the load dialog
// with all eleven slots filled.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

#include "platform/curated_map_service.h"
#include "platform/saves/save_service.h"
#include "tools/ui_bench/bench_root_app.h"
#include "tools/ui_bench/ui_bench.h"
#include "ui/menus/campaign_setup_modal.h"
#include "ui/menus/save_slots_modal.h"
#include "ui/shell/main_app.h"
#include "ui/world/world_map_view.h"

namespace qdr::uibench {

namespace {

// The shipped pack's maps three times over under new ids, written as the built-in pack of `dir`.
bool write_twelve_map_pack(const QString& dir) {
  // Reads the maps from the folder that data_dir names at this moment, so this must run before the
  // caller points it at the bench folder. The vector is a copy.
  CuratedMapService::ensure_loaded();
  const std::vector<ojson> shipped = CuratedMapService::get_maps();
  if (shipped.empty()) return false;
  ojson maps = ojson::array();
  for (int copy = 0; copy < 3; ++copy)
    for (const ojson& m : shipped) {
      // This leaves only the inner loop, but later copies then stop at their first map. Five
      // shipped maps give 5 + 5 + 2 = 12, with the copy number added to each id.
      if (maps.size() >= 12) break;
      ojson c = m;
      c["id"] = read_str(m, "id") + "_" + std::to_string(copy);
      c["sort_order"] = static_cast<int64_t>(maps.size());
      maps.push_back(std::move(c));
    }
  // Needed only when fewer than four maps are shipped. With three, the copies give nine; the next
  // takes maps[9 % 3], which is maps[0], and adds _X9 to its id. The growing size keeps these
  // suffixes apart.
  while (maps.size() < 12) {
    ojson c = maps[maps.size() % shipped.size()];
    c["id"] = read_str(c, "id") + "_X" + std::to_string(maps.size());
    maps.push_back(std::move(c));
  }
  ojson pack = ojson::object();
  pack["pack_version"] = "bench-12";
  pack["pack_sha256"] = "bench";
  pack["maps"] = std::move(maps);
  QFile f(dir + "/" + CuratedMapService::BUILTIN_FILE);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const std::string text = dump_json(pack);
  // A short write counts as failure, so the bench does not go on with a cut-off pack.
  return f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

// Brings the window to rest between samples: layout and other posted events first, then widgets
// waiting for deletion, then a paint of the result. Callers run it after reading the clock.
void settle(QWidget* w, QImage& target) {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QPainter p(&target);
  w->render(&p);
}

// Measures opening the dialog and switching its tabs against a temporary data folder. The
// service's folder is static state, so it is saved first and put back at the end.
int bench_setup(const std::vector<std::string>& args) {
  const int width = int_arg(args, "--width", 1280);
  const int height = int_arg(args, "--height", 720);
  const int runs = std::max(1, int_arg(args, "--runs", 30));
  const std::string only = str_arg(args, "--scenario", "");
  BenchRootApp root(width, height);
  QTemporaryDir data;
  const std::string saved_dir = CuratedMapService::data_dir;
  // Leaving here needs no restoring, because data_dir has not been changed yet.
  if (!data.isValid() || !write_twelve_map_pack(data.path())) {
    std::fprintf(stderr, "cannot write the bench pack\n");
    return 1;
  }
  CuratedMapService::data_dir = data.path().toStdString();
  // The pack writer has already loaded the shipped maps, so the service is reset once data_dir
  // names the bench folder.
  CuratedMapService::_reset();
  root.app->show();
  QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
  CampaignSetupChoices choices;
  choices.loader = &root.app->loader;
  auto open = [&] { return CampaignSetupModal::open_modal(root.app.get(), choices, nullptr); };
  if (only.empty() || only == "open") {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer t;
      t.start();
      open();
      QCoreApplication::sendPostedEvents();
      ms.push_back(ms_since(t));
      settle(root.app.get(), target);
    }
    print_scenario("open", {{"maps", "12"}}, ms);
  }
  if (only.empty() || only == "refresh") {
    // Opens its own dialog, so this scenario also works when the open scenario is skipped.
    CampaignSetupModal* d = open();
    settle(root.app.get(), target);
    auto* curated = d->findChild<QPushButton*>("TabCurated");
    auto* custom = d->findChild<QPushButton*>("TabCustom");
    std::vector<double> ms;
    // Run 0 clicks the custom tab and run 1 the curated one, so no tab is clicked twice in a row.
    // The figures mix both directions.
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer t;
      t.start();
      (i % 2 ? curated : custom)->click();
      QCoreApplication::sendPostedEvents();
      ms.push_back(ms_since(t));
      settle(root.app.get(), target);
    }
    print_scenario("refresh", {{"maps", "12"}}, ms);
  }
  // Done while the temporary folder still exists; QTemporaryDir removes it when the function
  // returns.
  CuratedMapService::_reset();
  CuratedMapService::data_dir = saved_dir;
  return 0;
}

// Times the load dialog up to its posted events, with the paint left out. A campaign is launched
// first because the slots need a world to save.
int bench_slots(const std::vector<std::string>& args) {
  const int width = int_arg(args, "--width", 1280);
  const int height = int_arg(args, "--height", 720);
  const int runs = std::max(1, int_arg(args, "--runs", 30));
  BenchRootApp root(width, height);
  ojson c = ojson::object();
  c["faction"] = "OPEN_DIFFUSION";
  c["seed"] = 20261207;
  root.app->_on_campaign_setup_launch(c);
  WorldTurnSim& sim = root.app->world_view->world_sim;
  // The same world goes into each slot, so the rows differ by slot and not by campaign. The first
  // slot that cannot be saved ends the bench, since a partly filled list would give another cost.
  for (const std::string& id : SaveService::all_slot_ids())
    if (!SaveService::save_world(sim, id)) {
      std::fprintf(stderr, "cannot fill slot %s\n", id.c_str());
      return 1;
    }
  root.app->show();
  QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
  SaveService::list_save_slots();  // the index is current, as it is after any save
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    SaveSlotsModal::open_slots(root.app.get(), "LOAD", &sim, nullptr, true);
    QCoreApplication::sendPostedEvents();
    ms.push_back(ms_since(t));
    settle(root.app.get(), target);
  }
  // The slot count in the label comes from the service's list, so the output follows it if slots
  // are added.
  print_scenario("load", {{"slots", std::to_string(SaveService::all_slot_ids().size())}}, ms);
  return 0;
}

}  // namespace

QDR_UI_BENCH("setup", "[--width 1280] [--height 720] [--runs 30] [--scenario open|refresh]", bench_setup);
QDR_UI_BENCH("slots", "[--width 1280] [--height 720] [--runs 30]", bench_slots);

}  // namespace qdr::uibench
