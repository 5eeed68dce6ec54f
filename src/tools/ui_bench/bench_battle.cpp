// qdr-ui-bench battle-frame: the battle board's frame time with 14 stacks, idle, with combat cues
// (6 hits, 3 popups), with a turn every 10 frames, with the pointer on a new cell every frame and
// during a pinch, and the instant finish of a long battle.

#include <QElapsedTimer>
#include <QImage>

#include <cstdio>

#include "data/data_loader.h"
#include "sim/battle/battle_ai.h"
#include "sim/battle/hex_combat_sim.h"
#include "tools/ui_bench/ui_bench.h"
#include "ui/battle/hex_battle_view.h"

namespace qdr::uibench {

int battle_board_scenarios(HexBattleView& view, const DataLoader& data, int frames, QImage& target);

namespace {

ojson army_of(const DataLoader& data, const std::string& faction) {
  ojson a = ojson::array();
  int64_t n = 3;
  for (const ojson& u : data.get_faction_units(faction)) {
    if (read_bool(u, "upgraded", false) || a.size() >= 7) continue;
    a.push_back(ojson{{"unit_id", read_str(u, "id")}, {"count", n}});
    n += 4;
  }
  return a;
}

BattleHero hero_of(const DataLoader& data, const std::string& faction) {
  auto heroes = data.get_faction_heroes(faction);
  BattleHero h = heroes.empty() ? ojson::object() : heroes.front();
  h["skills"] = ojson::object();
  return h;
}

std::shared_ptr<HexCombatSim> battle(const DataLoader& data, int64_t seed) {
  auto sim = std::make_shared<HexCombatSim>();
  sim->setup_battle(data, seed, hero_of(data, "FRONTIER_SCALE"), army_of(data, "FRONTIER_SCALE"),
                    hero_of(data, "OPEN_DIFFUSION"), army_of(data, "OPEN_DIFFUSION"),
                    HexCombatSim::generate_field_obstacles(seed), false, false, false);
  sim->last_combat_events.clear();
  return sim;
}

// Six hits on three enemy stacks, two per cell at one moment: three popups.
void inject_hits(HexCombatSim& sim) {
  int cells = 0;
  for (const BattleStack& s : sim.stacks) {
    if (s.side != 1 || !s.alive || cells >= 3) continue;
    for (int k = 0; k < 2; ++k) {
      CombatEvent e;
      e.type = "HIT";
      e.to = s.pos;
      e.idx = s.idx;
      e.dmg = 7 + k;
      sim.last_combat_events.push_back(e);
    }
    ++cells;
  }
}

int run(const std::vector<std::string>& args) {
  const int w = int_arg(args, "--width", 1280);
  const int h = int_arg(args, "--height", 720);
  const int frames = std::max(10, int_arg(args, "--frames", 300));
  const std::string png = str_arg(args, "--png", "");
  DataLoader data;
  if (!data.load_all()) {
    std::fprintf(stderr, "cannot load the game data\n");
    return 1;
  }
  HexBattleView view;
  view.resize(w, h);
  view.show();
  view.set_battlefield_art("assets/battlefields/desert_compute_floor.jpg",
                           "assets/battlefields/server_cooling_cover.png");
  auto sim = battle(data, 12345);
  view.bind_sim(sim);
  // The player's stack is active, hovering an enemy: the preview shows as well.
  for (const BattleStack& s : sim->stacks)
    if (s.side == 1 && s.alive) {
      view.hovered_cell = s.pos;
      break;
    }
  QImage target(w, h, QImage::Format_ARGB32_Premultiplied);
  const double dt = 1.0 / 60.0;
  for (int i = 0; i < 5; ++i) {
    view._process(dt);
    view.render_frame(target);
  }

  auto measure = [&](const std::string& name, const std::function<void(int)>& before) {
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(frames));
    int64_t repaint_frames = 0;
    for (int i = 0; i < frames; ++i) {
      const int64_t req = view.redraw_requests();
      before(i);
      view._process(dt);
      if (view.redraw_requests() != req) ++repaint_frames;
      QElapsedTimer t;
      t.start();
      view.render_frame(target);
      ms.push_back(t.nsecsElapsed() / 1e6);
    }
    print_scenario(name, ms);
    return repaint_frames / (frames * dt);
  };
  const double idle_rate = measure("idle", [](int) {});
  measure("cues", [&](int i) {
    if (i % 18 == 0) {
      inject_hits(*sim);
      view._consume_combat_events();
    }
  });
  if (!png.empty()) target.save(QString::fromStdString(png));
  // A turn every 10 frames, whichever side is up: the reach, its outline, the active cell and the
  // rim colour all change (a finished battle starts over).
  int64_t turn_seed = 12346;
  measure("turns", [&](int i) {
    if (i % 10 != 0) return;
    if (sim->finished || !sim->get_active_stack()) {
      sim = battle(data, turn_seed++);
      view.bind_sim(sim);
    }
    BattleAI::take_turn(*sim);
    sim->last_combat_events.clear();
    view._refresh_reachable();
  });
  // The pointer sweeping a new cell every frame (over enemies the attack preview shows too).
  int sweep = 0;
  measure("hover", [&](int) { view.hovered_cell = HexGrid::cell_at(sweep++ % HexGrid::CELL_COUNT); });
  view.hovered_cell = Cell{-1, -1};
  measure("pinch", [&](int i) {
    const double f = (i / 30) % 2 == 0 ? 1.012 : 1.0 / 1.012;
    view._zoom_at(QPointF(w / 2.0, h / 2.0), QPointF(w / 2.0 + (i % 7) - 3, h / 2.0), f);
  });

