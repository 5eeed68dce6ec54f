/*
 * Supplies a tiny deterministic campaign: loaded test data, a hand-written world as JSON, faction
 * lists and a one-call setup. setup_small takes the seat count from the faction list, builds
 * small_world for it, turns that into a GeneratedWorld and hands it to the simulation with the
 * shared data. object_json then lets a test read single map objects back as JSON.
 */
#pragma once
// Small hand-made campaigns for the campaign tests.

#include <string>
#include <vector>

#include "data/data_loader.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr::test {

// The loader is built on the first call and shared by later ones; it is never deleted, so the
// reference stays valid until the process ends.
inline const DataLoader& campaign_data() {
  static DataLoader* loader = [] {
    auto* d = new DataLoader(std::string(QDR_SOURCE_DIR) + "/tests/fixtures/campaign/data");
    d->load_all();
    return d;
  }();
  return *loader;
}

// One army stack record.
inline ojson stack(const std::string& unit, int64_t count) { return ojson{{"unit_id", unit}, {"count", count}}; }

inline ojson object_at(int c, int r, ojson fields) {
  fields["pos"] = ojson::array({c, r});
  return fields;
}

// A 16 x 12 plain map with up to five seat castles, one neutral castle, a sanctum and a chest.
// The objects are inserted out of text order on purpose.
inline ojson small_world(int seats = 2) {
  const int w = 16, h = 12;
  ojson world = ojson::object();
  world["seed"] = 5;
  world["template_id"] = "STANDARD_RING";
  world["width"] = w;
  world["height"] = h;
  ojson tiles = ojson::array(), biomes = ojson::array();
  for (int i = 0; i < w * h; ++i) {
    // Cells run row by row, so i % w is the column: tile 2 fills column 0, and i = 17 is column 1
    // of row 1.
    tiles.push_back(i % w == 0 ? 2 : 0);
    biomes.push_back((i % w) < 8 ? 0 : 1);
  }
  world["tiles"] = tiles;
  world["biomes"] = biomes;
  // Seat i takes entry i, so seats must lie between 0 and 5; the loop below does no range check.
  const std::vector<std::pair<int, int>> seats_at{{2, 2}, {13, 9}, {13, 2}, {2, 9}, {8, 1}};
  ojson objects = ojson::object();
  ojson castles = ojson::array();
  objects["8,6"] = object_at(8, 6, ojson{{"type", "SANCTUM"}, {"name_key", "VAULT_BLACKBOX_SANCTUM"},
                                         {"guard_unit", "NEU_T7_LEVIATHAN"},
                                         {"guard_army", ojson::array({ojson{{"unit_id", "NEU_T7_LEVIATHAN"}, {"count", 1}},
                                                                      ojson{{"unit_id", "NEU_T6_WRAITH"}, {"count", 2}}})},
                                         {"cleared", false}});
  for (int i = 0; i < seats; ++i) {
    auto [c, r] = seats_at[static_cast<size_t>(i)];
    objects[cell_key(Cell{c, r})] =
        object_at(c, r, ojson{{"type", "CASTLE"}, {"hub_id", i}, {"owner_id", i}, {"cleared", true}});
    castles.push_back(ojson::array({c, r}));
  }
  // The neutral castle takes the next hub id after the seats, 2 for two seats. It stays out of
  // castle_cells and is repeated in neutral_castles, where hub id, faction and cell must match
  // this object.
  objects["10,5"] = object_at(10, 5, ojson{{"type", "CASTLE"}, {"hub_id", seats}, {"faction_id", "SOVEREIGN_INFRA"},
                                           {"owner_id", -1}, {"is_neutral", true}, {"cleared", false}});
  objects["5,5"] = object_at(5, 5, ojson{{"type", "PICKUP_CHEST"}, {"reward_cap", 1500}, {"reward_xp", 1000},
                                         {"cleared", false}});
  world["objects"] = objects;
  world["castle_cells"] = castles;
  world["neutral_castles"] =
      ojson::array({ojson{{"hub_id", seats}, {"faction_id", "SOVEREIGN_INFRA"}, {"pos", ojson::array({10, 5})}}});
  return world;
}

// A shorter list is a prefix of a longer one; n above 5 would add empty names.
inline std::vector<std::string> factions(int n) {
  std::vector<std::string> all{"FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA", "EMBODIED_WORLD",
                               "SAFETY_GOVERNANCE"};
  all.resize(static_cast<size_t>(n));
  return all;
}

inline ojson object_json(const WorldTurnSim& sim, const std::string& key) {
  const MapObject* obj = sim.map_objects.find(key);
  return obj ? obj->to_json() : ojson();
}

// A campaign set up on small_world with the given factions.
inline bool setup_small(WorldTurnSim& sim, const std::vector<std::string>& fs, const std::string& difficulty = "NORMAL",
                        const std::string& mode = "BLACK_BOX", int64_t seed = 77, const std::string& hero = "") {
  return sim._setup_on_world(campaign_data(), fs, true, false, true, seed, mode, difficulty, "STANDARD_RING",
                             "STANDARD", "", GeneratedWorld::from_json(small_world(static_cast<int>(fs.size()))),
                             hero);
}

}  // namespace qdr::test
