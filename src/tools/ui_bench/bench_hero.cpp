// qdr-ui-bench hero: the hero sheet opened with seven stacks and eight relics, one split and its
// rebuild, the skill book's list with every protocol, and its talents tab.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <cstdio>
#include <memory>

#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "tools/ui_bench/bench_root_app.h"
#include "tools/ui_bench/ui_bench.h"
#include "ui/hero/hero_inspector_modal.h"
#include "ui/hero/skill_book_modal.h"
#include "ui/shell/main_app.h"
#include "ui/world/world_map_view.h"

namespace qdr::uibench {

namespace {

// Four timed loops run in a fixed order on one app and one campaign, and each sample ends after
// one frame stepped by hand. The settle lambda then delivers events, frees deleted widgets and
// paints, outside the clock. The hero sheet reads player 0 of the world simulation, so relics and
// armies are written there before it is opened. The skill book instead gets a hero built here, and
// it is opened whichever scenario is chosen, because both of its loops need it.
ojson army_of(const DataLoader& data, size_t stacks) {
  ojson army = ojson::array();
  for (const ojson& u : data.get_faction_units("OPEN_DIFFUSION")) {
    if (army.size() >= stacks) break;
    army.push_back(ojson{{"unit_id", read_str(u, "id")}, {"count", 24}});
  }
  return army;
}

int bench_hero(const std::vector<std::string>& args) {
  const int width = int_arg(args, "--width", 1280);
  const int height = int_arg(args, "--height", 720);
  const int runs = std::max(1, int_arg(args, "--runs", 30));
  const std::string only = str_arg(args, "--scenario", "");
  BenchRootApp root(width, height);
  std::unique_ptr<MainApp>& app = root.app;
  app->_on_campaign_setup_launch(ojson{{"faction", "OPEN_DIFFUSION"}, {"seed", 20261207}});
  WorldTurnSim& world = app->world_view->world_sim;
  // Everything after this indexes players[0], so a launch that left no players has to stop here.
  if (world.players.empty()) {
    std::fprintf(stderr, "hero: the campaign did not start\n");
    return 1;
  }
  const DataLoader& data = app->data();
  ojson relics = ojson::array();
  // The loop passes over the remaining ids once eight are held; with fewer relics in the data the
  // hero simply gets them all.
  for (const std::string& id : data.relics.ids())
    if (relics.size() < 8) relics.push_back(id);
  world.players[0]["relics"] = relics;
  app->show();
  QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
  auto settle = [&] {
    root.driver.step(1.0 / 60.0);
    QCoreApplication::sendPostedEvents();
    // Qt does not free objects passed to deleteLater in the plain call above when no event loop is
    // running, so this event type is asked for by name. Without it, replaced widgets could pile up
    // and slow later runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QPainter p(&target);
    app->render(&p);
  };
  settle();
  HeroInspectorModal* sheet = app->hero_modal;

  if (only.empty() || only == "open") {
    world.players[0]["hero_army"] = army_of(data, 7);
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer t;
      t.start();
      sheet->open_hero(data, world, 0);
      root.driver.step(1.0 / 60.0);  // the body is fitted at the frame's end
      ms.push_back(ms_since(t));
      settle();
    }
    print_scenario("open", ms);
  }
  if (only.empty() || only == "split") {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      // The last run's click may have changed the army, so it is rebuilt with at most six stacks
      // of 24, and the selection is cleared to -1. Each split then starts from the same state.
      world.players[0]["hero_army"] = army_of(data, 6);
      sheet->_selected_stack_idx = -1;
      sheet->open_hero(data, world, 0);
      settle();
      // Looked up anew in each run, after settle, because findChild could otherwise return a
      // button of an earlier build that still waits for deletion.
      QPushButton* half = sheet->findChild<QPushButton*>("Split_HALF_0");
      if (!half) {
        std::fprintf(stderr, "hero: the sheet shows no split row\n");
        // Leaves the whole bench, so the book and talents scenarios are not measured either.
        return 1;
      }
      QElapsedTimer t;
      t.start();
      half->click();
      root.driver.step(1.0 / 60.0);
      ms.push_back(ms_since(t));
      settle();
    }
    print_scenario("split", ms);
  }
  sheet->hide();

  // A commander who knows every protocol, with tokens for the dearest.
  BattleHeroState hero;
  hero.id = "H_BENCH";
  hero.level = 10;
  hero.max_tokens = hero.tokens = 40;
  hero.protocols = ojson::array();
  for (const std::string& id : data.protocols.ids()) hero.protocols.push_back(id);
  SkillBookModal* book = app->skill_modal;
  if (!book) {
    std::fprintf(stderr, "hero: no skill book\n");
    return 1;
  }
  book->open_for_battle(data, hero, false);
  settle();
  if (only.empty() || only == "book") {
    const char* schools[] = {"STRIKE", "ALL"};
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer t;
      t.start();
      // Run 0 asks for STRIKE and run 1 for ALL, so no call repeats the school set just before it.
      // The printed figures mix both lists.
      book->set_school(schools[i % 2]);
      root.driver.step(1.0 / 60.0);
      ms.push_back(ms_since(t));
      settle();
    }
    print_scenario("book", ms);
  }
  if (only.empty() || only == "talents") {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      // Going back to COMBAT is settled before the clock starts, so the sample holds only the
      // change to TALENTS and its frame.
      book->set_tab("COMBAT");
      settle();
      QElapsedTimer t;
      t.start();
      book->set_tab("TALENTS");
      root.driver.step(1.0 / 60.0);
      ms.push_back(ms_since(t));
      settle();
    }
    print_scenario("talents", ms);
  }
  return 0;
}

}  // namespace

QDR_UI_BENCH("hero", "[--width 1280] [--height 720] [--runs 30] [--scenario open|split|book|talents]", bench_hero);

}  // namespace qdr::uibench