  battle_board_scenarios(view, data, frames, target);

  // The instant finish over 400 computer turns: battles of many low-tier stacks finished one after
  // another until their turns add up (one battle ends well before 400 turns).
  ojson slow_a = ojson::array(), slow_b = ojson::array();
  for (const char* id : {"FR_T1_BASE", "FR_T2_BASE", "FR_T3_BASE", "FR_T1_UPG", "FR_T2_UPG", "FR_T3_UPG", "FR_T1_BASE"})
    slow_a.push_back(ojson{{"unit_id", id}, {"count", 40}});
  for (const char* id : {"OP_T1_BASE", "OP_T2_BASE", "OP_T3_BASE", "OP_T1_UPG", "OP_T2_UPG", "OP_T3_UPG", "OP_T1_BASE"})
    slow_b.push_back(ojson{{"unit_id", id}, {"count", 40}});
  int turns = 0, battles = 0;
  double finish_ms = 0.0;
  for (int64_t seed = 777; turns < HexBattleView::INSTANT_FINISH_TURNS && battles < 50; ++seed, ++battles) {
    auto fin = std::make_shared<HexCombatSim>();
    fin->setup_battle(data, seed, hero_of(data, "FRONTIER_SCALE"), slow_a, hero_of(data, "OPEN_DIFFUSION"), slow_b,
                      HexCombatSim::generate_field_obstacles(seed), false, false, false);
    fin->last_combat_events.clear();
    // The same battle played on a copy tells how many turns the finish runs.
    HexCombatSim probe = *fin;
    int n = 0;
    while (n < HexBattleView::INSTANT_FINISH_TURNS && !probe.finished && probe.get_active_stack()) {
      BattleAI::take_turn(probe);
      ++n;
    }
    view.bind_sim(fin);
    QElapsedTimer t;
    t.start();
    view.finish_auto_play_instantly();
    finish_ms += t.nsecsElapsed() / 1e6;
    turns += n;
  }
  std::printf("instant_finish_ms=%.3f turns=%d battles=%d\n", finish_ms, turns, battles);
  std::printf("idle_repaints_per_s=%.1f\n", idle_rate);
  return 0;
}

}  // namespace

QDR_UI_BENCH("battle-frame", "[--width W --height H] [--frames N] [--png FILE]", run);

}  // namespace qdr::uibench
