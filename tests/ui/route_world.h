/*
 * Builds a small campaign state in memory: flat terrain, fog lifted on every cell, and player
 * records in which player 0 is the human. Tests then reshape the public sim through the helpers,
 * which write straight into its fog, tiles, objects and player records.
 */
#pragma once
// A plain campaign built in code for the map canvas's tests: every cell revealed, the human's hero
// where asked, rivals far away.

#include <string>

#include "screens_harness.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/map_object.h"
#include "sim/world/world_map_gen.h"

namespace qdr {

struct RouteWorld {
  WorldTurnSim sim;
  RouteWorld(int w, int h, Cell hero, double mp = 12.0, int players = 2) {
    sim.data = &ScreensHarness::game_data();
    sim.map_width = w;
    sim.map_height = h;
    sim.map_tiles.assign(static_cast<size_t>(w) * h, WorldMapGen::TILE_PLAIN);
    sim.map_biomes.assign(static_cast<size_t>(w) * h, 0);
    for (int p = 0; p < players; ++p) {
      // The record's position in the list equals its id; set_mp and hero rely on index 0 being the
      // human.
      ojson rec = ojson::object();
      rec["id"] = p;
      rec["faction_id"] = p == 0 ? "FRONTIER_SCALE" : "OPEN_DIFFUSION";
      rec["alive"] = true;
      rec["hero_alive"] = true;
      rec["hero_mp"] = mp;
      rec["hero_max_mp"] = 12;
      // Rivals all share the last corner: on a 10 by 8 map each stands at (9, 7).
      rec["hero_pos"] = p == 0 ? ojson::array({hero.c, hero.r}) : ojson::array({w - 1, h - 1});
      sim.players.push_back(rec);
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) reveal(Cell{x, y});
  }
  void reveal(Cell c) { sim.fog_revealed[cell_key(c)] = true; }
  void hide(Cell c) { sim.fog_revealed.erase(cell_key(c)); }
  void water(Cell c, int tile = WorldMapGen::TILE_OBSTACLE) {
    // Row by row, as the constructor sized the arrays: with width 10, column 3 of row 2 is index
    // 23. The cell must lie on the map.
    const size_t i = static_cast<size_t>(c.r) * sim.map_width + c.c;
    sim.map_tiles[i] = tile;
    sim.map_biomes[i] = WorldMapGen::WATER_BIOME_FLAG;
  }
  MapObject& object(Cell c, const std::string& type) {
    MapObject o;
    o.type = type;
    o.pos = c;
    return sim.map_objects.set(c, o);
  }
  void set_mp(double mp) { sim.players[0]["hero_mp"] = mp; }
  Cell hero() const { return sim.get_hero_cell(0); }
};


}  // namespace qdr
