/*
 * Builds small campaigns directly in a WorldTurnSim, with no map generation and no game data
 * loaded. tiny_campaign gives the base, put and its guard and link variants add objects to it, and
 * place_hero moves a hero. All of them write straight into the sim's fields, so no movement rule
 * is applied and the caller has to choose sensible cells. line gives a path of cells between two
 * points.
 */
#pragma once
// Tiny campaigns built in code for the movement tests: a plain map, heroes
// placed by hand, the human's fog fully revealed.

#include <string>
#include <vector>

#include "sim/campaign/world_turn_sim.h"

namespace qdr::test {

inline WorldTurnSim tiny_campaign(int w = 12, int h = 8, int player_count = 2) {
  WorldTurnSim sim;
  sim.map_width = w;
  sim.map_height = h;
  sim.map_tiles.assign(static_cast<size_t>(w * h), WorldGrid::TILE_PLAIN);
  // Zone 5 (the core) is never harsh ground.
  sim.map_biomes.assign(static_cast<size_t>(w * h), WorldGrid::CORE_ZONE);
  for (int i = 0; i < player_count; ++i) {
    // Heroes start in column 1, one per row from (1, 1) down, so a map of height 8 has room for
    // seven players.
    sim.players.push_back(ojson{{"id", i},
                                {"faction_id", "FRONTIER_SCALE"},
                                {"alive", true},
                                {"hero_alive", true},
                                {"hero_pos", ojson::array({1, 1 + i})},
                                {"hero_mp", 12.0},
                                {"hero_max_mp", 12},
                                {"hero_army", ojson::array({ojson{{"unit_id", "FS_T1_BASE"}, {"count", 5}}})},
                                {"cap", 5000},
                                {"pwr", 0},
                                {"stl", 0},
                                {"rare", ojson{{"SIL", 0}, {"DAT", 0}, {"RAR", 0}}},
                                {"town_ids", ojson::array()},
                                {"hero_bonus_stats", ojson{{"atk", 0}, {"def", 0}, {"sp", 0}, {"knw", 0}}},
                                {"hero_skills", ojson::object()},
                                {"hero_sub_skills", ojson::array()}});
  }
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) sim.fog_revealed[cell_key(Cell{c, r})] = true;
  return sim;
}

inline MapObject& put(WorldTurnSim& sim, Cell at, const std::string& type) {
  MapObject o;
  o.type = type;
  o.pos = at;
  return sim.map_objects.set(at, o);
}

inline Army guard_of(int64_t count) {
  ArmyStack st;
  st.unit_id = "NEU_T1_CRAWLER";
  st.count = count;
  return Army{st};
}

// An uncleared zone-of-control guard.
inline MapObject& put_guard(WorldTurnSim& sim, Cell at, const std::string& type = "GATE_GUARD") {
  MapObject& g = put(sim, at, type);
  g.cleared = false;
  g.zoc = true;
  g.guard_army = guard_of(10);
  return g;
}

// A ferry or portal pair.
inline void put_link(WorldTurnSim& sim, Cell a, Cell b, const std::string& type = "FERRY") {
  MapObject& x = put(sim, a, type);
  x.cleared = true;
  // Each end names the other as its destination, so the link leads both ways.
  x.destination = b;
  MapObject& y = put(sim, b, type);
  y.cleared = true;
  y.destination = a;
}

inline void place_hero(WorldTurnSim& sim, int64_t pid, Cell at, double mp = 12.0) {
  // pid is used as an index into players and has to exist. mp is written every time, so moving a
  // hero without passing it also sets its movement back to 12.
  sim.players[static_cast<size_t>(pid)]["hero_pos"] = cell_to_json(at);
  sim.players[static_cast<size_t>(pid)]["hero_mp"] = mp;
}

// Steps one cell at a time, diagonally until one axis fits, then straight. from is left out and to
// is included: (0, 0) to (3, 1) gives (1, 1), (2, 1), (3, 1), and equal ends give an empty list.
inline std::vector<Cell> line(Cell from, Cell to) {
  std::vector<Cell> out;
  Cell c = from;
  while (!(c == to)) {
    c.c += (to.c > c.c) - (to.c < c.c);
    c.r += (to.r > c.r) - (to.r < c.r);
    out.push_back(c);
  }
  return out;
}

}  // namespace qdr::test
