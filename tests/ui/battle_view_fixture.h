#pragma once
// Small battles on the shipped data for the battle screen's tests.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/data_loader.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui_test_env.h"

namespace qdr::battle_test {

inline const DataLoader& game_data() { return ui_test::game_data(); }

inline BattleHero first_hero(const std::string& faction) {
  auto heroes = game_data().get_faction_heroes(faction);
  BattleHero h = heroes.empty() ? ojson::object() : heroes.front();
  // No deployment phase unless a test asks for one.
  h["skills"] = ojson::object();
  return h;
}

inline ojson army(const std::vector<std::pair<std::string, int64_t>>& entries) {
  ojson a = ojson::array();
  for (const auto& [id, n] : entries) a.push_back(ojson{{"unit_id", id}, {"count", n}});
  return a;
}

inline std::shared_ptr<HexCombatSim> make_battle(const ojson& army_a, const ojson& army_b,
                                                 const std::vector<Cell>& rocks = {}, int64_t seed = 7,
                                                 bool attacker_tactics = false) {
  auto sim = std::make_shared<HexCombatSim>();
  sim->setup_battle(game_data(), seed, first_hero("FRONTIER_SCALE"), army_a, first_hero("OPEN_DIFFUSION"), army_b,
                    rocks, false, false, attacker_tactics);
  sim->last_combat_events.clear();
  return sim;
}

// Makes stack `idx` the active one, wherever the queue stood.
inline void make_active(HexCombatSim& sim, int idx) { sim.active_stack_idx = idx; }

inline CombatEvent ev(const std::string& type, Cell from, Cell to, int idx, int64_t dmg = 0) {
  CombatEvent e;
  e.type = type;
  e.from = from;
  e.to = to;
  e.idx = idx;
  e.dmg = dmg;
  return e;
}

}  // namespace qdr::battle_test

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "screens_harness.h"
#include "ui/battle/hex_battle_view.h"

namespace qdr::battle_test {

inline void ensure_app() { ui_test::ensure_app(); }

// Forces the display rule for one test, restoring it afterwards.
struct DisplayOverride {
  QByteArray old;
  bool had;
  explicit DisplayOverride(bool on) : old(qgetenv("QDR_HAS_DISPLAY")), had(qEnvironmentVariableIsSet("QDR_HAS_DISPLAY")) {
    qputenv("QDR_HAS_DISPLAY", on ? "1" : "0");
  }
  ~DisplayOverride() {
    if (had)
      qputenv("QDR_HAS_DISPLAY", old);
    else
      qunsetenv("QDR_HAS_DISPLAY");
  }
};

// A view of a fixed size holding one battle, with every effect it plays recorded.
struct ViewRig {
  std::unique_ptr<HexBattleView> view;
  std::vector<QString> sounds;
  std::vector<double> sound_times;
  double clock = 0.0;

  explicit ViewRig(QSize size = QSize(1280, 720)) {
    ensure_app();
    view = std::make_unique<HexBattleView>();
    view->resize(size);
    view->sfx_sink = [this](const QString& kind, double, double) {
      sounds.push_back(kind);
      sound_times.push_back(clock);
    };
  }
  void show() {
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  // Hand-stepped frames of `dt` real seconds.
  void step(double dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      clock += dt;
      view->_process(dt);
    }
  }
  bool heard(const QString& kind) const { return std::find(sounds.begin(), sounds.end(), kind) != sounds.end(); }
  double heard_at(const QString& kind) const {
    for (size_t i = 0; i < sounds.size(); ++i)
      if (sounds[i] == kind) return sound_times[i];
    return -1.0;
  }
};

// Puts every stack somewhere out of the way, then the listed ones where a test wants them.
inline void place(HexCombatSim& sim, const std::vector<std::pair<int, Cell>>& where) {
  int spare = 0;
  for (BattleStack& s : sim.stacks) {
    s.pos = Cell{spare % 2 == 0 ? 0 : 10, spare / 2};
    ++spare;
  }
  for (const auto& [idx, cell] : where) sim.stacks[static_cast<size_t>(idx)].pos = cell;
}

}  // namespace qdr::battle_test
