/*
 * Builds in code the unit rows, heroes and armies that setup_battle takes, so a test names only
 * the stats it cares about. Loader turns a UnitSpec into a JSON row and keeps it in the DataLoader
 * it owns, under the same id that army entries use to refer to it.
 */
#pragma once
// Designated initialisers of UnitSpec leave the rest at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// Tiny battles built in code: a loader with hand-made units, heroes and armies.

#include <string>
#include <utility>
#include <vector>

#include "data/data_loader.h"
#include "sim/battle/hex_combat_sim.h"

namespace qdr::test {

struct UnitSpec {
  int64_t hp = 10, atk = 5, def = 5, dmg_min = 1, dmg_max = 2, speed = 5, initiative = 5, tier = 1, cost = 100;
  bool ranged = false, flying = false, mechanical = false;
  std::vector<std::string> tags;
};

inline ojson unit_record(const std::string& id, const UnitSpec& u) {
  ojson r = ojson::object();
  r["id"] = id;
  r["faction_id"] = "TEST";
  r["tier"] = u.tier;
  r["name_zh"] = id;
  r["hp"] = u.hp;
  r["atk"] = u.atk;
  r["def"] = u.def;
  r["dmg_min"] = u.dmg_min;
  r["dmg_max"] = u.dmg_max;
  r["speed"] = u.speed;
  r["initiative"] = u.initiative;
  r["cost_cap"] = u.cost;
  r["ranged"] = u.ranged;
  r["flying"] = u.flying;
  r["mechanical"] = u.mechanical;
  ojson tags = ojson::array();
  for (const auto& t : u.tags) tags.push_back(t);
  r["tags"] = tags;
  return r;
}

// Order and repeats are kept: two {"U_A", 1} pairs give two entries, which the turn tests need to
// get two separate stacks.
inline ojson army(const std::vector<std::pair<std::string, int64_t>>& entries) {
  ojson a = ojson::array();
  for (const auto& [id, n] : entries) a.push_back(ojson{{"unit_id", id}, {"count", n}});
  return a;
}

inline ojson hero(ojson extra = ojson::object()) {
  ojson h = ojson{{"id", "H_TEST"}, {"faction_id", "TEST"}, {"stats", {{"atk", 0}, {"def", 0}, {"sp", 1}, {"knw", 2}}}};
  // Top-level keys are replaced whole, not merged: an extra "stats" holding only sp would lose
  // atk, def and knw.
  for (auto it = extra.begin(); it != extra.end(); ++it) h[it.key()] = it.value();
  return h;
}

struct Loader {
  DataLoader data;
  void unit(const std::string& id, const UnitSpec& u) { data.units.put(id, unit_record(id, u)); }
  void protocol(const std::string& id, ojson rec) {
    // The key replaces any id already in the record, so the two cannot differ.
    rec["id"] = id;
    data.protocols.put(id, std::move(rec));
  }
};

}  // namespace qdr::test
