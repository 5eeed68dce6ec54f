// The battle-frame bench's full-art scenarios: an open field with cues and particles, a castle
// siege at fort level 3 with its tower, a sanctum battle and a tier-7 ultimate mid-release, plus the
// first castle frame after binding (its art is warmed in bind_sim).

#include <QElapsedTimer>
#include <QImage>

#include <cstdio>
#include <functional>

#include "data/data_loader.h"
#include "sim/battle/hex_combat_sim.h"
#include "tools/ui_bench/ui_bench.h"
#include "ui/battle/hex_battle_view.h"

namespace qdr::uibench {

namespace {

// Takes up to seven base units in data order with counts 3, 7, 11 and so on, up to 27 for a
// seventh. The count grows only when a unit is added, so skipped units leave no gap.
ojson board_army(const DataLoader& data, const std::string& faction, bool with_t7) {
  ojson a = ojson::array();
  int64_t n = 3;
  for (const ojson& u : data.get_faction_units(faction)) {
    if (read_bool(u, "upgraded", false) || a.size() >= 7) continue;
    if (!with_t7 && read_int(u, "tier", 1) == 7) continue;
    a.push_back(ojson{{"unit_id", read_str(u, "id")}, {"count", n}});
    n += 4;
  }
  return a;
}

// Falls back to an empty object when the faction has no heroes. Skills are emptied so that a
// hero's own skills play no part in the battle.
BattleHero board_hero(const DataLoader& data, const std::string& faction) {
  auto heroes = data.get_faction_heroes(faction);
  BattleHero h = heroes.empty() ? ojson::object() : heroes.front();
  h["skills"] = ojson::object();
  return h;
}

// Obstacles come from the same seed as the battle, or the list is empty when rocks is false.
// Events left by the setup are dropped, so the view's first cues are the injected ones.
std::shared_ptr<HexCombatSim> board_battle(const DataLoader& data, int64_t seed, const std::string& defender,
                                           bool rocks) {
  auto sim = std::make_shared<HexCombatSim>();
  sim->setup_battle(data, seed, board_hero(data, "FRONTIER_SCALE"), board_army(data, "FRONTIER_SCALE", true),
                    board_hero(data, defender), board_army(data, defender, true),
                    rocks ? HexCombatSim::generate_field_obstacles(seed) : std::vector<Cell>{}, false, false, false);
  sim->last_combat_events.clear();
  return sim;
}

CombatEvent event(const std::string& type, Cell from, Cell to, int idx) {
  CombatEvent e;
  e.type = type;
  e.from = from;
  e.to = to;
  e.idx = idx;
  return e;
}

// Six hits with strikes, a cast and a heal: the feedback layers all busy.
void busy_events(HexCombatSim& sim) {
  // Appends up to eleven events: an attack and two hits for each of three enemies, then a heal and
  // a cast. With no living stack on side 0 it adds nothing.
  int n = 0;
  const BattleStack* own = nullptr;
  // No break here, so the last living stack of side 0 is the one that acts. The pointer stays
  // valid because only the event list grows, not the stacks.
  for (const BattleStack& s : sim.stacks)
    if (s.side == 0 && s.alive) own = &s;
  for (const BattleStack& s : sim.stacks) {
    if (s.side != 1 || !s.alive || n >= 3 || !own) continue;
    CombatEvent atk = event("ATTACK", own->pos, s.pos, own->idx);
    atk.unit_id = own->unit_id;
    // Targets 0 and 2 are struck in melee, target 1 at range.
    atk.ranged = n % 2 == 1;
    sim.last_combat_events.push_back(atk);
    for (int k = 0; k < 2; ++k) {
      CombatEvent hit = event("HIT", own->pos, s.pos, s.idx);
      hit.dmg = 7 + k;
      // Of the six hits only the very first is lucky.
      hit.luck = k == 0 && n == 0;
      sim.last_combat_events.push_back(hit);
    }
    ++n;
  }
  if (own) {
    sim.last_combat_events.push_back(event("HEAL", own->pos, own->pos, own->idx));
    CombatEvent cast = event("CAST", own->pos, own->pos, own->idx);
    cast.pid = "P_NONE";
    sim.last_combat_events.push_back(cast);
  }
}

}  // namespace

// Called by the battle-frame bench after its own scenarios.
int battle_board_scenarios(HexBattleView& view, const DataLoader& data, int frames, QImage& target) {
  // A fixed step, independent of real time, so the animation advances equally per frame on slow
  // and fast machines.
  const double dt = 1.0 / 60.0;
  // Only render_frame is inside the timer; the scenario's own change and the view's _process run
  // before it and are not counted.
  auto measure = [&](const std::string& name, const std::function<void(int)>& before) {
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
      before(i);
      view._process(dt);
      QElapsedTimer t;
      t.start();
      view.render_frame(target);
      ms.push_back(t.nsecsElapsed() / 1e6);
    }
    print_scenario(name, ms);
  };
  // Three untimed frames after a bind keep first-frame costs out of the scenario's figures.
  auto settle = [&] {
    for (int i = 0; i < 3; ++i) {
      view._process(dt);
      view.render_frame(target);
    }
  };

