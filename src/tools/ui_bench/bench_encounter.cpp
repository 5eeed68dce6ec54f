// qdr-ui-bench encounter: the quick-combat copy of a guard battle (seven stacks a side, at most 180
// AI turns, as the encounter runs it) and a campaign battle's start from the encounter to the battle mode.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "tools/ui_bench/bench_root_app.h"
#include "tools/ui_bench/ui_bench.h"
#include "ui/kit/frame_driver.h"
#include "ui/shell/main_app.h"
#include "ui/world/world_map_view.h"

namespace qdr::uibench {

namespace {

// Two loops share one launched campaign: the first runs whole simulated battles, the second times
// the app's encounter handler. The launch must fill the world simulation's players before hero 0
// can be read from it, and the second loop writes an army into player 0 ahead of each start. Both
// sides' armies are built once here, one stack for each unit of a faction in list order. Samples
// go to print_scenario, and the first loop also adds up rounds and log lines to show how much
// battle the timings cover.
ojson seven_stacks(const DataLoader& data, const std::string& faction) {
  ojson army = ojson::array();
  for (const ojson& u : data.get_faction_units(faction)) {
    if (army.size() >= 7) break;
    const int64_t tier = std::max<int64_t>(1, read_int(u, "tier", 1));
    // Higher tiers get smaller stacks: tier 1 gives 60 units, tier 4 gives 15 and tier 7 gives 60
    // / 7 = 8. The floor of 1 on the tier prevents a division by zero, and the floor on the count
    // keeps a stack from being empty.
    army.push_back(ojson{{"unit_id", read_str(u, "id")}, {"count", std::max<int64_t>(1, 60 / tier)}});
  }
  return army;
}

int bench_encounter(const std::vector<std::string>& args) {
  const int runs = std::max(1, int_arg(args, "--runs", 30));
  const int64_t campaign_seed = int64_arg(args, "--seed", 20261207);
  // The encounter road without a display: no offer, the battle starts at once.
  qputenv("QDR_HAS_DISPLAY", "0");
  BenchRootApp root(1280, 720);
  FrameDriver& driver = root.driver;
  std::unique_ptr<MainApp>& app = root.app;
  ojson config{{"faction", "OPEN_DIFFUSION"}, {"difficulty", "STANDARD"}, {"seed", campaign_seed}, {"players", 5}};
  app->_on_campaign_setup_launch(config);
  WorldTurnSim& w = app->world_view->world_sim;
  // The launch call reports nothing here, so an empty player list is the sign of failure. Both
  // hero 0 and players[0] below depend on this check.
  if (w.players.empty()) {
    std::fprintf(stderr, "encounter: the campaign did not start\n");
    return 1;
  }
  const DataLoader& data = app->data();
  const ojson hero_a = w.get_campaign_battle_hero(0);
  const ojson army_a = seven_stacks(data, "OPEN_DIFFUSION");
  const ojson army_b = seven_stacks(data, "FRONTIER_SCALE");
  const ojson hero_b = WorldTurnSim::battle_force("UI_MAP_ROUTE_GUARD", "NEUTRAL", army_b);

  std::vector<double> quick;
  int finished = 0;
  int64_t rounds = 0, turns = 0;
  size_t stacks = 0;
  for (int i = 0; i < runs; ++i) {
    // Run 0 uses seed 1000 and run 29 uses 1029, so battles differ within a run of the bench but
    // repeat between two of them. The obstacles are made before the clock starts.
    const int64_t seed = 1000 + i;
    const auto obstacles = HexCombatSim::generate_field_obstacles(seed, -1, false);
    QElapsedTimer t;
    t.start();
    auto copy = app->_run_quick_combat_sim(seed, hero_a, army_a, hero_b, army_b, obstacles, false, false);
    quick.push_back(ms_since(t));
    if (copy->finished) ++finished;
    rounds += copy->round_num;
    turns += static_cast<int64_t>(copy->action_log.size());
    // Overwritten on each pass, so the printed figure is the stack count of the last battle, not a
    // mean.
    stacks = copy->stacks.size();
  }
  print_scenario("quick-combat", quick);
  std::printf("scenario=quick-combat finished=%d runs=%d stacks=%zu mean_rounds=%.1f mean_log_lines=%.1f\n", finished,
              runs, stacks, static_cast<double>(rounds) / runs, static_cast<double>(turns) / runs);

  std::vector<double> start;
  for (int i = 0; i < runs; ++i) {
    app->_show_mode("WORLD");
    // Set again before each start, so a battle begins with the same full army whatever the one
    // before did to it.
    w.players[0]["hero_army"] = army_a;
    QElapsedTimer t;
    t.start();
    // The argument goes 1, 2, 3, 4 and back to 1, so it is never 0, the index of the player whose
    // army was just set.
    app->_on_enemy_hero_encounter(1 + i % 4);
    start.push_back(ms_since(t));
    // Events and one frame run after the sample is taken, so work the start leaves queued is done
    // before the next switch to the world but is not in the figure.
    QCoreApplication::sendPostedEvents();
    driver.step(1.0 / 60.0);
  }
  print_scenario("battle-start", start);
  return 0;
}

}  // namespace

QDR_UI_BENCH("encounter", "[--runs N] [--seed CAMPAIGN_SEED]", bench_encounter);

}  // namespace qdr::uibench
