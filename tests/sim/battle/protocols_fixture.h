#pragma once
// Small battles for protocol, ultimate and AI tests: the battle_ai fixture data set, armies built in code,
// and helpers to put stacks where a test wants them.

#include <string>
#include <vector>

#include "data/data_loader.h"
#include "sim/battle/hex_combat_sim.h"

namespace qdr::testing_protocols {

inline const DataLoader& fixture_data() {
  static DataLoader* loader = [] {
    auto* d = new DataLoader(std::string(QDR_SOURCE_DIR) + "/tests/fixtures/battle_ai");
    d->load_all();
    return d;
  }();
  return *loader;
}

inline ojson hero(const std::string& faction, int64_t sp = 2, int64_t knw = 5, ojson protocols = nullptr) {
  ojson h = {{"id", "H_TEST"}, {"faction_id", faction}, {"stats", {{"atk", 1}, {"def", 1}, {"sp", sp}, {"knw", knw}}}};
  if (!protocols.is_null()) h["protocols"] = std::move(protocols);
  return h;
}

inline ojson army(std::initializer_list<std::pair<const char*, int64_t>> entries) {
  ojson a = ojson::array();
  for (const auto& [id, n] : entries) a.push_back({{"unit_id", id}, {"count", n}});
  return a;
}

// A battle after set-up with the tactics phase over.
inline void setup(HexCombatSim& b, const ojson& hero_a, const ojson& army_a, const ojson& hero_b, const ojson& army_b,
                  int64_t seed = 7) {
  b.setup_battle(fixture_data(), seed, hero_a, army_a, hero_b, army_b);
  b.finish_tactics_phase();
}

// Makes stack `idx` the active one (tests pick who acts).
inline void make_active(HexCombatSim& b, int idx) {
  b.active_stack_idx = idx;
  auto drop = [&](std::vector<int>& q) {
    std::vector<int> kept;
    for (int i : q)
      if (i != idx) kept.push_back(i);
    q = kept;
  };
  drop(b.normal_queue);
  drop(b.wait_queue);
  drop(b.extra_queue);
}

inline void set_tags(BattleStack& s, std::vector<std::string> tags) {
  s.tags = std::move(tags);
  s.refresh_tag_bits();
}

inline int count_events(const HexCombatSim& b, const std::string& type) {
  int n = 0;
  for (const auto& e : b.last_combat_events)
    if (e.type == type) ++n;
  return n;
}

}  // namespace qdr::testing_protocols

namespace qdr::testing_protocols {
inline BattleObstacle fixed_rock() {
  BattleObstacle o;
  o.hp = 9999;
  o.turns_left = 999;
  o.destructible = false;
  return o;
}
}  // namespace qdr::testing_protocols