  auto field = board_battle(data, 4242, "OPEN_DIFFUSION", true);
  view.set_battlefield_art("assets/battlefields/desert_compute_floor.jpg", "assets/battlefields/server_cooling_cover.png");
  view.bind_sim(field);
  settle();
  measure("field", [&](int i) {
    // Every 20 frames, a third of a second at this step. The events must be queued before the view
    // is told to consume them.
    if (i % 20 == 0) {
      busy_events(*field);
      view._consume_combat_events();
    }
  });

  auto siege = board_battle(data, 99, "SOVEREIGN_INFRA", false);
  // The defences go in before bind_sim, which warms the castle's art from the battle it is given.
  siege->add_castle_defenses(3);
  view.set_battlefield_art("assets/battlefields/infra_floor.jpg", "assets/battlefields/server_cooling_cover.png");
  QElapsedTimer first;
  view.bind_sim(siege);
  // Started after the bind, so the warming is excluded, and read before settle(), whose frames
  // would otherwise be the first to draw the castle.
  first.start();
  view.render_frame(target);
  std::printf("first_siege_frame_ms=%.3f\n", first.nsecsElapsed() / 1e6);
  settle();
  measure("siege", [&](int i) {
    if (i % 30 == 0) {
      busy_events(*siege);
      view._consume_combat_events();
    }
  });

  auto sanctum = board_battle(data, 321, "SAFETY_GOVERNANCE", false);
  sanctum->add_sanctum_defenses(1);
  view.set_battlefield_art("assets/battlefields/safety_floor.jpg", "assets/battlefields/server_cooling_cover.png");
  view.bind_sim(sanctum);
  settle();
  // No cues are injected, so this measures the sanctum board at rest.
  measure("sanctum", [](int) {});

  auto apex = board_battle(data, 777, "EMBODIED_WORLD", true);
  view.set_battlefield_art("assets/battlefields/frontier_floor.jpg", "assets/battlefields/server_cooling_cover.png");
  view.bind_sim(apex);
  settle();
  // -1 means not found. The loop keeps the first tier-7 stack of side 0 and the first stack of
  // side 1; if either is missing, the scenario still runs but shows the plain board.
  int t7 = -1, target_idx = -1;
  for (const BattleStack& s : apex->stacks) {
    if (s.side == 0 && s.tier == 7 && t7 < 0) t7 = s.idx;
    if (s.side == 1 && target_idx < 0) target_idx = s.idx;
  }
  measure("apex", [&](int i) {
    if (t7 < 0 || target_idx < 0) return;
    // A fresh ultimate every 0.6 s keeps one always mid-release.
    if (i % 36 == 0) {
      // Clearing first leaves exactly one ultimate in the list. The cue is pushed straight into
      // the view's feedback, bypassing the sim's events.
      view._feedback.clear();
      // The stored idx values are used as positions in stacks, so this relies on each stack's idx
      // matching its place there.
      CombatCue ult(event("ULT", apex->stacks[size_t(t7)].pos, apex->stacks[size_t(target_idx)].pos, t7));
      ult.tier = 7;
      ult.faction = "FRONTIER_SCALE";
      ult.recipients = {ult.to};
      ult.duration = HexBattleView::APEX_TIME;
      // Life starts at 0.8 of the duration, so the cue enters partway through and not at its first
      // moment.
      ult.life = HexBattleView::APEX_TIME * 0.8;
      view._feedback.push_back(ult);
    }
  });
  std::printf("apex_meshes=%zu\n", view.apex_mesh_count());
  return 0;
}

}  // namespace qdr::uibench
