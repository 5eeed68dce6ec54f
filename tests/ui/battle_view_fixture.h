#pragma once
// Small battles on the shipped data for the battle screen's tests.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/data_loader.h"
#include "sim/battle/hex_combat_sim.h"

namespace qdr::battle_test {

inline const DataLoader& game_data() {
  static DataLoader* data = [] {
    auto* d = new DataLoader(QDR_DATA_DIR);
    d->load_all();
    return d;
  }();
  return *data;
}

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
